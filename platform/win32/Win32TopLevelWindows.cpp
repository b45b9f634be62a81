/*
 * Finds a top-level window by its class name alone, whatever its title, and brings it to the
 * front, passing it around as the opaque TopLevelWindow.
 */
#include <windows.h>

#include "platform/toplevel.h"

namespace platform {

namespace {

class Win32TopLevelWindows final : public TopLevelWindows {
public:
    TopLevelWindow findWindow(const std::wstring& className) override
    {
        // A null result means no window of that class exists.
        return reinterpret_cast<TopLevelWindow>(::FindWindowW(className.c_str(), nullptr));
    }

    void switchToThisWindow(TopLevelWindow window) override
    {
        ::SwitchToThisWindow(reinterpret_cast<HWND>(window), TRUE);
    }
};

}  // namespace

template <>
TopLevelWindows& defaultService<TopLevelWindows>()
{
    return processLifetime<Win32TopLevelWindows>();
}

}  // namespace platform
