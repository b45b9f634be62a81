#include "uikit/HorizontalLayout.h"

#include <algorithm>
#include <cstdint>

namespace uikit {

std::wstring HorizontalLayout::GetClass() const { return L"HorizontalLayout"; }

Size HorizontalLayout::EstimateSize(Size available) { return fixedSize_; }

int HorizontalLayout::LayoutChildren(const Rect& inner)
{
    std::int64_t fixed = 0;
    int adjustable = 0;
    int visibleCount = 0;
    std::vector<Size> wishes(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Control* child = items_[i].get();
        if (!child->IsVisible() || child->IsFloat())
            continue;
        ++visibleCount;
        wishes[i] = child->EstimateSize({inner.Width(), inner.Height()});
        const Rect& pad = child->GetPadding();
        fixed += pad.left + pad.right;
        if (wishes[i].cx <= 0) {
            ++adjustable;
            fixed += child->GetMinWidth();
        } else {
            fixed += std::max(child->GetMinWidth(), std::min(wishes[i].cx, child->GetMaxWidth()));
        }
    }
    if (visibleCount > 1)
        fixed += static_cast<std::int64_t>(childPadding_) * (visibleCount - 1);
    std::int64_t remaining = std::max<std::int64_t>(0, inner.Width() - fixed);
    std::int64_t share = adjustable > 0 ? remaining / adjustable : 0;
    std::int64_t extra = adjustable > 0 ? remaining % adjustable : 0;

    std::int64_t x = inner.left;
    int content = 0;
    int adjustedSoFar = 0;
    bool first = true;
    const int offsetY = GetScrollPos();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Control* child = items_[i].get();
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloat(child, inner);
            continue;
        }
        if (!first)
            x += childPadding_;
        first = false;
        const Rect& pad = child->GetPadding();
        std::int64_t w;
        if (wishes[i].cx <= 0) {
            ++adjustedSoFar;
            w = child->GetMinWidth() + share + (adjustedSoFar == adjustable ? extra : 0);
            w = std::min<std::int64_t>(w, child->GetMaxWidth());
        } else {
            w = std::max(child->GetMinWidth(), std::min(wishes[i].cx, child->GetMaxWidth()));
        }
        int h = wishes[i].cy > 0 ? std::max(child->GetMinHeight(), std::min(wishes[i].cy, child->GetMaxHeight()))
                                 : inner.Height() - pad.top - pad.bottom;
        std::int64_t left = std::max<std::int64_t>(-32767, std::min<std::int64_t>(32767, x + pad.left));
        Rect r{static_cast<int>(left), inner.top + pad.top - offsetY, 0, 0};
        r.right = static_cast<int>(std::min<std::int64_t>(32767, left + w));
        r.bottom = r.top + std::max(0, h);
        child->SetPos(r);
        x += pad.left + w + pad.right;
        content = std::max(content, pad.top + std::max(0, h) + pad.bottom);
    }
    return content;
}

}  // namespace uikit
