// A two-state option without a group: each click raises "click" (while the old state still holds),
// then toggles and raises "selectchanged". Attribute: check (alias of selected).
#pragma once

#include "uikit/Option.h"

namespace uikit {

class CheckBox : public Option {
public:
    std::wstring GetClass() const override;

    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool check, bool notify = true) { Selected(check, notify); }

    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
};

}  // namespace uikit
