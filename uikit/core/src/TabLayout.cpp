/*
 * Shows one child page at a time. curSel_ holds the index of that page, and ApplySelection makes
 * that page the only child marked internally visible, or marks none when the tab itself is hidden.
 * LayoutChildren places only that page. The "selectedid" attribute stores its index unchecked;
 * DoInit resets an out-of-range index to 0.
 */
#include "uikit/TabLayout.h"

namespace uikit {

std::wstring TabLayout::GetClass() const
{
    return L"TabLayout";
}

bool TabLayout::SelectItem(int index)
{
    // Rejects any out-of-range index without a change, including the -1 that the Control overload
    // passes for a page not in this container.
    if (index < 0 || index >= GetCount()) return false;
    // Picking the current page again reapplies visibility but skips the relayout and repaint.
    if (index == curSel_) {
        ApplySelection();
        return true;
    }
    curSel_ = index;
    ApplySelection();
    NeedUpdate();
    Invalidate();
    return true;
}

bool TabLayout::SelectItem(Control* page)
{
    return SelectItem(GetItemIndex(page));
}

void TabLayout::ApplySelection()
{
    bool visible = IsVisible();
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetInternVisible(visible && i == curSel_);
}

bool TabLayout::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"selectedid") {
        int n = 0;
        if (!ParseInt(value, n)) return false;
        curSel_ = n;
        return true;
    }
    return ContainerControl::SetAttribute(name, value);
}

void TabLayout::DoInit()
{
    if (curSel_ < 0 || curSel_ >= GetCount()) curSel_ = 0;
    ApplySelection();
}

int TabLayout::LayoutChildren(const Rect& inner)
{
    // Pages keep their own visibility flag; the tab decides which one is shown.
    ApplySelection();
    // With no child at curSel_ (an empty tab, for instance), nothing is placed and the used height
    // is 0.
    Control* page = GetItemAt(curSel_);
    if (!page) return 0;
    if (page->IsFloat()) {
        PlaceFloat(page, inner);
        return 0;
    }
    Rect r = inner.Deflate(page->GetPadding());
    Size sz = page->EstimateSize({r.Width(), r.Height()});
    // A positive estimate shrinks the padded rect from its top-left corner, and zero or less keeps
    // the full extent. For example, 200 wide with padding 10 on each side gives 180; an estimate
    // cx of 120 then sets right to left + 120.
    if (sz.cx > 0) r.right = r.left + sz.cx;
    if (sz.cy > 0) r.bottom = r.top + sz.cy;
    page->SetPos(r);
    // The reported height is the height the page was given.
    return r.Height();
}

}  // namespace uikit
