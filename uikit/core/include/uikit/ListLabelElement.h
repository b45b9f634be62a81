// An item of a Combo: its text (with markup), tooltip and height (attribute height, default 24);
// visible="false" keeps it out of the drop-down list and the keyboard selection; selected="true"
// makes it the combo's initial selection.
#pragma once

#include "uikit/Label.h"

namespace uikit {

class ListLabelElement : public Label {
public:
    ListLabelElement();
    std::wstring GetClass() const override;

    bool IsSelectedInLayout() const { return selectedInLayout_; }
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    bool selectedInLayout_ = false;
};

}  // namespace uikit
