/*
 * Turns layout XML, read from an Archive or passed in memory, into one tree of Control objects.
 * Create or CreateFromXml clears the stored error and warnings, then calls Build, which sets up a
 * Context and runs ParseFile. ParseFile hands elements to ParseChildren. ParseChildren sends
 * resource elements to ApplyResourceElement and Include elements to Include, which re-enters
 * ParseFile for the included text; every other element goes to BuildControl, which recurses into
 * its children. All these steps share the Context: the first failure sets its failed flag and
 * error text and stops the walk, while warnings only collect. Build keeps the result only when
 * exactly one top-level control came out.
 */
#include "uikit/DialogBuilder.h"

#include <algorithm>
#include <unordered_map>

#include <tinyxml2.h>

#include "uikit/Archive.h"
#include "uikit/Button.h"
#include "uikit/CheckBox.h"
#include "uikit/Combo.h"
#include "uikit/ContainerControl.h"
#include "uikit/Edit.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/IDialogBuilderCallback.h"
#include "uikit/Label.h"
#include "uikit/ListLabelElement.h"
#include "uikit/Option.h"
#include "uikit/PaintManager.h"
#include "uikit/Progress.h"
#include "uikit/RichEdit.h"
#include "uikit/ScrollBar.h"
#include "uikit/TabLayout.h"
#include "uikit/Text.h"
#include "uikit/Utf.h"
#include "uikit/VerticalLayout.h"

namespace uikit {

// Matches the element name exactly and case-sensitively. Returning nullptr for any other name lets
// BuildControl ask the callback instead.
std::unique_ptr<Control> CreateBuiltinControl(const std::wstring& className)
{
    if (className == L"Control") return std::make_unique<Control>();
    if (className == L"Container") return std::make_unique<ContainerControl>();
    if (className == L"VerticalLayout") return std::make_unique<VerticalLayout>();
    if (className == L"HorizontalLayout") return std::make_unique<HorizontalLayout>();
    if (className == L"TabLayout") return std::make_unique<TabLayout>();
    if (className == L"Label") return std::make_unique<Label>();
    if (className == L"Text") return std::make_unique<Text>();
    if (className == L"Button") return std::make_unique<Button>();
    if (className == L"Option") return std::make_unique<Option>();
    if (className == L"CheckBox") return std::make_unique<CheckBox>();
    if (className == L"Combo") return std::make_unique<Combo>();
    if (className == L"ListLabelElement") return std::make_unique<ListLabelElement>();
    if (className == L"Edit") return std::make_unique<Edit>();
    if (className == L"Progress") return std::make_unique<Progress>();
    if (className == L"RichEdit") return std::make_unique<RichEdit>();
    if (className == L"ScrollBar") return std::make_unique<ScrollBar>();
    return nullptr;
}

namespace {

// Bounds of a signed 16-bit value, so OutOfRange accepts -32768..32767.
constexpr int CoordLimit = 32767;

// Attributes whose values are numbers of pixels; a value outside the coordinate range is refused.
bool IsGeometry(const std::wstring& name)
{
    // Window-only names such as caption, sizebox, mininfo and maxinfo are listed too, because
    // ApplyWindowAttributes runs the same check.
    static const wchar_t* const Names[] = {
        L"pos",        L"padding",     L"inset",           L"textpadding", L"width",        L"height",
        L"minwidth",   L"minheight",   L"maxwidth",        L"maxheight",   L"childpadding", L"borderround",
        L"bordersize", L"dropboxsize", L"itemtextpadding", L"caption",     L"sizebox",      L"roundcorner",
        L"mininfo",    L"maxinfo",     L"scrollstepsize",  L"linesize"};
    for (const wchar_t* n : Names)
        if (name == n) return true;
    return false;
}

// Numbers of a comma list out of range; values that are not numbers are the attribute's business.
bool OutOfRange(const std::wstring& value)
{
    // Splits the value on commas and checks each piece. The loop condition allows start == size,
    // so a trailing comma yields one last empty piece, which has no digits and passes. Example: in
    // "0,0,40000,20" the piece "40000" is above 32767, so the result is true. "auto" has no digit
    // and is not judged here.
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t comma = value.find(L',', start);
        std::wstring part = value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        int n = 0;
        bool digits = false;
        // Any digit anywhere makes the piece count as a number, so a piece that holds digits but
        // that ParseInt refuses is reported as out of range.
        for (wchar_t c : part)
            if (c >= L'0' && c <= L'9') digits = true;
        // Too many digits for an int fails to parse.
        if (digits && (!ParseInt(part, n) || n < -CoordLimit - 1 || n > CoordLimit)) return true;
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return false;
}

// Converts tinyxml2's UTF-8 strings. A null pointer, as returned for a missing attribute, becomes
// an empty string.
std::wstring W(const char* utf8)
{
    return utf8 ? Utf8ToWide(utf8) : std::wstring();
}

}  // namespace

// State for one build: the inputs, the defaults declared by Default elements, the chain of files
// being parsed, the cached bytes of included files, the control count checked against MaxControls,
// and pointers to the builder's error and warnings fields.
struct DialogBuilder::Context {
    const Archive* archive = nullptr;
    IDialogBuilderCallback* callback = nullptr;
    PaintManager* manager = nullptr;
    std::unordered_map<std::wstring, std::wstring> defaults;
    // Normalized names of the files now being parsed, outermost first. ParseFile pushes and pops
    // them; Include searches the stack for cycles and uses its size as the depth.
    std::vector<std::string> includeStack;
    std::unordered_map<std::string, std::string> includeCache;  // files read once per build
    int controls = 0;
    std::wstring* error = nullptr;
    std::vector<std::wstring>* warnings = nullptr;
    bool failed = false;

