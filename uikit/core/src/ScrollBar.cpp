/*
 * Implements a vertical scroll bar with optional end buttons, a rail between them, and a thumb
 * sized from the page-to-range ratio and placed by the scroll position. All part rects are
 * recomputed from pos_ on each call, so hit-testing and painting share one geometry. Clicks step
 * the position by lineSize_ on the buttons or by a page on the rail, or start a thumb drag that
 * lasts while Captured is set, until ButtonUp. Hot and Pushed bits in the per-part state words
 * pick which image PaintPart draws. A position change is reported to the owner container if there
 * is one; otherwise the bar invalidates itself.
 */
#include "uikit/ScrollBar.h"

#include <algorithm>

#include "uikit/ContainerControl.h"
#include "uikit/PaintManager.h"

namespace uikit {

ScrollBar::ScrollBar()
{
    fixedSize_.cx = 16;
}

std::wstring ScrollBar::GetClass() const
{
    return L"ScrollBar";
}

void ScrollBar::SetScrollRange(int range)
{
    // A negative range counts as 0, and the position is pulled back inside the new range.
    range_ = std::max(0, range);
    if (scrollPos_ > range_) scrollPos_ = range_;
    Invalidate();
}

void ScrollBar::SetScrollPos(int pos)
{
    // Clamps the position into [0, range].
    pos = std::max(0, std::min(range_, pos));
    if (pos == scrollPos_) return;
    scrollPos_ = pos;
    // With an owner, the owner is told instead of invalidating here.
    if (owner_)
        owner_->OnScrollPosChanged();
    else
        Invalidate();
}

void ScrollBar::SetPos(const Rect& rect, bool needInvalidate)
{
    Control::SetPos(rect, needInvalidate);
}

Rect ScrollBar::Button1Rect() const
{
    // A hidden button collapses to a zero-height rect at the top edge, so the rail starts at the
    // top.
    if (!showButton1_) return {pos_.left, pos_.top, pos_.right, pos_.top};
    // A button is square at the bar's width but at most half its height, so both buttons fit; a 16
    // by 20 bar gives 10 px buttons.
    int side = std::min(pos_.Width(), pos_.Height() / 2);
    return {pos_.left, pos_.top, pos_.right, pos_.top + side};
}

Rect ScrollBar::Button2Rect() const
{
    if (!showButton2_) return {pos_.left, pos_.bottom, pos_.right, pos_.bottom};
    int side = std::min(pos_.Width(), pos_.Height() / 2);
    return {pos_.left, pos_.bottom - side, pos_.right, pos_.bottom};
}

Rect ScrollBar::RailRect() const
{
    return {pos_.left, Button1Rect().bottom, pos_.right, Button2Rect().top};
}

Rect ScrollBar::ThumbRect() const
{
    Rect rail = RailRect();
    int railH = std::max(0, rail.Height());
    if (range_ <= 0 || railH <= 0) return {};
    // Without a set page size, the rail height is used as the page.
    int page = page_ > 0 ? page_ : railH;
    // Thumb height is railH * page / (page + range); rail 100, page 100 and range 300 give 25.
    long long thumbH = static_cast<long long>(railH) * page / (static_cast<long long>(page) + range_);
    // Keeps the thumb at least 16 px, or the whole rail if that is shorter, and never taller than
    // the rail.
    int th = static_cast<int>(std::max<long long>(std::min(railH, 16), std::min<long long>(railH, thumbH)));
    // Places the thumb by pos / range over the remaining travel; pos 150 of 300 with rail 100 and
    // thumb 25 puts it 37 px below the rail top.
    int top = rail.top + static_cast<int>(static_cast<long long>(railH - th) * scrollPos_ / range_);
    return {rail.left, top, rail.right, top + th};
}

void ScrollBar::DoEvent(ControlEvent& event)
{
    switch (event.type) {
    case EventType::ButtonDown:
    case EventType::DblClick:
        if (!IsEnabled()) return;
        if (Button1Rect().Contains(event.mouse)) {
            button1State_ |= state::Pushed;
            SetScrollPos(scrollPos_ - lineSize_);
        } else if (Button2Rect().Contains(event.mouse)) {
            button2State_ |= state::Pushed;
            SetScrollPos(scrollPos_ + lineSize_);
        } else if (ThumbRect().Contains(event.mouse)) {
            // Starts a drag, recording the mouse y and scroll position that MouseMove measures
            // from.
            thumbState_ |= state::Pushed | state::Captured;
            dragStartY_ = event.mouse.y;
            dragStartPos_ = scrollPos_;
        } else if (RailRect().Contains(event.mouse)) {
            // A rail click moves by one page, at least lineSize_, toward the side of the thumb
            // that was clicked.
            int page = std::max(lineSize_, page_);
            SetScrollPos(event.mouse.y < ThumbRect().top ? scrollPos_ - page : scrollPos_ + page);
        }
        Invalidate();
        return;
    case EventType::MouseMove:
        if (thumbState_ & state::Captured) {
            Rect rail = RailRect();
            int travel = rail.Height() - ThumbRect().Height();
            // Skips the move when the thumb fills the rail, which would divide by zero. Mouse
            // movement scales by range / travel, so with travel 75 and range 300, a 15 px drag
            // moves 60.
            if (travel > 0)
                SetScrollPos(dragStartPos_ +
                             static_cast<int>(static_cast<long long>(event.mouse.y - dragStartY_) * range_ / travel));
        } else {
            unsigned hot1 = Button1Rect().Contains(event.mouse) ? state::Hot : 0;
            unsigned hot2 = Button2Rect().Contains(event.mouse) ? state::Hot : 0;
            unsigned hotT = ThumbRect().Contains(event.mouse) ? state::Hot : 0;
            button1State_ = (button1State_ & ~state::Hot) | hot1;
            button2State_ = (button2State_ & ~state::Hot) | hot2;
            thumbState_ = (thumbState_ & ~state::Hot) | hotT;
            Invalidate();
        }
        return;
    case EventType::ButtonUp:
        // A release anywhere clears Pushed and Captured on every part.
        button1State_ &= ~state::Pushed;
        button2State_ &= ~state::Pushed;
        thumbState_ &= ~(state::Pushed | state::Captured);
        Invalidate();
        return;
    case EventType::MouseLeave:
        button1State_ &= ~state::Hot;
        button2State_ &= ~state::Hot;
        thumbState_ &= ~state::Hot;
        Invalidate();
        return;
    case EventType::ScrollWheel:
        // Wheel events are handled by the owner container, not the bar.
        if (owner_) {
            owner_->DoEvent(event);
            return;
        }
        break;
    default: break;
    }
    Control::DoEvent(event);
}

void ScrollBar::PaintPart(Canvas& canvas, const Rect& rect, const std::wstring& normal, const std::wstring& hot,
                          const std::wstring& pushed, unsigned partState, Color fallback)
{
    if (rect.IsEmpty()) return;
    // Pushed beats Hot beats normal, and an empty image for a state is skipped.
    const std::wstring* image = &normal;
    if ((partState & state::Pushed) && !pushed.empty())
        image = &pushed;
    else if ((partState & state::Hot) && !hot.empty())
        image = &hot;
    // Falls back to the colour fill when there is no image or drawing it fails.
    if (!image->empty() && manager_ && manager_->DrawImage(canvas, rect, rect, *image)) return;
    if (fallback != 0) canvas.FillRect(rect, fallback);
}

void ScrollBar::DoPaint(Canvas& canvas, const Rect& paintRect)
{
    // Draws nothing when the range is 0, meaning there is nothing to scroll.
    if (pos_.Intersect(paintRect).IsEmpty() || range_ <= 0) return;
    Control::DoPaint(canvas, paintRect);
    if (!bkNormal_.empty()) DrawImage(canvas, bkNormal_);
    // The rail gets a gray fill only when no background image is set.
    PaintPart(canvas, RailRect(), railNormal_, std::wstring(), std::wstring(), 0, bkNormal_.empty() ? 0xFFF0F0F0 : 0);
    PaintPart(canvas, Button1Rect(), button1Normal_, button1Hot_, button1Pushed_, button1State_, 0xFFD8D8D8);
    PaintPart(canvas, Button2Rect(), button2Normal_, button2Hot_, button2Pushed_, button2State_, 0xFFD8D8D8);
    // The fallback thumb colour is darker while the thumb is hot or pushed.
    Color thumb = (thumbState_ & (state::Hot | state::Pushed)) ? 0xFFA0A0A0 : 0xFFC0C0C0;
    PaintPart(canvas, ThumbRect(), thumbNormal_, thumbHot_, thumbPushed_, thumbState_, thumb);
}

bool ScrollBar::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    bool b = false;
    int n = 0;
    if (name == L"button1normalimage")
        button1Normal_ = value;
    else if (name == L"button1hotimage")
        button1Hot_ = value;
    else if (name == L"button1pushedimage")
        button1Pushed_ = value;
    else if (name == L"button2normalimage")
        button2Normal_ = value;
    else if (name == L"button2hotimage")
        button2Hot_ = value;
    else if (name == L"button2pushedimage")
        button2Pushed_ = value;
    else if (name == L"thumbnormalimage")
        thumbNormal_ = value;
    else if (name == L"thumbhotimage")
        thumbHot_ = value;
    else if (name == L"thumbpushedimage")
        thumbPushed_ = value;
    else if (name == L"railnormalimage")
        railNormal_ = value;
    else if (name == L"bknormalimage")
        bkNormal_ = value;
    else if (name == L"button1disabledimage" || name == L"button2disabledimage" || name == L"thumbdisabledimage" ||
             name == L"railhotimage" || name == L"railpushedimage" || name == L"raildisabledimage" ||
             name == L"bkhotimage" || name == L"bkpushedimage" || name == L"bkdisabledimage") {
        // States the bar does not draw differently; accepted so skins may carry them.
    } else if (name == L"showbutton1") {
        if (!ParseBool(value, b)) return false;
        showButton1_ = b;
    } else if (name == L"showbutton2") {
        if (!ParseBool(value, b)) return false;
        showButton2_ = b;
    } else if (name == L"linesize") {
        if (!ParseInt(value, n)) return false;
        // Keeps the step size between 1 and 10000.
        lineSize_ = std::max(1, std::min(10000, n));
    } else if (name == L"range") {
        if (!ParseInt(value, n)) return false;
        SetScrollRange(n);
    } else if (name == L"value") {
        if (!ParseInt(value, n)) return false;
        SetScrollPos(n);
    } else if (name == L"hor") {
        // Only vertical bars.
        if (!ParseBool(value, b)) return false;
    } else {
        return Control::SetAttribute(name, value);
    }
    // Repaints after any handled attribute; a failed parse returns false before this point.
    Invalidate();
    return true;
}

}  // namespace uikit
