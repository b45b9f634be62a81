/*
 * A single-line text box built on Label. It keeps its own text, a selection made of an anchor
 * (selStart_) and a caret end (selEnd_), and a horizontal scroll offset in pixels. DoEvent turns
 * mouse and key events into selection moves or ReplaceSel calls, and ReplaceSel enforces maxChar_.
 * EnsureCaretVisible then adjusts scrollX_, and RestartCaretBlink restarts a 500 ms timer that
 * toggles caretOn_. PaintText draws the selection, the text and the caret shifted by scrollX_.
 * Measuring needs a paint manager; without one, IndexAt returns the end of the text and
 * EnsureCaretVisible does nothing.
 */
#include "uikit/Edit.h"

#include <algorithm>

#include "uikit/NativeWindow.h"
#include "uikit/PaintManager.h"

namespace uikit {

namespace {
// Timer id for the caret blink; DoEvent ignores timers with any other id.
constexpr unsigned CaretTimer = 1;
constexpr unsigned CaretBlinkMs = 500;
}  // namespace

Edit::Edit()
{
    textStyle_ = text::SingleLine | text::VCenter;
    textPadding_ = {4, 0, 4, 0};
    showHtml_ = false;  // what the user types is never markup
}

std::wstring Edit::GetClass() const
{
    return L"Edit";
}

void Edit::SetText(const std::wstring& text)
{
    std::wstring t = text;
    // A positive maxChar_ cuts longer text: maxChar_ 5 turns "abcdefg" into "abcde". The caret
    // then goes to the end with nothing selected, and scrolling resets.
    if (maxChar_ > 0 && t.size() > static_cast<std::size_t>(maxChar_)) t.resize(static_cast<std::size_t>(maxChar_));
    text_ = t;
    markup_ = ParsedMarkup{};
    selStart_ = selEnd_ = text_.size();
    scrollX_ = 0;
    Invalidate();
}

void Edit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    Invalidate();
}

void Edit::SetMaxChar(int maxChar)
{
    // Negative values become 0, which means no limit. A limit below the current length re-runs
    // SetText, which truncates the text and moves the caret to the end.
    maxChar_ = std::max(0, maxChar);
    if (maxChar_ > 0 && text_.size() > static_cast<std::size_t>(maxChar_)) SetText(text_);
}

void Edit::SetPasswordMode(bool password)
{
    password_ = password;
    Invalidate();
}

void Edit::GetSel(std::size_t& start, std::size_t& end) const
{
    // Returns start <= end whichever way the selection was made.
    start = std::min(selStart_, selEnd_);
    end = std::max(selStart_, selEnd_);
}

void Edit::SetSel(std::size_t start, std::size_t end)
{
    // Both indices are clamped to the text length. selStart_ may stay above selEnd_, which is the
    // anchor-and-caret form that DoEvent relies on.
    selStart_ = std::min(start, text_.size());
    selEnd_ = std::min(end, text_.size());
    EnsureCaretVisible();
    Invalidate();
}

void Edit::SetSelAll()
{
    SetSel(0, text_.size());
}

std::wstring Edit::GetSelText() const
{
    std::size_t s, e;
    GetSel(s, e);
    return text_.substr(s, e - s);
}

void Edit::ReplaceSel(const std::wstring& text)
{
    std::size_t s, e;
    GetSel(s, e);
    std::wstring insert = text;
    if (maxChar_ > 0) {
        // room is how many characters fit once the selection is removed. Example: maxChar_ 10,
        // text length 8, selection 2 gives 10 - 6 = 4, so a 6-character insert is cut to 4. The
        // inner min keeps the result at 0 instead of wrapping when the text is already over the
        // limit.
        std::size_t room = static_cast<std::size_t>(maxChar_) - std::min<std::size_t>(maxChar_, text_.size() - (e - s));
        if (insert.size() > room) insert.resize(room);
    }
    text_.replace(s, e - s, insert);
    // The caret lands right after the inserted text, with nothing selected.
    selStart_ = selEnd_ = s + insert.size();
    EnsureCaretVisible();
    Invalidate();
}

std::wstring Edit::DisplayText() const
{
    // One '*' per wchar_t, so a character stored as a surrogate pair shows as two.
    return password_ ? std::wstring(text_.size(), L'*') : text_;
}

Rect Edit::TextArea() const
{
    return pos_.Deflate(textPadding_);
}

std::size_t Edit::IndexAt(int x)
{
    if (!manager_) return text_.size();
    Rect area = TextArea();
    FontSpec font = manager_->GetFont(font_);
    // Hit-tests the x offset inside the text area plus scrollX_ against the shown text, then
    // clamps the result to the text length.
    return std::min(text_.size(),
                    manager_->GetMeasureCanvas().TextHitIndex(DisplayText(), font, x - area.left + scrollX_));
}