    // Only the first failure is kept, so the reported error names the first cause. A line of 0 or
    // less leaves the line number out.
    void Fail(const std::wstring& file, int line, const std::wstring& what)
    {
        if (failed) return;
        failed = true;
        *error = file + (line > 0 ? L":" + std::to_wstring(line) : std::wstring()) + L": " + what;
    }
    void Warn(const std::wstring& file, int line, const std::wstring& what)
    {
        // The list stops at 1000 entries; later warnings are dropped silently.
        if (warnings->size() < 1000) warnings->push_back(file + L":" + std::to_wstring(line) + L": " + what);
    }
    // A Default declared in this build wins over the paint manager's list for the same class.
    // Returns nullptr when neither has one.
    const std::wstring* Defaults(const std::wstring& cls) const
    {
        auto it = defaults.find(cls);
        if (it != defaults.end()) return &it->second;
        return manager ? manager->GetDefaultAttributeList(cls) : nullptr;
    }
};

// The parsing steps are free functions over the context so the header stays small.
namespace builder_detail {

using Context = DialogBuilder::Context;

void ParseChildren(Context& ctx, const std::wstring& file, const tinyxml2::XMLElement* first,
                   std::vector<std::unique_ptr<Control>>& out);

bool ParseFile(Context& ctx, const std::wstring& file, const std::string& xml, bool topLevel,
               std::vector<std::unique_ptr<Control>>& out);

void ApplyResourceElement(Context& ctx, const std::wstring& file, const tinyxml2::XMLElement* e)
{
    std::wstring name = W(e->Name());
    int line = e->GetLineNum();
    if (name == L"Font") {
        int id = -1, size = 12;
        FontSpec font;
        bool isDefault = false;
        // id stays -1 and size stays 12 unless given. A bad id or a size outside 1..512 fails the
        // build. A bold, underline, italic or default value that ParseBool refuses falls through
        // to the unknown-attribute warning.
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            std::wstring an = W(a->Name()), av = W(a->Value());
            bool b = false;
            if (an == L"id") {
                if (!ParseInt(av, id)) return ctx.Fail(file, line, L"Font id \"" + av + L"\" is not a number");
            } else if (an == L"name") {
                font.family = av;
            } else if (an == L"size") {
                if (!ParseInt(av, size) || size < 1 || size > 512)
                    return ctx.Fail(file, line, L"Font size \"" + av + L"\" outside 1..512");
            } else if (an == L"bold" && ParseBool(av, b)) {
                font.bold = b;
            } else if (an == L"underline" && ParseBool(av, b)) {
                font.underline = b;
            } else if (an == L"italic" && ParseBool(av, b)) {
                font.italic = b;
            } else if (an == L"default" && ParseBool(av, b)) {
                isDefault = b;
            } else if (an != L"shared") {
                ctx.Warn(file, line, L"Font has no attribute '" + an + L"'");
            }
        }
        font.size = size;
        // Without a paint manager the font is still checked but not registered.
        if (ctx.manager) ctx.manager->AddFont(id, font, isDefault);
    } else if (name == L"Default") {
        const char* n = e->Attribute("name");
        const char* v = e->Attribute("value");
        if (!n || !v) return ctx.Fail(file, line, L"Default needs name and value");
        // Stored in the context so BuildControl finds it through Context::Defaults even without a
        // manager. A later Default with the same name replaces the value.
        ctx.defaults[W(n)] = W(v);
        if (ctx.manager) ctx.manager->AddDefaultAttributeList(W(n), W(v));
    } else if (name == L"Image" || name == L"Style") {
        // Images load on first use; nothing to register.
    }
}

void ApplyWindowAttributes(Context& ctx, const std::wstring& file, const tinyxml2::XMLElement* e)
{
    // Applies the top-level Window root's attributes to the paint manager. Each attribute is
    // range-checked first. A caption, sizebox, roundcorner, mininfo, maxinfo, bktrans or color
    // value that fails to parse falls to the last branch and only warns.
    PaintManager* pm = ctx.manager;
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::wstring an = W(a->Name()), av = W(a->Value());
        int line = e->GetLineNum();
        Size s;
        Rect r;
        Color c = 0;
        bool b = false;
        if (IsGeometry(an) && OutOfRange(av))
            return ctx.Fail(file, line, L"Window " + an + L"=\"" + av + L"\" is out of range");
        if (an == L"size") {
            // Size has its own bound of 1..16384 per side: "800,600" passes, "0,600" fails.
            if (!ParseSize(av, s) || s.cx < 1 || s.cy < 1 || s.cx > 16384 || s.cy > 16384)
                return ctx.Fail(file, line, L"Window size \"" + av + L"\" outside 1..16384");
            if (pm) pm->SetInitSize(s.cx, s.cy);
        } else if (an == L"caption" && ParseRect(av, r)) {
            if (pm) pm->SetCaptionRect(r);
        } else if (an == L"sizebox" && ParseRect(av, r)) {
            if (pm) pm->SetSizeBox(r);
        } else if (an == L"roundcorner" && ParseSize(av, s)) {
            if (pm) pm->SetRoundCorner(s.cx, s.cy);
        } else if (an == L"mininfo" && ParseSize(av, s)) {
            if (pm) pm->SetMinInfo(s.cx, s.cy);
        } else if (an == L"maxinfo" && ParseSize(av, s)) {
            if (pm) pm->SetMaxInfo(s.cx, s.cy);
        } else if (an == L"bktrans" && ParseBool(av, b)) {
            if (pm) pm->SetTransparent(b);
        } else if ((an == L"disabledfontcolor" || an == L"defaultfontcolor" || an == L"linkfontcolor" ||
                    an == L"linkhoverfontcolor" || an == L"selectedcolor") &&
                   ParseColor(av, c)) {
            // continue rather than return, so the remaining attributes are still checked without a
            // manager.
            if (!pm) continue;
            if (an == L"disabledfontcolor")
                pm->SetDefaultDisabledColor(c);
            else if (an == L"defaultfontcolor")
                pm->SetDefaultFontColor(c);
            else if (an == L"linkfontcolor")
                pm->SetDefaultLinkFontColor(c);
            else if (an == L"linkhoverfontcolor")
                pm->SetDefaultLinkHoverFontColor(c);
            else
                pm->SetDefaultSelectedBkColor(c);
        } else if (an == L"alpha" || an == L"showdirty" || an == L"layered" || an == L"opacity") {
            // Look settings the hosts do not offer.
        } else {
            ctx.Warn(file, line, L"Window attribute '" + an + L"' not understood");
        }
    }
}

