/*
 * Button is a Label that responds to pointer presses and the Space key. A press sets the Pushed
 * and Captured bits in buttonState_. Pointer moves toggle Pushed while the press is captured, and
 * a release inside the bounds calls Activate, which sends a Click notification through the
 * manager. Painting picks the background and image by state in this order: disabled, pushed, hot,
 * focused, normal. It then draws a fore image on top. SetAttribute maps the skin attribute names
 * onto these fields and passes any other name to Label.
 */
#include "uikit/Button.h"

#include "uikit/NativeWindow.h"
#include "uikit/PaintManager.h"

namespace uikit {

Button::Button()
{
    // Buttons default to one line of text, centred both ways.
    textStyle_ = text::SingleLine | text::VCenter | text::Center;
}

std::wstring Button::GetClass() const
{
    return L"Button";
}

bool Button::Activate()
{
    // If the base refuses activation, no Click notification is sent.
    if (!Control::Activate()) return false;
    if (manager_) manager_->SendNotify(this, notify::Click);
    return true;
}

void Button::DoEvent(ControlEvent& event)
{
    switch (event.type) {
    case EventType::SetCursor:
        // The hand cursor is shown only while the button is enabled.
        if (manager_ && manager_->GetNativeWindow())
            manager_->GetNativeWindow()->SetCursor(IsEnabled() ? CursorKind::Hand : CursorKind::Arrow);
        return;
    case EventType::ButtonDown:
    case EventType::DblClick:
        // Both a press and a double click start capture, but only inside the button's bounds.
        if (IsEnabled() && pos_.Contains(event.mouse)) {
            buttonState_ |= state::Pushed | state::Captured;
            Invalidate();
        }
        return;
    case EventType::MouseMove:
        // Only while a press is captured: Pushed follows the pointer, so the button pops up when
        // the pointer is dragged out and goes down again when it comes back.
        if (buttonState_ & state::Captured) {
            bool inside = pos_.Contains(event.mouse);
            unsigned before = buttonState_;
            buttonState_ = inside ? (buttonState_ | state::Pushed) : (buttonState_ & ~state::Pushed);
            // Repaints only when the bit actually flipped, not on every move.
            if (before != buttonState_) Invalidate();
        }
        return;
    case EventType::ButtonUp:
        if (buttonState_ & state::Captured) {
            bool inside = pos_.Contains(event.mouse);
            // The state is cleared before Activate, so click handlers see an unpushed button; a
            // release outside the bounds ends the press with no click.
            buttonState_ &= ~(state::Pushed | state::Captured);
            Invalidate();
            if (inside) Activate();
        }
        return;
    case EventType::MouseEnter:
        // Enter is ignored while disabled, but Leave is always passed on.
        if (IsEnabled()) TrackHot(event.type, buttonState_);
        return;
    case EventType::MouseLeave: TrackHot(event.type, buttonState_); return;
    case EventType::KeyDown:
        // Only Space activates; other keys reach Label.
        if (event.wParam == key::Space && IsEnabled()) {
            Activate();
            return;
        }
        break;
    default: break;
    }
    Label::DoEvent(event);
}

Color Button::CurrentTextColor() const
{
    if (IsEnabled()) {
        // A colour of 0 means "not set" and falls through to the next state, ending at Label's
        // colour.
        if ((buttonState_ & state::Pushed) && pushedTextColor_ != 0) return pushedTextColor_;
        if ((buttonState_ & state::Hot) && hotTextColor_ != 0) return hotTextColor_;
        if (IsFocused() && focusedTextColor_ != 0) return focusedTextColor_;
    }
    return Label::CurrentTextColor();
}

void Button::PaintStatusImage(Canvas& canvas)
{
    if (!IsEnabled()) {
        // The empty branch body means a disabled image that drew successfully ends the choice;
        // otherwise the normal image is tried.
        if (!disabledImage_.empty() && DrawImage(canvas, disabledImage_)) {
        } else if (!normalImage_.empty()) {
            DrawImage(canvas, normalImage_);
        }
    } else if ((buttonState_ & state::Pushed) && (pushedBkColor_ != 0 || !pushedImage_.empty())) {
        // The pushed background is filled first so the image draws over it.
        if (pushedBkColor_ != 0) canvas.FillRect(pos_, pushedBkColor_);
        // Falls back to the normal image when there is no pushed image or it fails to draw.
        if (pushedImage_.empty() || !DrawImage(canvas, pushedImage_)) DrawImage(canvas, normalImage_);
    } else if ((buttonState_ & state::Hot) && (hotBkColor_ != 0 || !hotImage_.empty())) {
        if (hotBkColor_ != 0) canvas.FillRect(pos_, hotBkColor_);
        if (hotImage_.empty() || !DrawImage(canvas, hotImage_)) DrawImage(canvas, normalImage_);
    } else if (IsFocused() && !focusedImage_.empty() && DrawImage(canvas, focusedImage_)) {
    } else if (!normalImage_.empty()) {
        DrawImage(canvas, normalImage_);
    }
    // The fore image draws over any state; while hot, a hot fore image replaces the plain one.
    const std::wstring& fore = ((buttonState_ & state::Hot) && !hotForeImage_.empty()) ? hotForeImage_ : foreImage_;
    if (!fore.empty()) DrawImage(canvas, fore);
}

void Button::SetNormalImage(const std::wstring& image)
{
    normalImage_ = image;
    Invalidate();
}

void Button::SetHotImage(const std::wstring& image)
{
    hotImage_ = image;
    Invalidate();
}

void Button::SetPushedImage(const std::wstring& image)
{
    pushedImage_ = image;
    Invalidate();
}

void Button::SetDisabledImage(const std::wstring& image)
{
    disabledImage_ = image;
    Invalidate();
}

void Button::SetForeImage(const std::wstring& image)
{
    foreImage_ = image;
    Invalidate();
}

bool Button::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    Color c = 0;
    // focusedimage and hotforeimage set their fields directly; each accepted name reaches the
    // Invalidate at the end.
    if (name == L"normalimage")
        SetNormalImage(value);
    else if (name == L"hotimage")
        SetHotImage(value);
    else if (name == L"pushedimage")
        SetPushedImage(value);
    else if (name == L"focusedimage")
        focusedImage_ = value;
    else if (name == L"disabledimage")
        SetDisabledImage(value);
    else if (name == L"foreimage")
        SetForeImage(value);
    else if (name == L"hotforeimage")
        hotForeImage_ = value;
    else if (name == L"hotbkcolor" || name == L"pushedbkcolor" || name == L"hottextcolor" ||
             name == L"pushedtextcolor" || name == L"focusedtextcolor") {
        // An unparsable colour returns false and leaves every field unchanged.
        if (!ParseColor(value, c)) return false;
        if (name == L"hotbkcolor")
            hotBkColor_ = c;
        else if (name == L"pushedbkcolor")
            pushedBkColor_ = c;
        else if (name == L"hottextcolor")
            hotTextColor_ = c;
        else if (name == L"pushedtextcolor")
            pushedTextColor_ = c;
        else
            focusedTextColor_ = c;
    } else {
        // Unknown names go to Label, and this method does not repaint for them.
        return Label::SetAttribute(name, value);
    }
    Invalidate();
    return true;
}

}  // namespace uikit
