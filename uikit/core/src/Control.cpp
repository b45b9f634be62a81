/*
 * Provides the base Control and the parsing helpers that read attribute strings. A control's
 * position, fixed, minimum and maximum sizes and fixed XY are clamped to ±32767. Changes to these
 * ask the parent to re-lay out, while changes that only affect looks just invalidate the control's
 * rect through the PaintManager. The manager is also told when a control is named, attached or
 * destroyed, and it holds focus. Attributes arrive as name="value" lists, are split by
 * ApplyAttributeList and go through SetAttribute, which subclasses extend. Painting runs
 * background, image, status image and text inside an optional rounded clip, with the border drawn
 * outside it.
 */
#include "uikit/Control.h"

#include <algorithm>
#include <climits>
#include <cwctype>

#include "WideStrings.h"
#include "uikit/Markup.h"
#include "uikit/NativeWindow.h"
#include "uikit/PaintManager.h"

namespace uikit {

namespace {

// This is the limit for coordinates and for every size setter.
constexpr int CoordLimit = 32767;

int ClampCoord(int v)
{
    return std::max(-CoordLimit, std::min(CoordLimit, v));
}

std::wstring Lower(std::wstring s)
{
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The value must hold exactly count comma-separated integers, at most 4. For count 4, "1,2,3"
// fails because its third part has no comma after it. The output is written only when every part
// parses.
bool ParseInts(const std::wstring& value, int* out, int count)
{
    std::wstring rest = value;
    int parsed[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t comma = rest.find(L',', pos);
        bool last = i == count - 1;
        // Every part except the last must end at a comma, and the last must have none.
        if (last != (comma == std::wstring::npos)) return false;
        std::wstring part = rest.substr(pos, last ? std::wstring::npos : comma - pos);
        if (!ParseInt(part, parsed[i])) return false;
        pos = comma + 1;
    }
    for (int i = 0; i < count; ++i) out[i] = parsed[i];
    return true;
}

}  // namespace

bool ParseInt(const std::wstring& value, int& out)
{
    // The value is trimmed, may carry a sign, and must contain only decimal digits. Empty input, a
    // bare sign or any other character fails.
    std::wstring v = TrimSpaces(value);
    if (v.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (v[0] == L'-' || v[0] == L'+') {
        negative = v[0] == L'-';
        i = 1;
    }
    if (i >= v.size()) return false;
    long long n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < L'0' || v[i] > L'9') return false;
        n = n * 10 + (v[i] - L'0');
        // The limit allows INT_MAX + 1, so "-2147483648" parses. Anything larger is rejected
        // before it can overflow.
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n < INT_MIN || n > INT_MAX) return false;
    out = static_cast<int>(n);
    return true;
}

bool ParseBool(const std::wstring& value, bool& out)
{
    // Accepts true, false, 1 or 0, in any case, with surrounding spaces.
    std::wstring v = Lower(TrimSpaces(value));
    if (v == L"true" || v == L"1") {
        out = true;
        return true;
    }
    if (v == L"false" || v == L"0") {
        out = false;
        return true;
    }
    return false;
}

bool ParseColor(const std::wstring& value, Color& out)
{
    std::wstring v = TrimSpaces(value);
    std::size_t start = 0;
    // A # or 0x prefix is required. Bare hex digits fail.
    if (!v.empty() && v[0] == L'#')
        start = 1;
    else if (v.size() > 2 && v[0] == L'0' && (v[1] == L'x' || v[1] == L'X'))
        start = 2;
    else
        return false;
    std::size_t digits = v.size() - start;
    // Exactly 6 or 8 hex digits are accepted.
    if (digits != 6 && digits != 8) return false;
    std::uint32_t n = 0;
    for (std::size_t i = start; i < v.size(); ++i) {
        wchar_t c = v[i];
        int d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return false;
        n = (n << 4) | static_cast<std::uint32_t>(d);
    }
    // Six digits get a full alpha byte. For example, "#336699" yields 0xFF336699.
    out = digits == 6 ? (0xFF000000u | n) : n;
    return true;
}

bool ParseRect(const std::wstring& value, Rect& out)
{
    int v[4];
    if (!ParseInts(value, v, 4)) return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseSize(const std::wstring& value, Size& out)
{
    int v[2];
    if (!ParseInts(value, v, 2)) return false;
    out = Size{v[0], v[1]};
    return true;
}

Control::Control() = default;

Control::~Control()
{
    // The manager is told before the object goes away so it can drop its references to it.
    if (manager_) manager_->ReapControl(this);
}

std::wstring Control::GetClass() const
{
    return L"Control";
}

void Control::SetName(const std::wstring& name)
{
    name_ = name;
    // Renaming re-registers the control so the manager sees the new name.
    if (manager_) manager_->InitControl(this);
}

void Control::SetManager(PaintManager* manager, Control* parent, bool init)
{
    manager_ = manager;
    parent_ = parent;
    if (manager_) {
        manager_->InitControl(this);
        // DoInit runs only when an init is requested and a manager is present.
        if (init) DoInit();
    }
}

Control* Control::FindControl(const std::wstring& name)
{
    return name_ == name ? this : nullptr;
}

Control* Control::FindControlAt(Point point)
{
    // A hidden control, one with the mouse disabled, or a point outside never hits.
    if (!IsVisible() || !mouseEnabled_ || !pos_.Contains(point)) return nullptr;
    return this;
}

void Control::ForEach(const std::function<void(Control*)>& visit)
{
    visit(this);
}

void Control::SetText(const std::wstring& text)
{
    // Setting unchanged text skips the repaint.
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

void Control::SetPos(const Rect& rect, bool needInvalidate)
{
    // Coordinates are clamped and a reversed rect collapses. Left 50 with right 40 becomes zero
    // width. When the rect changes, both the old and the new area are repainted.
    Rect r{ClampCoord(rect.left), ClampCoord(rect.top), ClampCoord(rect.right), ClampCoord(rect.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    if (needInvalidate && r != pos_ && manager_) {
        manager_->Invalidate(pos_);
        manager_->Invalidate(r);
    }
    pos_ = r;
    // Storing a position satisfies any pending layout request.
    updateNeeded_ = false;
}

void Control::SetPadding(const Rect& padding)
{
    padding_ = padding;
    NeedParentUpdate();
}

void Control::SetFixedWidth(int cx)
{
    // Fixed, minimum and maximum sizes are clamped to 0 through 32767. The parent re-lays out
    // because it positions this control.
    fixedSize_.cx = std::max(0, std::min(CoordLimit, cx));
    NeedParentUpdate();
}

void Control::SetFixedHeight(int cy)
{
    fixedSize_.cy = std::max(0, std::min(CoordLimit, cy));
    NeedParentUpdate();
}

void Control::SetMinWidth(int cx)
{
    minSize_.cx = std::max(0, std::min(CoordLimit, cx));
    NeedParentUpdate();
}

void Control::SetMinHeight(int cy)
{
    minSize_.cy = std::max(0, std::min(CoordLimit, cy));
    NeedParentUpdate();
}

void Control::SetMaxWidth(int cx)
{
    maxSize_.cx = std::max(0, std::min(CoordLimit, cx));
    NeedParentUpdate();
}

void Control::SetMaxHeight(int cy)
{
    maxSize_.cy = std::max(0, std::min(CoordLimit, cy));
    NeedParentUpdate();
}

void Control::SetFloat(bool isFloat)
{
    float_ = isFloat;
    NeedParentUpdate();
}

void Control::SetFixedXY(Point xy)
{
    fixedXY_ = {ClampCoord(xy.x), ClampCoord(xy.y)};
    NeedParentUpdate();
}

Size Control::EstimateSize(Size)
{
    // By default the estimate is the fixed size; a zero axis leaves that axis to the layout.
    return fixedSize_;
}

void Control::SetBkColor(Color color)
{
    bkColor_ = color;
    Invalidate();
}

void Control::SetBkColor2(Color color)
{
    bkColor2_ = color;
    Invalidate();
}

void Control::SetBorderColor(Color color)
{
    borderColor_ = color;
    Invalidate();
}

void Control::SetFocusBorderColor(Color color)
{
    focusBorderColor_ = color;
    Invalidate();
}

void Control::SetBorderSize(int size)
{
    // Border size and rounding are clamped to 0 through 1000.
    borderSize_ = std::max(0, std::min(1000, size));
    Invalidate();
}

void Control::SetBorderRound(Size round)
{
    borderRound_ = {std::max(0, std::min(1000, round.cx)), std::max(0, std::min(1000, round.cy))};
    Invalidate();
}

void Control::SetBkImage(const std::wstring& image)
{
    if (bkImage_ == image) return;
    bkImage_ = image;
    Invalidate();
}

void Control::SetShowHtml(bool show)
{
    showHtml_ = show;
    Invalidate();
}

void Control::SetVisible(bool visible)
{
    if (visible_ == visible) return;
    bool was = IsVisible();
    visible_ = visible;
    // OnVisibilityChanged fires only when IsVisible() actually flips.
    if (was != IsVisible()) OnVisibilityChanged();
    NeedParentUpdate();
}

void Control::SetInternVisible(bool visible)
{
    if (internVisible_ == visible) return;
    bool was = IsVisible();
    internVisible_ = visible;
    if (was != IsVisible()) OnVisibilityChanged();
    // Losing visibility drops the focus if this control holds it.
    if (!IsVisible() && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
}

void Control::SetEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
}

bool Control::IsFocused() const
{
    return manager_ && manager_->GetFocus() == this;
}

void Control::SetFocus()
{
    if (manager_) manager_->SetFocus(this);
}

void Control::DoEvent(ControlEvent& event)
{
    switch (event.type) {
    case EventType::SetCursor:
        if (manager_ && manager_->GetNativeWindow()) manager_->GetNativeWindow()->SetCursor(CursorKind::Arrow);
        break;
    case EventType::ScrollWheel:
        // Unhandled wheel events bubble to the parent.
        if (parent_) parent_->DoEvent(event);
        break;
    default: break;
    }
}

bool Control::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    Rect r;
    Size s;
    int n = 0;
    bool b = false;
    Color c = 0;
    if (name == L"name") {
        SetName(value);
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        SetToolTip(value);
    } else if (name == L"userdata") {
        SetUserData(value);
    } else if (name == L"pos") {
        if (!ParseRect(value, r)) return false;
        // "10,20,110,60" sets width 100, height 40 and XY (10,20).
        SetFixedWidth(r.right - r.left);
        SetFixedHeight(r.bottom - r.top);
        SetFixedXY({r.left, r.top});
    } else if (name == L"float") {
        if (!ParseBool(value, b)) return false;
        SetFloat(b);
    } else if (name == L"padding") {
        if (!ParseRect(value, r)) return false;
        SetPadding(r);
    } else if (name == L"width" || name == L"height" || name == L"minwidth" || name == L"minheight" ||
               name == L"maxwidth" || name == L"maxheight") {
        if (!ParseInt(value, n)) return false;
        if (name == L"width")
            SetFixedWidth(n);
        else if (name == L"height")
            SetFixedHeight(n);
        else if (name == L"minwidth")
            SetMinWidth(n);
        else if (name == L"minheight")
            SetMinHeight(n);
        else if (name == L"maxwidth")
            SetMaxWidth(n);
        else
            SetMaxHeight(n);
    } else if (name == L"bkcolor" || name == L"bkcolor1") {
        if (!ParseColor(value, c)) return false;
        SetBkColor(c);
    } else if (name == L"bkcolor2") {
        if (!ParseColor(value, c)) return false;
        SetBkColor2(c);
    } else if (name == L"bordercolor") {
        if (!ParseColor(value, c)) return false;
        SetBorderColor(c);
    } else if (name == L"focusbordercolor") {
        if (!ParseColor(value, c)) return false;
        SetFocusBorderColor(c);
    } else if (name == L"bordersize") {
        if (!ParseInt(value, n)) return false;
        SetBorderSize(n);
    } else if (name == L"borderround") {
        if (!ParseSize(value, s)) return false;
        SetBorderRound(s);
    } else if (name == L"bkimage") {
        SetBkImage(value);
    } else if (name == L"visible") {
        if (!ParseBool(value, b)) return false;
        SetVisible(b);
    } else if (name == L"enabled") {
        if (!ParseBool(value, b)) return false;
        SetEnabled(b);
    } else if (name == L"mouse") {
        if (!ParseBool(value, b)) return false;
        SetMouseEnabled(b);
    } else if (name == L"keyboard") {
        if (!ParseBool(value, b)) return false;
        SetKeyboardEnabled(b);
    } else if (name == L"showhtml") {
        if (!ParseBool(value, b)) return false;
        SetShowHtml(b);
    } else {
        // Unknown names return false so callers can detect them.
        return false;
    }
    return true;
}

void Control::ApplyAttributeList(const std::wstring& list)
{
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && std::iswspace(list[i])) ++i;
        // Parsing stops silently at the first malformed pair. Earlier pairs stay applied.
        std::size_t eq = list.find(L'=', i);
        if (eq == std::wstring::npos) return;
        std::wstring name = TrimSpaces(list.substr(i, eq - i));
        std::size_t q = eq + 1;
        while (q < list.size() && std::iswspace(list[q])) ++q;
        // Values may use single or double quotes, and the closing quote must match.
        if (q >= list.size() || (list[q] != L'"' && list[q] != L'\'')) return;
        wchar_t quote = list[q];
        std::size_t end = list.find(quote, q + 1);
        if (end == std::wstring::npos) return;
        // Attributes this control rejects are ignored.
        SetAttribute(name, list.substr(q + 1, end - q - 1));
        i = end + 1;
    }
}

bool Control::Activate()
{
    return IsVisible() && IsEnabled();
}

void Control::Invalidate()
{
    // Hidden or unattached controls request no repaint.
    if (manager_ && IsVisible()) manager_->Invalidate(pos_);
}

void Control::NeedUpdate()
{
    updateNeeded_ = true;
    if (manager_) {
        manager_->NeedUpdate();
        manager_->Invalidate(pos_);
    }
}

void Control::NeedParentUpdate()
{
    // A root control without a parent updates itself.
    if (parent_)
        parent_->NeedUpdate();
    else
        NeedUpdate();
}

std::vector<TextRun> Control::MarkupRuns(const ParsedMarkup& markup, int font, Color color, bool spanColors) const
{
    std::vector<TextRun> runs;
    FontSpec base = manager_ ? manager_->GetFont(font) : FontSpec{};
    // Without HTML, markup is ignored and text_ becomes a single run in the base font.
    if (!showHtml_) {
        runs.push_back(TextRun{text_, base, color, false, -1});
        return runs;
    }
    for (const auto& span : markup.spans)
        runs.push_back(TextRun{span.text, (span.font >= 0 && manager_) ? manager_->GetFont(span.font) : base,
                               (span.hasColor && spanColors) ? span.color : color, span.underline, span.link});
    return runs;
}

void Control::TrackHot(EventType type, unsigned& stateBits)
{
    if (type == EventType::MouseEnter)
        stateBits |= state::Hot;
    else
        stateBits &= ~state::Hot;
    Invalidate();
}

void Control::DoPaint(Canvas& canvas, const Rect& paintRect)
{
    if (pos_.Intersect(paintRect).IsEmpty()) return;
    bool round = borderRound_.cx > 0 || borderRound_.cy > 0;
    // The rounded clip covers the fill, images and text. The border is drawn after it is popped.
    if (round) canvas.PushRoundClip(pos_, borderRound_.cx, borderRound_.cy);
    PaintBkColor(canvas);
    PaintBkImage(canvas);
    PaintStatusImage(canvas);
    PaintText(canvas);
    if (round) canvas.PopClip();
    PaintBorder(canvas);
}

void Control::PaintBkColor(Canvas& canvas)
{
    // A zero colour paints nothing. A nonzero second colour turns the fill into a gradient.
    if (bkColor_ == 0) return;
    if (bkColor2_ != 0)
        canvas.FillGradient(pos_, bkColor_, bkColor2_, true);
    else
        canvas.FillRect(pos_, bkColor_);
}

void Control::PaintBkImage(Canvas& canvas)
{
    if (!bkImage_.empty()) DrawImage(canvas, bkImage_);
}

void Control::PaintBorder(Canvas& canvas)
{
    // The focus colour is used only while focused and set. A zero size or colour draws no border.
    Color color = (IsFocused() && focusBorderColor_ != 0) ? focusBorderColor_ : borderColor_;
    if (borderSize_ <= 0 || color == 0) return;
    if (borderRound_.cx > 0 || borderRound_.cy > 0)
        canvas.DrawRoundRect(pos_, borderRound_.cx, borderRound_.cy, borderSize_, color);
    else
        canvas.DrawRect(pos_, borderSize_, color);
}

bool Control::DrawImage(Canvas& canvas, const std::wstring& image, const Rect* area)
{
    if (!manager_ || image.empty()) return false;
    // When no area is given, the image fills the control's own rect.
    return manager_->DrawImage(canvas, area ? *area : pos_, pos_, image);
}

}  // namespace uikit