void Include(Context& ctx, const std::wstring& file, const tinyxml2::XMLElement* e,
             std::vector<std::unique_ptr<Control>>& out)
{
    // Inserts the controls of another layout file here, count times in a row. Checks run in this
    // order: source given, count within 1..MaxIncludeCount, no cycle, depth below MaxIncludeDepth,
    // archive present. Only then is the file read.
    int line = e->GetLineNum();
    const char* source = e->Attribute("source");
    if (!source || !*source) return ctx.Fail(file, line, L"Include without source");
    int count = 1;
    if (const char* c = e->Attribute("count")) {
        if (!ParseInt(W(c), count) || count < 1 || count > DialogBuilder::MaxIncludeCount)
            return ctx.Fail(
                file, line,
                L"Include count \"" + W(c) + L"\" outside 1.." + std::to_wstring(DialogBuilder::MaxIncludeCount));
    }
    std::wstring path = W(source);
    std::string key = Archive::NormalizeName(path);
    // A cycle is a file that is already on the stack. The message lists the chain, for example
    // "a.xml -> b.xml -> a.xml".
    if (std::find(ctx.includeStack.begin(), ctx.includeStack.end(), key) != ctx.includeStack.end()) {
        std::wstring chain;
        for (const auto& f : ctx.includeStack) chain += Utf8ToWide(f) + L" -> ";
        return ctx.Fail(file, line, L"include cycle: " + chain + path);
    }
    if (static_cast<int>(ctx.includeStack.size()) >= DialogBuilder::MaxIncludeDepth)
        return ctx.Fail(file, line, L"includes nested deeper than " + std::to_wstring(DialogBuilder::MaxIncludeDepth));
    if (!ctx.archive) return ctx.Fail(file, line, L"Include of " + path + L" without an archive");
    auto cached = ctx.includeCache.find(key);
    if (cached == ctx.includeCache.end()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ctx.archive->Read(path, bytes, &error))
            return ctx.Fail(file, line, L"Include of " + path + L": " + Utf8ToWide(error));
        // Kept by normalized name, so later repetitions and other Include elements naming the same
        // file skip the archive.
        cached = ctx.includeCache.emplace(key, std::string(bytes.begin(), bytes.end())).first;
    }
    // Copied out of the cache before parsing, because the nested includes parsed below may insert
    // into includeCache.
    const std::string xml = cached->second;
    // Each repetition builds fresh controls into out, and a failure skips the remaining ones.
    // Included files pass topLevel false, so their Window attributes are not applied.
    for (int i = 0; i < count && !ctx.failed; ++i) ParseFile(ctx, path, xml, false, out);
}

