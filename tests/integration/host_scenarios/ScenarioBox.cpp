/*
 * Records what the host scenarios check. Notify logs each notification as type:sender, and
 * HandleMessage notes the thread of the posted message and counts ticks, running onTick until
 * GiveUpTicks and then closing with 99. A click on btn_yes closes with 1.
 */
#include "ScenarioBox.h"

#include "uikit/Control.h"

namespace hostscenarios {

using namespace uikit;

Rect ScenarioBox::ControlPos(const wchar_t* name)
{
    // The result of FindControl is used unchecked, so name must be a control in the skin.
    return paintManager_.FindControl(name)->GetPos();
}

void ScenarioBox::Notify(Notification& msg)
{
    notifications.push_back(msg.type + L":" + (msg.sender ? msg.sender->GetName() : L""));
    WindowImplBase::Notify(msg);
}

void ScenarioBox::OnClick(Notification& msg)
{
    if (msg.sender && msg.sender->GetName() == L"btn_yes") Close(1);
}

LResult ScenarioBox::HandleMessage(unsigned message, WParam wParam, LParam lParam)
{
    if (message == Posted) postedOn = std::this_thread::get_id();
    // Only this box's own Tick timer counts; other timers pass straight to the base.
    if (message == msg::Timer && wParam == Tick) {
        if (++ticks > GiveUpTicks)
            Close(99);
        else if (onTick)
            onTick(*this);
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

}  // namespace hostscenarios
