// Top-level windows of other setups: found by their class, brought to the front.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/service.h"

namespace platform {

// A found window; 0 is none.
using TopLevelWindow = std::uintptr_t;

// Keeps a window findable while it lives.
class WindowAnnouncement {
public:
    virtual ~WindowAnnouncement() = default;
};

class TopLevelWindows {
public:
    virtual ~TopLevelWindows() = default;
    // FindWindowW with the class and no title: any top-level window of that class, this
    // process's included; 0 when there is none.
    virtual TopLevelWindow findWindow(const std::wstring& className) = 0;
    // SwitchToThisWindow (window, TRUE).
    virtual void switchToThisWindow(TopLevelWindow window) = 0;
};

inline TopLevelWindows& topLevelWindows()
{
    return Service<TopLevelWindows>::get();
}

// Kept apart from the lookup, so a setup that never looks for another window does not import it.
class WindowAnnouncer {
public:
    virtual ~WindowAnnouncer() = default;
    // Makes a window of this process findable by class. Windows knows its windows already (nullptr);
    // elsewhere the setups of one root see each other through it, and `raise` runs on a thread of
    // the platform whenever another setup switches to the window.
    virtual std::unique_ptr<WindowAnnouncement> announce(const std::wstring& className,
                                                         std::function<void()> raise) = 0;
};

inline WindowAnnouncer& windowAnnouncer()
{
    return Service<WindowAnnouncer>::get();
}

}  // namespace platform