std::unique_ptr<Control> BuildControl(Context& ctx, const std::wstring& file, const tinyxml2::XMLElement* e)
{
    std::wstring cls = W(e->Name());
    int line = e->GetLineNum();
    // The control is counted before it is created, so MaxControls bounds every element across
    // includes and repetitions, including elements that later fail.
    if (++ctx.controls > DialogBuilder::MaxControls) {
        ctx.Fail(file, line, L"more than " + std::to_wstring(DialogBuilder::MaxControls) + L" controls");
        return nullptr;
    }
    std::unique_ptr<Control> control = CreateBuiltinControl(cls);
    // The unique_ptr takes ownership of whatever the callback returns.
    if (!control && ctx.callback) control.reset(ctx.callback->CreateControl(cls.c_str()));
    if (!control) {
        ctx.Fail(file, line, L"unknown element <" + cls + L">");
        return nullptr;
    }
    // The class defaults are applied first, then the element's own attributes are set in document
    // order.
    if (const std::wstring* defaults = ctx.Defaults(cls)) control->ApplyAttributeList(*defaults);
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::wstring an = W(a->Name()), av = W(a->Value());
        if (IsGeometry(an) && OutOfRange(av)) {
            ctx.Fail(file, line, cls + L" " + an + L"=\"" + av + L"\" is out of range");
            return nullptr;
        }
        // An attribute the control refuses only warns, and the build goes on.
        if (!control->SetAttribute(an, av)) ctx.Warn(file, line, cls + L" does not take " + an + L"=\"" + av + L"\"");
    }
    const tinyxml2::XMLElement* child = e->FirstChildElement();
    if (child) {
        // Only ContainerControl subclasses take children. For any other class the subtree is
        // skipped without being parsed, so errors inside it are never reported.
        auto* container = dynamic_cast<ContainerControl*>(control.get());
        if (!container) {
            ctx.Warn(file, line, cls + L" cannot hold child elements; they are ignored");
        } else {
            std::vector<std::unique_ptr<Control>> children;
            ParseChildren(ctx, file, child, children);
            // On failure the children built so far are destroyed together with this control.
            if (ctx.failed) return nullptr;
            for (auto& c : children) container->Add(std::move(c));
        }
    }
    return control;
}

