/*
 * A control that draws one block of markup text. The text is parsed into spans once, in SetText,
 * and each paint or measure turns the spans into TextRuns with the current colour. Colour falls
 * back to the manager's defaults when the label's own colour is 0. The draw style gains
 * right-to-left reading and right alignment only for RTL windows whose text holds an RTL letter.
 * Attributes from layout files are mapped onto the setters, and names it does not know go to
 * Control.
 */
#include "uikit/Label.h"

#include <algorithm>

#include "uikit/PaintManager.h"
#include "uikit/Utf.h"

namespace uikit {

Label::Label() = default;

std::wstring Label::GetClass() const
{
    return L"Label";
}

void Label::SetText(const std::wstring& text)
{
    // Equal text returns early, so markup is not reparsed and no relayout or repaint is requested.
    if (text == text_) return;
    text_ = text;
    markup_ = ParseMarkup(text_);
    // Link rectangles from the last draw refer to the old text. They stay empty until the next
    // DrawTextIn.
    linkRects_.clear();
    // Only an auto-width label changes size with its text, so only then does the parent need a new
    // layout.
    if (autoCalcWidth_) NeedParentUpdate();
    Invalidate();
}

void Label::SetFont(int id)
{
    font_ = id;
    Invalidate();
}

void Label::SetTextColor(Color color)
{
    textColor_ = color;
    Invalidate();
}

void Label::SetDisabledTextColor(Color color)
{
    disabledTextColor_ = color;
    Invalidate();
}

void Label::SetTextStyle(unsigned style)
{
    textStyle_ = style;
    Invalidate();
}

void Label::SetTextPadding(const Rect& padding)
{
    textPadding_ = padding;
    NeedParentUpdate();
}

void Label::SetAutoCalcWidth(bool autoCalc)
{
    autoCalcWidth_ = autoCalc;
    NeedParentUpdate();
}

std::vector<TextRun> Label::BuildRuns(Color color) const
{
    // A disabled label keeps its disabled colour over the text's colour spans.
    return MarkupRuns(markup_, font_, color, IsEnabled());
}

// A colour of 0 means "not set". The manager's defaults are used next, then fixed fallbacks when
// the label has no manager yet.
Color Label::CurrentTextColor() const
{
    if (!IsEnabled()) {
        if (disabledTextColor_ != 0) return disabledTextColor_;
        return manager_ ? manager_->GetDefaultDisabledColor() : 0xFFA7A6AA;
    }
    if (textColor_ != 0) return textColor_;
    return manager_ ? manager_->GetDefaultFontColor() : 0xFF000000;
}

// Only auto-width labels measure their text. The width is the single-line text width plus the
// horizontal padding, and the height stays fixed, so text 80 wide with padding left 4 and right 6
// estimates {90, fixedSize_.cy}.
Size Label::EstimateSize(Size available)
{
    if (!autoCalcWidth_ || !manager_) return fixedSize_;
    std::vector<TextRun> runs = BuildRuns(CurrentTextColor());
    Size text =
        manager_->GetMeasureCanvas().MeasureTextRuns(runs, 0, text::SingleLine | (DrawStyle() & text::RtlReading));
    return {text.cx + textPadding_.left + textPadding_.right, fixedSize_.cy};
}

void Label::DrawTextIn(Canvas& canvas, const Rect& rect, Color color)
{
    // Cleared first, so an empty text or rect leaves no stale link areas behind.
    linkRects_.clear();
    if (text_.empty() || rect.IsEmpty()) return;
    std::vector<TextRun> runs = BuildRuns(color);
    TextLayoutInfo info;
    canvas.DrawTextRuns(rect, runs, DrawStyle(), &info);
    // The canvas reports the rectangles it laid out for link spans, and they are kept until the
    // next draw.
    linkRects_ = std::move(info.links);
}

unsigned Label::DrawStyle() const
{
    // Plain textStyle_ is used unless the window is right-to-left and the text actually contains a
    // right-to-left letter.
    if (!manager_ || !manager_->IsRightToLeft() || !HasRightToLeftLetter(text_)) return textStyle_;
    unsigned style = textStyle_ | text::RtlReading;
    // Right alignment is forced only when no align attribute was ever given and the style is not
    // already centred or right-aligned.
    if (!alignGiven_ && !(style & (text::Center | text::Right))) style |= text::Right;
    return style;
}

void Label::PaintText(Canvas& canvas)
{
    DrawTextIn(canvas, pos_.Deflate(textPadding_), CurrentTextColor());
}

bool Label::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    Rect r;
    int n = 0;
    bool b = false;
    Color c = 0;
    if (name == L"text") {
        SetText(value);
    } else if (name == L"font") {
        if (!ParseInt(value, n)) return false;
        SetFont(n);
    } else if (name == L"textcolor") {
        if (!ParseColor(value, c)) return false;
        SetTextColor(c);
    } else if (name == L"disabledtextcolor") {
        if (!ParseColor(value, c)) return false;
        SetDisabledTextColor(c);
    } else if (name == L"align") {
        // Clears the horizontal alignment bits before setting new ones. Matching is by substring,
        // and "center" is checked before "right".
        unsigned s = textStyle_ & ~(text::Center | text::Right);
        if (value.find(L"center") != std::wstring::npos)
            s |= text::Center;
        else if (value.find(L"right") != std::wstring::npos)
            s |= text::Right;
        else if (value.find(L"left") == std::wstring::npos)
            return false;
        alignGiven_ = true;
        SetTextStyle(s);
    } else if (name == L"valign") {
        unsigned s = textStyle_ & ~(text::VCenter | text::Bottom);
        // "center" alone also selects vertical centring. A value with none of vcenter, center,
        // bottom or top is rejected.
        if (value.find(L"vcenter") != std::wstring::npos || value.find(L"center") != std::wstring::npos)
            s |= text::VCenter;
        else if (value.find(L"bottom") != std::wstring::npos)
            s |= text::Bottom;
        else if (value.find(L"top") == std::wstring::npos)
            return false;
        SetTextStyle(s);
    } else if (name == L"textpadding") {
        if (!ParseRect(value, r)) return false;
        SetTextPadding(r);
    } else if (name == L"wordbreak" || name == L"multiline") {
        if (!ParseBool(value, b)) return false;
        // Word breaking and single-line mode exclude each other: turning one on turns the other
        // off.
        SetTextStyle(b ? ((textStyle_ | text::WordBreak) & ~text::SingleLine)
                       : ((textStyle_ | text::SingleLine) & ~text::WordBreak));
    } else if (name == L"endellipsis") {
        if (!ParseBool(value, b)) return false;
        SetTextStyle(b ? (textStyle_ | text::EndEllipsis) : (textStyle_ & ~text::EndEllipsis));
    } else if (name == L"autocalcwidth") {
        if (!ParseBool(value, b)) return false;
        SetAutoCalcWidth(b);
    } else {
        return Control::SetAttribute(name, value);
    }
    return true;
}

}  // namespace uikit
