/*
 * Text is a Label whose markup links react to the mouse. LinkAt maps a point to a link index
 * through linkRects_, and DoEvent uses it to show the hand cursor and to repaint when the hovered
 * link changes. A Link notification is sent only when the press and the release land on the same
 * link of an enabled control. Every other event goes to Label.
 */
#include "uikit/Text.h"

#include "uikit/NativeWindow.h"
#include "uikit/PaintManager.h"

namespace uikit {

Text::Text()
{
    textStyle_ = text::WordBreak;
}

std::wstring Text::GetClass() const
{
    return L"Text";
}

std::wstring Text::GetLinkContent(int index) const
{
    // An out-of-range index gives an empty string rather than failing.
    if (index < 0 || index >= static_cast<int>(markup_.links.size())) return std::wstring();
    return markup_.links[static_cast<std::size_t>(index)];
}

int Text::LinkAt(Point point) const
{
    // The first rect that holds the point wins; -1 means no link.
    for (const auto& link : linkRects_)
        if (link.rect.Contains(point)) return link.link;
    return -1;
}

void Text::DoEvent(ControlEvent& event)
{
    switch (event.type) {
    case EventType::SetCursor:
        if (manager_ && manager_->GetNativeWindow())
            manager_->GetNativeWindow()->SetCursor(LinkAt(event.mouse) >= 0 && IsEnabled() ? CursorKind::Hand
                                                                                           : CursorKind::Arrow);
        return;
    case EventType::ButtonDown:
    // Remembers the link under the press. A disabled control stores -1, so the matching release
    // can never notify.
    case EventType::DblClick: pressedLink_ = IsEnabled() ? LinkAt(event.mouse) : -1; return;
    case EventType::ButtonUp: {
        int link = LinkAt(event.mouse);
        int pressed = pressedLink_;
        // Cleared before the test, so each press notifies at most once, even when the release
        // misses.
        pressedLink_ = -1;
        if (link >= 0 && link == pressed && IsEnabled() && manager_)
            manager_->SendNotify(this, notify::Link, static_cast<WParam>(link));
        return;
    }
    case EventType::MouseMove: {
        int link = LinkAt(event.mouse);
        // Repaints only on a change, including the change to -1 when the pointer leaves all links.
        if (link != hoverLink_) {
            hoverLink_ = link;
            Invalidate();
        }
        return;
    }
    case EventType::MouseLeave:
        if (hoverLink_ >= 0) {
            hoverLink_ = -1;
            Invalidate();
        }
        return;
    default: break;
    }
    Label::DoEvent(event);
}

}  // namespace uikit
