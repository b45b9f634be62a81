// A button with a selected state. In a group (attribute group), selecting one deselects the others
// and only the newly selected option raises "selectchanged" (wParam 1); selecting an option that is
// already selected raises nothing. Outside a group every change raises "selectchanged" (wParam 1
// selected, 0 not). A click raises "click" first, then changes the state (a grouped option that is
// selected stays selected). Attributes: group, selected, selectedimage, selectedhotimage,
// selectedpushedimage, selectedforeimage, selectedtextcolor, selectedbkcolor.
#pragma once

#include "uikit/Button.h"

namespace uikit {

class Option : public Button {
public:
    Option();
    ~Option() override;
    std::wstring GetClass() const override;

    const std::wstring& GetGroup() const { return group_; }
    void SetGroup(const std::wstring& group);
    bool IsSelected() const { return selected_; }
    // Changes the state; raises "selectchanged" as described above when `notify`.
    virtual void Selected(bool selected, bool notify = true);

    bool Activate() override;
    void SetManager(PaintManager* manager, Control* parent, bool init = true) override;
    void PaintStatusImage(Canvas& canvas) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    Color CurrentTextColor() const override;

    std::wstring group_;
    bool selected_ = false;
    std::wstring selectedImage_, selectedHotImage_, selectedPushedImage_, selectedForeImage_;
    Color selectedTextColor_ = 0;
    Color selectedBkColor_ = 0;
};

}  // namespace uikit
