/*
 * Builds dialogs from XML skins packed into in-memory zip archives, and checks what DialogBuilder
 * puts into the control tree and the PaintManager. That covers window metrics, fonts, per-class
 * default attributes, nested and repeated includes, and name lookup. A language file is built
 * without a Window element or manager, and unknown attributes only add warnings. A table of broken
 * skins must each fail with a null root and an error containing a given phrase. Each test opens an
 * Archive copy of the zip, calls Create or CreateFromXml, reads GetLastError and GetWarnings, and
 * hands a built root to AttachDialog where a manager is used.
 */
#include <gtest/gtest.h>

#include "UikitTestWorld.h"
#include "uikit/uikit.h"

using namespace uikit;
using uikit_test::MakeZip;
using uikit_test::ZipEntry;

namespace {

// Converts builder messages to UTF-8 so gtest can print them beside a failed assertion.
std::string Narrow(const std::wstring& s)
{
    return WideToUtf8(s);
}

// Main window skin: metrics, two fonts, an include whose Window only adds a VScrollBar default,
// and a Label default. It also includes a row file written as parts\Row.xml, differing in
// separator and letter case from the archive entry.
const char* Main = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="650,560" caption="0,0,0,310" sizebox="4,4,6,6" roundcorner="2,2">
  <Font id="0" name="Tahoma" size="12" default="true"/>
  <Font id="1" name="Microsoft YaHei" size="14" bold="true"/>
  <Include source="scrollbar.xml"/>
  <Default name="Label" value="textcolor=&quot;#FF112233&quot; font=&quot;1&quot;"/>
  <VerticalLayout name="root">
    <Label name="defaulted" text="a"/>
    <Label name="own_colour" text="b" textcolor="#FF445566"/>
    <HorizontalLayout name="rows"><Include source="parts\Row.xml" count="3"/></HorizontalLayout>
    <Include source="configure/configure.xml"/>
  </VerticalLayout>
</Window>)";

const char* Scrollbar = R"(<?xml version="1.0" encoding="utf-8"?>
<Window><Default name="VScrollBar" value="width=&quot;9&quot; showbutton1=&quot;false&quot;"/></Window>)";

const char* Row = R"(<VerticalLayout name="row"><Label name="row_label" text="r"/></VerticalLayout>)";

const char* Configure = R"(<?xml version="1.0" encoding="utf-8"?>
<VerticalLayout name="configure" visible="false">
  <Label name="Downloader_id" text="48"/>
  <Include source="configure/deeper.xml"/>
</VerticalLayout>)";

const char* Deeper = R"(<Label name="Gif_duration" text="3"/>)";

// Archive entries. The row file is stored as parts/row.xml, yet the test expects the build to
// succeed from Main's reference with no warnings.
std::vector<ZipEntry> Skin()
{
    return {{"InstallMainWnd.xml", Main},
            {"scrollbar.xml", Scrollbar},
            {"parts/row.xml", Row},
            {"configure/configure.xml", Configure},
            {"configure/deeper.xml", Deeper}};
}

}  // namespace