void Edit::EnsureCaretVisible()
{
    if (!manager_) return;
    Rect area = TextArea();
    FontSpec font = manager_->GetFont(font_);
    int caret = manager_->GetMeasureCanvas().TextCaretX(DisplayText(), font, selEnd_);
    // Scrolls just enough to keep the caret pixel inside the area. Example: width 100, caret at
    // 150, scrollX_ 0 gives 150 > 99, so scrollX_ becomes 51 and the caret sits on the last
    // column. Moving the caret back to 30 then sets scrollX_ to 30.
    if (caret - scrollX_ > area.Width() - 1) scrollX_ = caret - area.Width() + 1;
    if (caret - scrollX_ < 0) scrollX_ = caret;
    scrollX_ = std::max(0, scrollX_);
}

void Edit::Edited()
{
    // Called only after user edits in DoEvent. Direct calls to SetText or ReplaceSel send no
    // notification.
    if (manager_) manager_->SendNotify(this, notify::TextChanged);
}

void Edit::RestartCaretBlink()
{
    // Each restart shows the caret at once, so it stays visible while the user types or clicks.
    caretOn_ = true;
    if (manager_) manager_->SetTimer(this, CaretTimer, CaretBlinkMs);
    Invalidate();
}

void Edit::DoEvent(ControlEvent& event)
{
    const bool shift = (event.keyState & static_cast<unsigned>(keymod::Shift)) != 0;
    const bool ctrl = (event.keyState & static_cast<unsigned>(keymod::Control)) != 0;
    switch (event.type) {
    case EventType::SetCursor:
        if (manager_ && manager_->GetNativeWindow())
            manager_->GetNativeWindow()->SetCursor(IsEnabled() ? CursorKind::IBeam : CursorKind::Arrow);
        return;
    case EventType::SetFocus: RestartCaretBlink(); return;
    case EventType::KillFocus:
        caretOn_ = false;
        dragging_ = false;
        if (manager_) manager_->KillTimer(this, CaretTimer);
        Invalidate();
        return;
    case EventType::Timer:
        if (event.wParam == CaretTimer) {
            caretOn_ = !caretOn_;
            Invalidate();
        }
        return;
    case EventType::MouseEnter:
    case EventType::MouseLeave: TrackHot(event.type, buttonState_); return;
    case EventType::ButtonDown:
        if (!IsEnabled()) return;
        {
            std::size_t index = IndexAt(event.mouse.x);
            // Shift+click (mouse key state) extends the selection from its anchor.
            if (event.keyState & mk::Shift)
                selEnd_ = index;
            else
                selStart_ = selEnd_ = index;
            // dragging_ lets MouseMove extend selEnd_ until ButtonUp or loss of focus.
            dragging_ = true;
            RestartCaretBlink();
        }
        return;
    case EventType::DblClick:
        if (IsEnabled()) {
            SetSelAll();
            RestartCaretBlink();
        }
        return;
    case EventType::MouseMove:
        if (dragging_) {
            selEnd_ = IndexAt(event.mouse.x);
            EnsureCaretVisible();
            Invalidate();
        }
        return;
    case EventType::ButtonUp: dragging_ = false; return;
    case EventType::KeyDown: {
        if (!IsEnabled()) return;
        std::size_t s, e;
        GetSel(s, e);
        switch (event.wParam) {
        case key::Left:
            // Without Shift, an existing selection collapses to its left edge. Otherwise selEnd_
            // moves by one wchar_t, and without Shift the anchor follows it.
            if (!shift && s != e)
                selStart_ = selEnd_ = s;
            else {
                if (selEnd_ > 0) --selEnd_;
                if (!shift) selStart_ = selEnd_;
            }
            break;
        case key::Right:
            if (!shift && s != e)
                selStart_ = selEnd_ = e;
            else {
                if (selEnd_ < text_.size()) ++selEnd_;
                if (!shift) selStart_ = selEnd_;
            }
            break;
        case key::Home:
            selEnd_ = 0;
            if (!shift) selStart_ = selEnd_;
            break;
        case key::End:
            selEnd_ = text_.size();
            if (!shift) selStart_ = selEnd_;
            break;
        case key::Back:
            if (readOnly_) return;
            // With no selection, Backspace first selects the unit before the caret. At position 0
            // nothing gets selected and no change is made.
            if (s == e && s > 0) selStart_ = s - 1, selEnd_ = s;
            if (selStart_ != selEnd_) {
                ReplaceSel(std::wstring());
                Edited();
            }
            break;
        case key::Delete:
            if (readOnly_) return;
            // With no selection, Delete first selects the unit after the caret. At the end of the
            // text nothing changes.
            if (s == e && e < text_.size()) selStart_ = s, selEnd_ = s + 1;
            if (selStart_ != selEnd_) {
                ReplaceSel(std::wstring());
                Edited();
            }
            break;
        case key::Return:
            // Return only notifies. It inserts nothing and does not restart the caret.
            if (manager_) manager_->SendNotify(this, notify::Return);
            return;
        default:
            // Ctrl+A selects all; any other unhandled key goes to Label.
            if (ctrl && event.wParam == 'A') {
                SetSelAll();
                break;
            }
            Label::DoEvent(event);
            return;
        }
        EnsureCaretVisible();
        RestartCaretBlink();
        return;
    }
    case EventType::Char: {
        if (!IsEnabled() || readOnly_ || ctrl) return;
        std::uint32_t cp = static_cast<std::uint32_t>(event.wParam);
        // Rejects C0 control codes, DEL, values above the Unicode range and lone surrogate code
        // points.
        if (cp < 0x20 || cp == 0x7F || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return;  // control characters are keys, not text
        std::wstring piece;
        // Where wchar_t is 16 bits, a code point above 0xFFFF is stored as a surrogate pair:
        // 0x1F600 becomes 0xD83D followed by 0xDE00.
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            piece.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
            piece.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            piece.push_back(static_cast<wchar_t>(cp));
        }
        std::size_t before = text_.size();
        std::size_t s, e;
        GetSel(s, e);
        ReplaceSel(piece);
        // Notifies when the length changed or a selection was replaced. A character dropped by
        // maxChar_ with no selection sends nothing.
        if (text_.size() != before || s != e) Edited();
        RestartCaretBlink();
        return;
    }
    default: break;
    }
    Label::DoEvent(event);
}

