/*
 * Owns child controls and lays them out inside its position minus an inset, with optional vertical
 * scrolling. SetPos stores the rectangle, runs LayoutChildren and, when a scroll bar exists, lays
 * out again beside the bar if content overflows. ProcessScroll then sizes and shows the bar.
 * LayoutChildren gives every flowed child the whole content rect, while FlowChildren stacks them
 * along an axis and shares the leftover space. Float children are placed at their fixed offsets in
 * both cases. Painting clips flowed children to the content area and draws float children
 * afterwards over it. Hit testing checks children in reverse order.
 */
#include "uikit/ContainerControl.h"

#include <algorithm>
#include <cstdint>

#include "uikit/PaintManager.h"
#include "uikit/ScrollBar.h"

namespace uikit {

namespace {

// The flow is written once, top to bottom; the horizontal layout runs it on transposed geometry.
Rect Transposed(const Rect& r)
{
    // Swapping x and y lets a row be computed as a column. Applying the swap twice restores the
    // original geometry.
    return {r.top, r.left, r.bottom, r.right};
}
Size Transposed(Size s)
{
    return {s.cy, s.cx};
}

int Clamped(int size, int min, int max)
{
    // When min exceeds max, min wins. Clamped(50, 60, 40) returns 60.
    return std::max(min, std::min(size, max));
}

// A child's sizes as the flow sees them: cy along the flow, cx across it.
struct FlowItem {
    // A wish of zero or less along the flow marks the child as one that takes a share of the
    // leftover space.
    Size wish;
    Size min;
    Size max;
    Rect pad;
};

}  // namespace

ContainerControl::ContainerControl() = default;

ContainerControl::~ContainerControl()
{
    // Children first, while this object is still whole (they may ask their parent on the way out).
    items_.clear();
    vScroll_.reset();
}

std::wstring ContainerControl::GetClass() const
{
    return L"Container";
}

Control* ContainerControl::GetItemAt(int index) const
{
    // Out-of-range indices yield null rather than throwing.
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

int ContainerControl::GetItemIndex(const Control* control) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == control) return static_cast<int>(i);
    return -1;
}

bool ContainerControl::Add(std::unique_ptr<Control> control)
{
    return AddAt(std::move(control), GetCount());
}

bool ContainerControl::AddAt(std::unique_ptr<Control> control, int index)
{
    // An index equal to the count appends. Null controls and indices outside 0 through count are
    // rejected.
    if (!control || index < 0 || index > GetCount()) return false;
    Control* c = control.get();
    items_.insert(items_.begin() + index, std::move(control));
    // A child attached while a manager exists is initialised (init true). Otherwise it only learns
    // its parent.
    if (manager_)
        c->SetManager(manager_, this, true);
    else
        c->SetManager(nullptr, this, false);
    // A child added to a hidden container is hidden internally at once.
    if (!IsVisible()) c->SetInternVisible(false);
    NeedUpdate();
    return true;
}

bool ContainerControl::Remove(Control* control)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() == control) {
            // The child is moved out before the erase. It is destroyed when this function returns,
            // after it has left items_ and after NeedUpdate.
            std::unique_ptr<Control> gone = std::move(*it);
            items_.erase(it);
            NeedUpdate();
            return true;
        }
    }
    return false;
}

void ContainerControl::RemoveAll()
{
    items_.clear();
    NeedUpdate();
}

void ContainerControl::SetInset(const Rect& inset)
{
    inset_ = inset;
    NeedUpdate();
}

void ContainerControl::SetChildPadding(int padding)
{
    // Child padding is clamped to 0 through 32767.
    childPadding_ = std::max(0, std::min(32767, padding));
    NeedUpdate();
}

void ContainerControl::EnableScrollBar(bool vertical)
{
    if (vertical && !vScroll_) {
        // The default VScrollBar attribute list is applied only when a manager is present.
        // Otherwise SetManager applies it on first attach.
        vScroll_.reset(new ScrollBar);
        vScroll_->SetOwner(this);
        if (manager_) {
            vScroll_->SetManager(manager_, this, false);
            if (const std::wstring* style = manager_->GetDefaultAttributeList(L"VScrollBar"))
                vScroll_->ApplyAttributeList(*style);
        }
    } else if (!vertical && vScroll_) {
        // Disabling the bar destroys it; the scroll position then reads as 0.
        vScroll_.reset();
    }
    NeedUpdate();
}

