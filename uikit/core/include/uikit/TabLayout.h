#pragma once

#include "uikit/ContainerControl.h"

namespace uikit {

// Shows one child (page) over its whole inner area. Attribute: selectedid (index, default 0).
class TabLayout : public ContainerControl {
public:
    std::wstring GetClass() const override;

    int GetCurSel() const { return curSel_; }
    // Shows page `index`; false when there is no such page. Raises no notification.
    bool SelectItem(int index);
    bool SelectItem(Control* page);

    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoInit() override;

protected:
    int LayoutChildren(const Rect& inner) override;
    void OnVisibilityChanged() override { ApplySelection(); }

private:
    void ApplySelection();
    int curSel_ = 0;
};

}  // namespace uikit