void Edit::PaintStatusImage(Canvas& canvas)
{
    // Picks one image by priority: disabled, then focused, then hot, then normal. An empty
    // candidate gives way to the next one.
    const std::wstring* image = &normalImage_;
    if (!IsEnabled() && !disabledImage_.empty())
        image = &disabledImage_;
    else if (IsFocused() && !focusedImage_.empty())
        image = &focusedImage_;
    else if ((buttonState_ & state::Hot) && !hotImage_.empty())
        image = &hotImage_;
    if (!image->empty()) DrawImage(canvas, *image);
}

void Edit::PaintText(Canvas& canvas)
{
    if (!manager_) return;
    Rect area = TextArea();
    if (area.IsEmpty()) return;
    FontSpec font = manager_->GetFont(font_);
    std::wstring shown = DisplayText();
    canvas.PushClip(area);
    // The tip text appears only when the box is empty and not focused.
    if (shown.empty() && !IsFocused() && !tipValue_.empty()) {
        canvas.DrawString(area, tipValue_, font, tipValueColor_, text::SingleLine | text::VCenter | text::NoPrefix);
        canvas.PopClip();
        return;
    }
    std::size_t s, e;
    GetSel(s, e);
    // The selection highlight is drawn only while focused, inset 2 pixels at top and bottom.
    if (s != e && IsFocused()) {
        int x1 = canvas.TextCaretX(shown, font, s) - scrollX_;
        int x2 = canvas.TextCaretX(shown, font, e) - scrollX_;
        canvas.FillRect({area.left + x1, area.top + 2, area.left + x2, area.bottom - 2}, selectedBkColor_);
    }
    // Drawn from the scroll offset, unclipped by the layout so the caret lines up with the text.
    Rect textRect{area.left - scrollX_, area.top, area.left - scrollX_ + 32767 / 2, area.bottom};
    canvas.DrawString(textRect, shown, font, CurrentTextColor(), text::SingleLine | text::VCenter | text::NoPrefix);
    if (IsFocused() && caretOn_ && !readOnly_) {
        int x = area.left + canvas.TextCaretX(shown, font, selEnd_) - scrollX_;
        // The caret is the font size plus 6 pixels tall, capped at the area height and centered
        // vertically.
        int h = std::min(area.Height(), font.size + 6);
        int top = area.top + (area.Height() - h) / 2;
        canvas.FillRect({x, top, x + 1, top + h}, caretColor_);
    }
    canvas.PopClip();
}

bool Edit::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    bool b = false;
    int n = 0;
    Color c = 0;
    if (name == L"text") {
        SetText(value);
    } else if (name == L"readonly") {
        if (!ParseBool(value, b)) return false;
        SetReadOnly(b);
    } else if (name == L"password") {
        if (!ParseBool(value, b)) return false;
        SetPasswordMode(b);
    } else if (name == L"maxchar") {
        if (!ParseInt(value, n)) return false;
        SetMaxChar(n);
    } else if (name == L"tipvalue") {
        tipValue_ = value;
    } else if (name == L"tipvaluecolor" || name == L"caretcolor" || name == L"selectedbkcolor") {
        // One color parse covers all three names; the name then picks which field receives the
        // value.
        if (!ParseColor(value, c)) return false;
        (name == L"tipvaluecolor" ? tipValueColor_ : name == L"caretcolor" ? caretColor_ : selectedBkColor_) = c;
    } else if (name == L"normalimage") {
        normalImage_ = value;
    } else if (name == L"hotimage") {
        hotImage_ = value;
    } else if (name == L"focusedimage") {
        focusedImage_ = value;
    } else if (name == L"disabledimage") {
        disabledImage_ = value;
    } else if (name == L"nativebkcolor") {
        // The native edit's background: our edit paints its own.
        if (!ParseColor(value, c)) return false;
    } else {
        // Unknown names go to Label. Every attribute accepted in this class ends with Invalidate.
        return Label::SetAttribute(name, value);
    }
    Invalidate();
    return true;
}

}  // namespace uikit