int ContainerControl::GetScrollPos() const
{
    return vScroll_ ? vScroll_->GetScrollPos() : 0;
}

int ContainerControl::GetScrollRange() const
{
    return vScroll_ ? vScroll_->GetScrollRange() : 0;
}

void ContainerControl::SetScrollPos(int pos)
{
    if (vScroll_) vScroll_->SetScrollPos(pos);
}

void ContainerControl::LineUp()
{
    SetScrollPos(GetScrollPos() - (vScroll_ ? vScroll_->GetLineSize() : scrollStep_));
}

void ContainerControl::LineDown()
{
    SetScrollPos(GetScrollPos() + (vScroll_ ? vScroll_->GetLineSize() : scrollStep_));
}

void ContainerControl::OnScrollPosChanged()
{
    // Only a laid-out container with overflowing content scrolls, so the bar is showing: the
    // children sit beside it, as the last layout placed them.
    LayoutChildren(vScroll_ ? BesideBar(ContentRect()) : ContentRect());
    Invalidate();
}

Rect ContainerControl::ContentRect() const
{
    // An inset larger than the control collapses the rect to zero size instead of inverting it.
    // For example, width 20 with insets 15 and 15 gives zero width.
    Rect inner = pos_.Deflate(inset_);
    inner.right = std::max(inner.left, inner.right);
    inner.bottom = std::max(inner.top, inner.bottom);
    return inner;
}

Rect ContainerControl::BesideBar(Rect inner) const
{
    // The caller must ensure vScroll_ exists. The width never drops below zero.
    inner.right = std::max(inner.left, inner.right - vScroll_->GetBarWidth());
    return inner;
}

void ContainerControl::SetManager(PaintManager* manager, Control* parent, bool init)
{
    for (auto& item : items_) item->SetManager(manager, this, init);
    if (vScroll_) {
        // A bar without a manager has not been styled yet, so the default style is applied only on
        // its first attachment.
        bool styled = vScroll_->GetManager() != nullptr;
        vScroll_->SetManager(manager, this, false);
        if (manager && !styled)
            if (const std::wstring* style = manager->GetDefaultAttributeList(L"VScrollBar"))
                vScroll_->ApplyAttributeList(*style);
    }
    // Children and bar are attached before the container's own registration and DoInit.
    Control::SetManager(manager, parent, init);
}

Control* ContainerControl::FindControl(const std::wstring& name)
{
    if (name_ == name) return this;
    for (auto& item : items_)
        if (Control* found = item->FindControl(name)) return found;
    return nullptr;
}

Control* ContainerControl::FindControlAt(Point point)
{
    if (!IsVisible() || !pos_.Contains(point)) return nullptr;
    // The visible bar is tested before children, so it wins where it overlaps them.
    if (vScroll_ && vScroll_->IsVisible())
        if (Control* bar = vScroll_->FindControlAt(point)) return bar;
    if (mouseChild_) {
        Rect inner = pos_.Deflate(inset_);
        // Later children paint on top, so they are tested first.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            Control* child = it->get();
            // Flowed children are clipped to the inner area; float children may reach the inset.
            if (!child->IsFloat() && !inner.Contains(point)) continue;
            if (Control* found = child->FindControlAt(point)) return found;
        }
    }
    // When no child is hit, the container answers only if its own mouse flag is on. With
    // mouseChild_ off, children are never hit.
    return mouseEnabled_ ? this : nullptr;
}

void ContainerControl::ForEach(const std::function<void(Control*)>& visit)
{
    // The container itself is visited first, then its subtrees in child order.
    visit(this);
    for (auto& item : items_) item->ForEach(visit);
}