void ParseChildren(Context& ctx, const std::wstring& file, const tinyxml2::XMLElement* first,
                   std::vector<std::unique_ptr<Control>>& out)
{
    // Walks an element and its following siblings until the end or the first failure. Controls
    // built here and by Include are appended to out in document order.
    for (const tinyxml2::XMLElement* e = first; e && !ctx.failed; e = e->NextSiblingElement()) {
        std::string name = e->Name() ? e->Name() : "";
        if (name == "Font" || name == "Default" || name == "Image" || name == "Style") {
            ApplyResourceElement(ctx, file, e);
        } else if (name == "Include") {
            Include(ctx, file, e, out);
        } else if (name == "Window") {
            // Window is accepted only as the root element of a file.
            ctx.Fail(file, e->GetLineNum(), L"Window inside a layout");
        } else {
            std::unique_ptr<Control> c = BuildControl(ctx, file, e);
            if (c) out.push_back(std::move(c));
        }
    }
}

bool ParseFile(Context& ctx, const std::wstring& file, const std::string& xml, bool topLevel,
               std::vector<std::unique_ptr<Control>>& out)
{
    // topLevel is true only for the file that Build starts with.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ctx.Fail(file, doc.ErrorLineNum(), L"XML does not parse: " + W(doc.ErrorStr()));
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        ctx.Fail(file, 0, L"no root element");
        return false;
    }
    // The file sits on the stack only while its elements are walked. Including the same file twice
    // in sequence is therefore allowed, but including it from inside itself is a cycle.
    ctx.includeStack.push_back(Archive::NormalizeName(file));
    if (std::string(root->Name()) == "Window") {
        if (topLevel) ApplyWindowAttributes(ctx, file, root);
        ParseChildren(ctx, file, root->FirstChildElement(), out);
    } else {
        ParseChildren(ctx, file, root, out);
        // Only the root element itself: its siblings cannot exist in well-formed XML.
    }
    ctx.includeStack.pop_back();
    // False if this file or anything parsed earlier in the build has failed.
    return !ctx.failed;
}

}  // namespace builder_detail

DialogBuilder::DialogBuilder() = default;

DialogBuilder::~DialogBuilder() = default;

std::unique_ptr<Control> DialogBuilder::Create(const std::wstring& file, const Archive* archive,
                                               IDialogBuilderCallback* callback, PaintManager* manager)
{
    // Cleared so the error and warnings describe only this call.
    error_.clear();
    warnings_.clear();
    if (!archive) {
        error_ = file + L": no archive";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!archive->Read(file, bytes, &error)) {
        error_ = file + L": " + Utf8ToWide(error);
        return nullptr;
    }
    // The archive goes into the context as well, so the top file and its includes come from the
    // same archive.
    return Build(file, std::string(bytes.begin(), bytes.end()), archive, callback, manager);
}

std::unique_ptr<Control> DialogBuilder::CreateFromXml(const std::string& xmlUtf8, const Archive* archive,
                                                      IDialogBuilderCallback* callback, PaintManager* manager)
{
    error_.clear();
    warnings_.clear();
    // "(memory)" is the file name used in messages. With a null archive, any Include in the text
    // fails.
    return Build(L"(memory)", xmlUtf8, archive, callback, manager);
}

std::unique_ptr<Control> DialogBuilder::Build(const std::wstring& file, const std::string& xml, const Archive* archive,
                                              IDialogBuilderCallback* callback, PaintManager* manager)
{
    Context ctx;
    ctx.archive = archive;
    ctx.callback = callback;
    ctx.manager = manager;
    ctx.error = &error_;
    ctx.warnings = &warnings_;
    std::vector<std::unique_ptr<Control>> out;
    // On failure, ParseFile has already written error_ through Fail. The checks below set error_
    // directly.
    if (!builder_detail::ParseFile(ctx, file, xml, true, out)) return nullptr;
    if (out.empty()) {
        error_ = file + L": no control in the layout";
        return nullptr;
    }
    // For example, a Window holding two controls, or a top-level Include with count="2", produces
    // more than one root.
    if (out.size() > 1) {
        error_ = file + L": more than one root control";
        return nullptr;
    }
    return std::move(out.front());
}

}  // namespace uikit
