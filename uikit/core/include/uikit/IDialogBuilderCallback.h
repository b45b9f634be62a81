#pragma once

namespace uikit {

class Control;

// Asked by the dialog builder for element names it does not know; answer a new control (the
// builder takes ownership) or nullptr.
class IDialogBuilderCallback {
public:
    virtual Control* CreateControl(const wchar_t* className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

}  // namespace uikit