void ContainerControl::PlaceFloat(Control* child, const Rect& inner)
{
    // Fixed XY is relative to the content rect's top-left. A non-positive estimated size fills the
    // content rect. With inner (10,10,210,110), XY (5,5) and estimate (0,40), the child gets
    // (15,15,215,55).
    Size sz = child->EstimateSize({inner.Width(), inner.Height()});
    Point xy = child->GetFixedXY();
    int w = sz.cx > 0 ? sz.cx : inner.Width();
    int h = sz.cy > 0 ? sz.cy : inner.Height();
    Rect r{inner.left + xy.x, inner.top + xy.y, inner.left + xy.x + w, inner.top + xy.y + h};
    child->SetPos(r);
}

int ContainerControl::FlowChildren(const Rect& inner, Axis axis)
{
    const bool horizontal = axis == Axis::Horizontal;
    // The generic lambda transposes both Rect and Size values, and only for horizontal flow.
    auto flow = [horizontal](auto v) { return horizontal ? Transposed(v) : v; };
    const Size available{inner.Width(), inner.Height()};
    // The scroll offset moves y: along a column, across a row.
    const Rect area = flow(inner.Offset(0, -GetScrollPos()));

    // First pass: what the fixed children take, how many share the rest.
    std::int64_t fixed = 0;
    int adjustable = 0;
    int visibleCount = 0;
    std::vector<FlowItem> flowItems(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Control* child = items_[i].get();
        // Hidden and float children keep a default FlowItem and are never sized in the second
        // pass.
        if (!child->IsVisible() || child->IsFloat()) continue;
        ++visibleCount;
        FlowItem& item = flowItems[i];
        item.wish = flow(child->EstimateSize(available));
        item.min = flow(Size{child->GetMinWidth(), child->GetMinHeight()});
        item.max = flow(Size{child->GetMaxWidth(), child->GetMaxHeight()});
        item.pad = flow(child->GetPadding());
        fixed += item.pad.top + item.pad.bottom;
        // Adjustable children reserve their minimum now and receive a share of the rest later.
        if (item.wish.cy <= 0) {
            ++adjustable;
            fixed += item.min.cy;
        } else {
            fixed += Clamped(item.wish.cy, item.min.cy, item.max.cy);
        }
    }
    // Padding goes only between visible flowed children. Three children add two gaps.
    if (visibleCount > 1) fixed += static_cast<std::int64_t>(childPadding_) * (visibleCount - 1);
    std::int64_t remaining = std::max<std::int64_t>(0, area.Height() - fixed);
    // With area height 300, fixed 200 and 3 adjustable children, remaining is 100, each share is
    // 33, and the 1 left over goes to the last adjustable child.
    std::int64_t share = adjustable > 0 ? remaining / adjustable : 0;
    std::int64_t extra = adjustable > 0 ? remaining % adjustable : 0;

    std::int64_t y = area.top;
    // The height the children need: stacked in a column, the tallest in a row.
    std::int64_t content = 0;
    int adjustedSoFar = 0;
    bool first = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Control* child = items_[i].get();
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloat(child, inner);
            continue;
        }
        if (!first) {
            y += childPadding_;
            if (!horizontal) content += childPadding_;
        }
        first = false;
        const FlowItem& item = flowItems[i];
        std::int64_t h;
        if (item.wish.cy <= 0) {
            ++adjustedSoFar;
            h = item.min.cy + share + (adjustedSoFar == adjustable ? extra : 0);
            // Any part of a share cut off by the max is not passed to other children.
            h = std::min<std::int64_t>(h, item.max.cy);
        } else {
            h = Clamped(item.wish.cy, item.min.cy, item.max.cy);
        }
        // A child with no wished cross size fills the cross axis minus its padding.
        int w = item.wish.cx > 0 ? Clamped(item.wish.cx, item.min.cx, item.max.cx)
                                 : area.Width() - item.pad.left - item.pad.right;
        // The running position may leave the coordinate range: clamp before it becomes a coordinate.
        std::int64_t top = y + item.pad.top;
        Rect r{area.left + item.pad.left, 0, 0, 0};
        // 64-bit positions are clamped into the coordinate range, and the bottom is never above
        // the top.
        r.top = static_cast<int>(std::max<std::int64_t>(-32767, std::min<std::int64_t>(32767, top)));
        r.right = r.left + std::max(0, w);
        r.bottom = static_cast<int>(std::min<std::int64_t>(32767, std::max<std::int64_t>(r.top, top + h)));
        child->SetPos(flow(r));
        y += item.pad.top + h + item.pad.bottom;
        // In a row, the content height is the widest cross extent, which is a height before
        // transposition.
        if (horizontal)
            content = std::max<std::int64_t>(content, item.pad.left + std::max(0, w) + item.pad.right);
        else
            content += item.pad.top + h + item.pad.bottom;
    }
    // The result is capped at 2^30 so it fits an int.
    return static_cast<int>(std::min<std::int64_t>(content, 1 << 30));
}

