// The skin's message box as the window host tests open it (its class name, class style and layout
// from ZIPRES 138), with what the tests look at: the notifications, the thread a posted message
// arrived on, and a tick timer that runs the test's next step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "uikit/WindowImplBase.h"

namespace hostscenarios {

constexpr unsigned Posted = uikit::msg::User + 7;
constexpr std::uintptr_t Tick = 1;
constexpr int TickMs = 20;
constexpr int GiveUpTicks = 1000;  // 20 s: a step that never happens fails the test, it does not hang

class ScenarioBox : public uikit::WindowImplBase {
public:
    std::function<void(ScenarioBox&)> onTick;
    std::vector<std::wstring> notifications;
    std::thread::id postedOn;
    int ticks = 0;

    uikit::Rect ControlPos(const wchar_t* name);

    void Notify(uikit::Notification& msg) override;
    void OnClick(uikit::Notification& msg) override;
    uikit::LResult HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam) override;

protected:
    std::wstring GetSkinFolder() override { return L"skin\\"; }
    std::wstring GetSkinFile() override { return L"MessageBox.xml"; }
    const wchar_t* GetWindowClassName() const override { return L"MESSAGEBOX_UI_Frame"; }
    unsigned GetClassStyle() const override { return 0x80B; }
    unsigned GetResourceID() const override { return 138; }
};

}  // namespace hostscenarios
