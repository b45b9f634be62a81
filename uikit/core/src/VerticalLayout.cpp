#include "uikit/VerticalLayout.h"

#include <algorithm>
#include <cstdint>

namespace uikit {

std::wstring VerticalLayout::GetClass() const { return L"VerticalLayout"; }

Size VerticalLayout::EstimateSize(Size available) { return fixedSize_; }

int VerticalLayout::LayoutChildren(const Rect& inner)
{
    // First pass: what the fixed children take, how many share the rest.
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
        fixed += pad.top + pad.bottom;
        if (wishes[i].cy <= 0) {
            ++adjustable;
            fixed += child->GetMinHeight();
        } else {
            fixed += std::max(child->GetMinHeight(), std::min(wishes[i].cy, child->GetMaxHeight()));
        }
    }
    if (visibleCount > 1)
        fixed += static_cast<std::int64_t>(childPadding_) * (visibleCount - 1);
    std::int64_t remaining = std::max<std::int64_t>(0, inner.Height() - fixed);
    std::int64_t share = adjustable > 0 ? remaining / adjustable : 0;
    std::int64_t extra = adjustable > 0 ? remaining % adjustable : 0;

    std::int64_t y = inner.top - GetScrollPos();
    std::int64_t content = 0;
    int adjustedSoFar = 0;
    bool first = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Control* child = items_[i].get();
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloat(child, inner);
            continue;
        }
        if (!first) {
            y += childPadding_;
            content += childPadding_;
        }
        first = false;
        const Rect& pad = child->GetPadding();
        std::int64_t h;
        if (wishes[i].cy <= 0) {
            ++adjustedSoFar;
            h = child->GetMinHeight() + share + (adjustedSoFar == adjustable ? extra : 0);
            h = std::min<std::int64_t>(h, child->GetMaxHeight());
        } else {
            h = std::max(child->GetMinHeight(), std::min(wishes[i].cy, child->GetMaxHeight()));
        }
        int w = wishes[i].cx > 0 ? std::max(child->GetMinWidth(), std::min(wishes[i].cx, child->GetMaxWidth()))
                                 : inner.Width() - pad.left - pad.right;
        std::int64_t top = y + pad.top;
        Rect r{inner.left + pad.left, static_cast<int>(std::max<std::int64_t>(-32767, std::min<std::int64_t>(32767, top))), 0, 0};
        r.right = r.left + std::max(0, w);
        r.bottom = static_cast<int>(std::min<std::int64_t>(32767, std::max<std::int64_t>(r.top, top + h)));
        child->SetPos(r);
        y += pad.top + h + pad.bottom;
        content += pad.top + h + pad.bottom;
    }
    return static_cast<int>(std::min<std::int64_t>(content, 1 << 30));
}

}  // namespace uikit