// Every flowed child is given the whole content rect minus its padding, so the children overlap.
// The content height is the tallest child plus its vertical padding.
int ContainerControl::LayoutChildren(const Rect& inner)
{
    int content = 0;
    for (auto& item : items_) {
        Control* child = item.get();
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloat(child, inner);
            continue;
        }
        // The scroll offset moves all flowed children up by the same amount.
        Rect r = inner.Deflate(child->GetPadding()).Offset(0, -GetScrollPos());
        Size sz = child->EstimateSize({r.Width(), r.Height()});
        // A positive estimate is clamped to min and max, with min winning. A zero estimate keeps
        // the full extent.
        if (sz.cx > 0) r.right = r.left + std::max(child->GetMinWidth(), std::min(sz.cx, child->GetMaxWidth()));
        if (sz.cy > 0) r.bottom = r.top + std::max(child->GetMinHeight(), std::min(sz.cy, child->GetMaxHeight()));
        child->SetPos(r);
        content = std::max(content, r.Height() + child->GetPadding().top + child->GetPadding().bottom);
    }
    return content;
}

void ContainerControl::ProcessScroll(const Rect& inner, int contentHeight)
{
    if (!vScroll_) return;
    // With content 500 and inner height 300, the range is 200 and the page size is 300.
    int range = std::max(0, contentHeight - inner.Height());
    vScroll_->SetScrollRange(range);
    vScroll_->SetPageSize(inner.Height());
    if (range > 0) {
        int w = vScroll_->GetBarWidth();
        // The bar runs down the right edge inside the inset, over the full inner height.
        vScroll_->SetPos({pos_.right - inset_.right - w, pos_.top + inset_.top, pos_.right - inset_.right,
                          pos_.bottom - inset_.bottom});
        vScroll_->SetInternVisible(IsVisible());
    } else {
        // Without overflow, the bar gets an empty rect and is hidden.
        vScroll_->SetPos({});
        vScroll_->SetInternVisible(false);
    }
}

void ContainerControl::SetPos(const Rect& rect, bool needInvalidate)
{
    // The base call stores the clamped rect first, so ContentRect uses the new position.
    Control::SetPos(rect, needInvalidate);
    const Rect inner = ContentRect();
    if (!vScroll_) {
        LayoutChildren(inner);
        return;
    }
    // Lay out once at full width; with overflowing content, again beside the bar.
    int content = LayoutChildren(inner);
    if (content > inner.Height()) {
        const Rect narrow = BesideBar(inner);
        vScroll_->SetScrollRange(std::max(0, content - inner.Height()));
        content = LayoutChildren(narrow);
        // The narrower layout can change child heights, so the range is recomputed from that
        // layout's content.
        int range = std::max(0, content - inner.Height());
        vScroll_->SetScrollRange(range);
        // The offset may have been clamped: lay out with the final one.
        content = LayoutChildren(narrow);
    } else if (GetScrollPos() != 0) {
        // The content now fits, so a zero range leaves no room to scroll and the children are laid
        // out again at full width.
        vScroll_->SetScrollRange(0);
        content = LayoutChildren(inner);
    }
    ProcessScroll(inner, content);
}

