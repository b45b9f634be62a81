/*
 * Intersection and union of rectangles, each of which treats empty rectangles as a special case.
 */
#include "uikit/Types.h"

#include <algorithm>

namespace uikit {

Rect Rect::Intersect(const Rect& o) const
{
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    // Disjoint inputs give a default Rect instead of an inverted one. For example, {0,0,10,10} and
    // {20,0,30,10} would give left 20 and right 10.
    if (r.IsEmpty()) return Rect{};
    return r;
}

Rect Rect::Union(const Rect& o) const
{
    // An empty side adds nothing, so the result is the other rect unchanged.
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

}  // namespace uikit