TEST(DialogBuilder, ReadsWindowFontsDefaultsAndIncludesIntoTheManager)
{
    auto archive = Archive::OpenCopy(MakeZip(Skin()));
    ASSERT_TRUE(archive);
    PaintManager pm;
    DialogBuilder builder;
    auto root = builder.Create(L"InstallMainWnd.xml", archive.get(), nullptr, &pm);
    ASSERT_TRUE(root) << Narrow(builder.GetLastError());
    EXPECT_TRUE(builder.GetWarnings().empty());
    // The root is moved into the manager, whose FindControl then searches that tree.
    ASSERT_TRUE(pm.AttachDialog(std::move(root)));

    EXPECT_EQ(pm.GetInitSize(), (Size{650, 560}));
    EXPECT_EQ(pm.GetCaptionRect(), (Rect{0, 0, 0, 310}));
    EXPECT_EQ(pm.GetSizeBox(), (Rect{4, 4, 6, 6}));
    EXPECT_EQ(pm.GetRoundCorner(), (Size{2, 2}));
    EXPECT_EQ(pm.GetFont(1).family, L"Microsoft YaHei");
    EXPECT_EQ(pm.GetFont(1).size, 14);
    EXPECT_TRUE(pm.GetFont(1).bold);
    EXPECT_EQ(pm.GetDefaultFont().family, L"Tahoma");
    ASSERT_TRUE(pm.GetDefaultAttributeList(L"VScrollBar"));  // from the included Window

    // Defaults apply first; an element's own attribute wins.
    auto* defaulted = dynamic_cast<Label*>(pm.FindControl(L"defaulted"));
    auto* own = dynamic_cast<Label*>(pm.FindControl(L"own_colour"));
    ASSERT_TRUE(defaulted && own);
    // Text colour and font 1 both come from the Label default, since this element sets neither;
    // own_colour's attribute overrides the default colour.
    EXPECT_EQ(defaulted->GetTextColor(), 0xFF112233u);
    EXPECT_EQ(defaulted->GetFont(), 1);
    EXPECT_EQ(own->GetTextColor(), 0xFF445566u);

    // Found by name across included files, however deep; count repeats an include.
    ASSERT_TRUE(pm.FindControl(L"Downloader_id"));
    EXPECT_EQ(pm.FindControl(L"Downloader_id")->GetText(), L"48");
    ASSERT_TRUE(pm.FindControl(L"Gif_duration"));
    EXPECT_EQ(pm.FindControl(L"Gif_duration")->GetText(), L"3");
    // count=3 on the include puts three copies of the row layout into rows.
    auto* rows = dynamic_cast<ContainerControl*>(pm.FindControl(L"rows"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(pm.FindControl(L"row"), rows->GetItemAt(0));  // the first of a name is the one found
    // FindSubControlByName searches one subtree, so it finds the third copy's label even though
    // all three share the name row_label.
    EXPECT_EQ(pm.FindSubControlByName(rows->GetItemAt(2), L"row_label"),
              static_cast<ContainerControl*>(rows->GetItemAt(2))->GetItemAt(0));
    EXPECT_FALSE(pm.FindControl(L"downloader_id"));  // names are case-sensitive
}

// A language file whose root is a bare layout is built with no parent or manager, and its keys are
// looked up per page through FindControl on subtrees.
TEST(DialogBuilder, BuildsALanguageFileWithoutWindowOrManager)
{
    const char* english =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
        "<VerticalLayout><VerticalLayout name=\"language_german\">"
        "<VerticalLayout name=\"install_page\"><Label name=\"retry_btn\" text=\"Try again\"/>"
        "<Label name=\"space_free\" text=\"Space available : %.1fGB\"/></VerticalLayout>"
        "<VerticalLayout name=\"message_page\"><Label name=\"YesText\" text=\"Yes\"/>"
        "<Label name=\"AppExistDesText\" text=\"{f 1}running now. If you want to re-install it\xEF\xBC\x8C please "
        "close it firstly!{/c}{/f}\"/></VerticalLayout></VerticalLayout></VerticalLayout>";
    // The entry is stored with forward slashes but requested below with a backslash.
    auto archive = Archive::OpenCopy(MakeZip({{"language/language_english.xml", english}}));
    DialogBuilder builder;
    auto root = builder.Create(L"language\\language_english.xml", archive.get());
    ASSERT_TRUE(root) << Narrow(builder.GetLastError());
    Control* page = root->FindControl(L"install_page");
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->FindControl(L"retry_btn"));
    EXPECT_EQ(page->FindControl(L"retry_btn")->GetText(), L"Try again");
    EXPECT_FALSE(page->FindControl(L"YesText"));    // a key of the other page
    EXPECT_FALSE(page->FindControl(L"Retry_btn"));  // other letter case
    Control* message = root->FindControl(L"message_page");
    ASSERT_TRUE(message && message->FindControl(L"AppExistDesText"));
    // The multi-byte sequence in the UTF-8 source must arrive in GetText as the single wide
    // character searched for.
    EXPECT_NE(message->FindControl(L"AppExistDesText")->GetText().find(L"\xFF0C"), std::wstring::npos);
}

// sparkle is not a known attribute and x is not a width, giving two warnings with the first naming
// sparkle, while the tree is still built.
TEST(DialogBuilder, UnknownAttributesAreWarningsNotFailures)
{
    DialogBuilder builder;
    auto root =
        builder.CreateFromXml(R"(<VerticalLayout sparkle="yes"><Label name="a" width="x"/></VerticalLayout>)", nullptr);
    ASSERT_TRUE(root) << Narrow(builder.GetLastError());
    ASSERT_EQ(builder.GetWarnings().size(), 2u);
    EXPECT_NE(builder.GetWarnings()[0].find(L"sparkle"), std::wstring::npos);
}

namespace {

// One failing skin: a trace label, the archive contents, and a fragment the error text must
// contain.
struct Broken {
    const char* what;
    std::vector<ZipEntry> files;  // built: main.xml
    const wchar_t* expected;      // part of the error
};

// Chain(n) is a layout that includes d(n+1).xml, so main.xml pulls in d1 through d20, and d20 asks
// for d21.
std::string Chain(int depth)
{
    return "<VerticalLayout><Include source=\"d" + std::to_string(depth + 1) + ".xml\"/></VerticalLayout>";
}

}  // namespace

TEST(DialogBuilder, BrokenLayoutsFailWithAReasonAndNeverCrash)
{
    // Twenty-one files each include the next. The expected error is the depth limit, not the
    // absent d21.xml.
    std::vector<ZipEntry> deep;
    deep.push_back({"main.xml", Chain(0)});
    for (int i = 1; i <= 20; ++i) deep.push_back({"d" + std::to_string(i) + ".xml", Chain(i)});
    // Three levels of count=100 would expand to 100 * 100 * 100 = 1,000,000 labels; the expected
    // error mentions controls.
    std::vector<ZipEntry> bomb = {
        {"main.xml", "<VerticalLayout><Include source=\"b1.xml\" count=\"100\"/></VerticalLayout>"},
        {"b1.xml", "<VerticalLayout><Include source=\"b2.xml\" count=\"100\"/></VerticalLayout>"},
        {"b2.xml", "<VerticalLayout><Include source=\"b3.xml\" count=\"100\"/></VerticalLayout>"},
        {"b3.xml", "<Label/>"}};
    // Each case must fail. MAIN.xml including itself counts as a cycle even though its letter case
    // differs from main.xml.
    const Broken cases[] = {
        {"not XML", {{"main.xml", "<Window size=\"10,10\"><VerticalLayout></Window>"}}, L"does not parse"},
        {"empty file", {{"main.xml", ""}}, L"does not parse"},
        {"binary", {{"main.xml", std::string("\x89PNG\r\n\x1a\n\0\0", 10)}}, L"does not parse"},
        {"unknown element", {{"main.xml", "<VerticalLayout><Gizmo/></VerticalLayout>"}}, L"unknown element <Gizmo>"},
        {"missing include",
         {{"main.xml", "<VerticalLayout><Include source=\"gone.xml\"/></VerticalLayout>"}},
         L"gone.xml"},
        {"include without source", {{"main.xml", "<VerticalLayout><Include/></VerticalLayout>"}}, L"without source"},
        {"self include",
         {{"main.xml", "<VerticalLayout><Include source=\"MAIN.xml\"/></VerticalLayout>"}},
         L"include cycle"},
        {"cycle",
         {{"main.xml", "<VerticalLayout><Include source=\"a.xml\"/></VerticalLayout>"},
          {"a.xml", "<VerticalLayout><Include source=\"b.xml\"/></VerticalLayout>"},
          {"b.xml", "<VerticalLayout><Include source=\"a.xml\"/></VerticalLayout>"}},
         L"include cycle"},
        {"deep includes", deep, L"deeper than"},
        {"include bomb", bomb, L"controls"},
        {"include count",
         {{"main.xml", "<VerticalLayout><Include source=\"x.xml\" count=\"100000\"/></VerticalLayout>"}},
         L"count"},
        {"huge width",
         {{"main.xml", "<VerticalLayout><Label width=\"99999999999\"/></VerticalLayout>"}},
         L"out of range"},
        {"huge pos",
         {{"main.xml", "<VerticalLayout><Label float=\"true\" pos=\"0,0,70000,10\"/></VerticalLayout>"}},
         L"out of range"},
        {"window size 0", {{"main.xml", "<Window size=\"0,0\"><VerticalLayout/></Window>"}}, L"size"},
        {"window too big", {{"main.xml", "<Window size=\"30000,10\"><VerticalLayout/></Window>"}}, L"size"},
        {"font size",
         {{"main.xml", "<Window><Font id=\"0\" name=\"Tahoma\" size=\"0\"/><Label/></Window>"}},
         L"Font size"},
        {"two roots", {{"main.xml", "<Window><Label/><Label/></Window>"}}, L"more than one root"},
        {"no control", {{"main.xml", "<Window><Font id=\"1\" name=\"Tahoma\" size=\"9\"/></Window>"}}, L"no control"},
        {"window inside", {{"main.xml", "<VerticalLayout><Window/></VerticalLayout>"}}, L"Window inside"},
        {"not in archive", {{"other.xml", "<Label/>"}}, L"no entry"},
    };
    // Each case gets its own archive, manager and builder so no state carries over; SCOPED_TRACE
    // tags any failure with the case name.
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        auto archive = Archive::OpenCopy(MakeZip(c.files));
        ASSERT_TRUE(archive);
        PaintManager pm;
        DialogBuilder builder;
        auto root = builder.Create(L"main.xml", archive.get(), nullptr, &pm);
        EXPECT_FALSE(root);
        EXPECT_NE(builder.GetLastError().find(c.expected), std::wstring::npos) << Narrow(builder.GetLastError());
    }
}
