// The record a control raises and the interfaces that receive notifications and filter messages.
#pragma once

#include <cstdint>
#include <string>

#include "uikit/Types.h"

namespace uikit {

class Control;

struct Notification {
    std::wstring type;  // notify::* ("click", "selectchanged", ...)
    Control* sender = nullptr;
    std::int64_t timestamp = 0;  // host clock, ms
    Point mouse;                 // client coordinates of the pointer when raised
    WParam wParam = 0;
    LParam lParam = 0;
};
using TNotifyUI = Notification;

// Receives every notification of a paint manager's controls (PaintManager::AddNotifier).
class INotifyUI {
public:
    virtual void Notify(Notification& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Sees window messages before the controls do (PaintManager::AddPreMessageFilter /
// AddMessageFilter). Set `handled` to stop the message there; the result is then returned.
class IMessageFilterUI {
public:
    virtual LResult MessageHandler(unsigned message, WParam wParam, LParam lParam, bool& handled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

}  // namespace uikit
