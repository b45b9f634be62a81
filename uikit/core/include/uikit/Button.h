// A label that can be clicked: "click" is raised when the left button is released over it (or on
// Activate). Attributes: normalimage, hotimage, pushedimage, focusedimage, disabledimage,
// foreimage, hotforeimage, hotbkcolor, pushedbkcolor, hottextcolor, pushedtextcolor,
// focusedtextcolor. Default text style: centred on one line.
#pragma once

#include "uikit/Label.h"

namespace uikit {

class Button : public Label {
public:
    Button();
    std::wstring GetClass() const override;

    unsigned GetButtonState() const { return buttonState_; }  // state::* bits
    bool Activate() override;

    void DoEvent(ControlEvent& event) override;
    void PaintStatusImage(Canvas& canvas) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

    void SetNormalImage(const std::wstring& image);
    void SetHotImage(const std::wstring& image);
    void SetPushedImage(const std::wstring& image);
    void SetDisabledImage(const std::wstring& image);
    void SetForeImage(const std::wstring& image);

protected:
    Color CurrentTextColor() const override;

    unsigned buttonState_ = 0;
    std::wstring normalImage_, hotImage_, pushedImage_, focusedImage_, disabledImage_;
    std::wstring foreImage_, hotForeImage_;
    Color hotBkColor_ = 0;
    Color pushedBkColor_ = 0;
    Color hotTextColor_ = 0;
    Color pushedTextColor_ = 0;
    Color focusedTextColor_ = 0;
};

}  // namespace uikit
