/*
 * Shows scrollable styled text. The text is parsed as markup once in SetText, and text runs are
 * rebuilt from that markup, the font id and an effective colour each time the control measures or
 * paints. LayoutChildren measures the runs at the padded inner width, stores the text height and
 * returns it plus padding. PaintContent draws the runs shifted up by the scroll position, clipped
 * to the visible part of the inner rect. Navigation keys scroll the view, SetCursor goes straight
 * to Control, and all other events go to ContainerControl.
 */
#include "uikit/RichEdit.h"

#include <algorithm>

#include "uikit/PaintManager.h"

namespace uikit {

RichEdit::RichEdit() = default;

std::wstring RichEdit::GetClass() const
{
    return L"RichEdit";
}

void RichEdit::SetText(const std::wstring& text)
{
    // Unchanged text skips reparsing and keeps the current scroll position.
    if (text == text_) return;
    text_ = text;
    markup_ = ParseMarkup(text_);
    // New text is shown from the top.
    SetScrollPos(0);
    NeedUpdate();
    Invalidate();
}

void RichEdit::SetFont(int id)
{
    font_ = id;
    // A font change alters the measured height, so a layout update is requested.
    NeedUpdate();
}

void RichEdit::SetTextColor(Color color)
{
    textColor_ = color;
    Invalidate();
}

std::vector<TextRun> RichEdit::BuildRuns() const
{
    // An explicit text colour wins, then the manager's default, then opaque black; a disabled
    // control overrides all of these with the disabled colour.
    Color color = textColor_ != 0 ? textColor_ : (manager_ ? manager_->GetDefaultFontColor() : 0xFF000000);
    if (!IsEnabled()) color = manager_ ? manager_->GetDefaultDisabledColor() : 0xFFA7A6AA;
    return MarkupRuns(markup_, font_, color, true);
}

int RichEdit::LayoutChildren(const Rect& inner)
{
    // With no manager or no text, the stored height is reset so painting and scrolling see no
    // content.
    if (!manager_ || text_.empty()) {
        textHeight_ = 0;
        return 0;
    }
    int width = inner.Width() - textPadding_.left - textPadding_.right;
    unsigned format = wordWrap_ ? text::WordBreak : 0;
    // When wrapping, the width is at least 1 so a very narrow control still measures; without
    // wrapping, 0 is passed as the width.
    Size size = manager_->GetMeasureCanvas().MeasureTextRuns(BuildRuns(), wordWrap_ ? std::max(1, width) : 0, format);
    textHeight_ = size.cy;
    return textHeight_ + textPadding_.top + textPadding_.bottom;
}

void RichEdit::DoEvent(ControlEvent& event)
{
    if (event.type == EventType::KeyDown) {
        // One page is the visible height minus the insets and a 20 px overlap, at least 1; height
        // 300 with insets 10 and 10 gives 260.
        int page = std::max(1, pos_.Height() - inset_.top - inset_.bottom - 20);
        switch (event.wParam) {
        case key::Up: LineUp(); return;
        case key::Down: LineDown(); return;
        case key::Prior: SetScrollPos(GetScrollPos() - page); return;
        case key::Next: SetScrollPos(GetScrollPos() + page); return;
        case key::Home: SetScrollPos(0); return;
        case key::End: SetScrollPos(GetScrollRange()); return;
        default: break;
        }
    }
    // SetCursor bypasses ContainerControl's handling and goes straight to Control.
    if (event.type == EventType::SetCursor) {
        Control::DoEvent(event);
        return;
    }
    ContainerControl::DoEvent(event);
}

void RichEdit::PaintContent(Canvas& canvas, const Rect& inner, const Rect& visible)
{
    Rect textArea = inner.Deflate(textPadding_);
    Rect clip = inner.Intersect(visible);
    if (clip.IsEmpty() || text_.empty()) return;
    canvas.PushClip(clip);
    // Shifts the text up by the scroll position.
    Rect r = textArea.Offset(0, -GetScrollPos());
    // Makes the rect at least as tall as the whole text so later runs are not cut off by the rect;
    // the pushed clip still limits what is drawn.
    r.bottom = r.top + std::max(textHeight_, textArea.Height());
    canvas.DrawTextRuns(r, BuildRuns(), wordWrap_ ? text::WordBreak : 0, nullptr);
    canvas.PopClip();
}

bool RichEdit::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    bool b = false;
    int n = 0;
    Color c = 0;
    Rect r;
    if (name == L"text") {
        SetText(value);
    } else if (name == L"readonly") {
        if (!ParseBool(value, b)) return false;
        readOnly_ = b;
    } else if (name == L"wordwrap") {
        if (!ParseBool(value, b)) return false;
        wordWrap_ = b;
    } else if (name == L"multiline" || name == L"rich" || name == L"autovscroll" || name == L"autohscroll" ||
               name == L"wantreturn" || name == L"wanttab" || name == L"transparent") {
        // These are checked for a valid boolean but not stored.
        if (!ParseBool(value, b)) return false;
    } else if (name == L"font") {
        if (!ParseInt(value, n)) return false;
        SetFont(n);
    } else if (name == L"textcolor") {
        if (!ParseColor(value, c)) return false;
        SetTextColor(c);
    } else if (name == L"textpadding") {
        if (!ParseRect(value, r)) return false;
        textPadding_ = r;
    } else {
        return ContainerControl::SetAttribute(name, value);
    }
    // Every handled attribute requests a layout update, text colour included.
    NeedUpdate();
    return true;
}

}  // namespace uikit