void ContainerControl::DoEvent(ControlEvent& event)
{
    if (event.type == EventType::ScrollWheel && vScroll_ && vScroll_->GetScrollRange() > 0) {
        // One notch is 120 units. A smaller nonzero delta counts as one notch in its direction. A
        // delta of 240 moves up by 2 × scrollStep_. Without a range, the wheel falls through to
        // the base, which passes it to the parent.
        int notches = static_cast<int>(static_cast<std::intptr_t>(event.wParam)) / 120;
        if (notches == 0) notches = static_cast<std::intptr_t>(event.wParam) > 0 ? 1 : -1;
        SetScrollPos(GetScrollPos() - notches * scrollStep_);
        return;
    }
    Control::DoEvent(event);
}

void ContainerControl::DoPaint(Canvas& canvas, const Rect& paintRect)
{
    Rect visible = pos_.Intersect(paintRect);
    if (visible.IsEmpty()) return;
    canvas.PushClip(visible);
    Control::DoPaint(canvas, visible);
    Rect inner = pos_.Deflate(inset_);
    // The content area stops at the bar's left edge while the bar is showing.
    if (vScroll_ && vScroll_->IsVisible()) inner.right = vScroll_->GetPos().left;
    PaintContent(canvas, inner, visible);
    // The bar is painted after the content, so it covers it.
    if (vScroll_ && vScroll_->IsVisible()) vScroll_->DoPaint(canvas, visible);
    canvas.PopClip();
}

void ContainerControl::PaintContent(Canvas& canvas, const Rect& inner, const Rect& visible)
{
    // Flowed children are clipped to the content area. Float children are painted afterwards with
    // only the container's clip, so they may cover the inset and sit above flowed children.
    Rect innerVisible = inner.Intersect(visible);
    if (!innerVisible.IsEmpty()) {
        canvas.PushClip(innerVisible);
        for (auto& item : items_) {
            Control* child = item.get();
            if (!child->IsVisible() || child->IsFloat()) continue;
            if (!child->GetPos().Intersect(innerVisible).IsEmpty()) child->DoPaint(canvas, innerVisible);
        }
        canvas.PopClip();
    }
    for (auto& item : items_) {
        Control* child = item.get();
        if (child->IsVisible() && child->IsFloat() && !child->GetPos().Intersect(visible).IsEmpty())
            child->DoPaint(canvas, visible);
    }
}

bool ContainerControl::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    // A value that fails to parse returns false and leaves the container unchanged.
    Rect r;
    int n = 0;
    bool b = false;
    if (name == L"inset") {
        if (!ParseRect(value, r)) return false;
        SetInset(r);
    } else if (name == L"childpadding") {
        if (!ParseInt(value, n)) return false;
        SetChildPadding(n);
    } else if (name == L"vscrollbar") {
        if (!ParseBool(value, b)) return false;
        EnableScrollBar(b);
    } else if (name == L"hscrollbar") {
        // Only vertical scrolling: accepted so layouts may say "false".
        if (!ParseBool(value, b)) return false;
    } else if (name == L"scrollstepsize") {
        if (!ParseInt(value, n)) return false;
        // The step is clamped to 1 through 10000 pixels.
        scrollStep_ = std::max(1, std::min(10000, n));
    } else if (name == L"mousechild") {
        if (!ParseBool(value, b)) return false;
        SetMouseChildEnabled(b);
    } else if (name == L"vscrollbarstyle") {
        // Styling the bar creates it when it does not yet exist.
        if (!vScroll_) EnableScrollBar(true);
        vScroll_->ApplyAttributeList(value);
    } else {
        // Unknown names fall through to the base attributes.
        return Control::SetAttribute(name, value);
    }
    return true;
}

void ContainerControl::OnVisibilityChanged()
{
    bool visible = IsVisible();
    // The bar follows only when it also has a scroll range, so a hidden bar without overflow stays
    // hidden.
    for (auto& item : items_) item->SetInternVisible(visible);
    if (vScroll_) vScroll_->SetInternVisible(visible && vScroll_->GetScrollRange() > 0);
}

void ContainerControl::SetInternVisible(bool visible)
{
    Control::SetInternVisible(visible);
}

void ContainerControl::SetEnabled(bool enabled)
{
    Control::SetEnabled(enabled);
}

}  // namespace uikit
