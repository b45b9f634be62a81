/*
 * Holds the start-up steps a brand's RunSetup calls in order: PrepareProcess starts COM and adds
 * the firewall entry, CreateMainWindow builds the window, and ShowAndRun shows it and runs the
 * loop. CreateMainWindow ends COM itself when the window cannot be made; otherwise ShowAndRun ends
 * it after the loop.
 */
#include "app/SetupMain.h"

#include <cstdio>
#include <memory>

#include "app/RunLog.h"

#include "app/CWindowsFirewall.h"
#include "app/InstallUIMainWnd.h"
#include "platform/folders.h"
#include "platform/startup.h"
#include "platform/toplevel.h"
#include "src/BrandProfile.h"
#include "uikit/MessageQueue.h"

namespace setup_start {

namespace {

constexpr const wchar_t* DebugWord = L"debug";
constexpr unsigned MainWindowStyle = uikit::style::Popup | uikit::style::SysMenu | uikit::style::MinimizeBox;
constexpr int CreatedWidth = 600;
constexpr int CreatedHeight = 400;

}  // namespace

void OpenConsoleIfAsked(const std::wstring& commandLine)
{
    // Only a command line that is exactly "debug" opens the console; "debug" among other words
    // does not.
    if (commandLine == DebugWord) platform::openDebugConsole();
    std::printf("test");
    std::fflush(stdout);
}

bool PrepareProcess()
{
    // A negative result is COM's failure; the firewall call's outcome is not checked.
    if (platform::comInitialize() < 0) return false;
    const std::wstring self = platform::knownFolders().modulePath();
    CWindowsFirewall firewall;
    firewall.AuthorizeProgram(self);
    return true;
}

InstallUIMainWnd* CreateMainWindow()
{
    auto* window = new InstallUIMainWnd();
    // Made at 0,0 with a fixed size; ShowAndRun centres it before showing it.
    if (window->Create(uikit::NoWindow, CurrentBrand().windowTitle.c_str(), MainWindowStyle, 0, 0, 0, CreatedWidth,
                       CreatedHeight) == uikit::NoWindow) {
        delete window;
        platform::comUninitialize();
        return nullptr;
    }
    return window;
}

void ShowAndRun(InstallUIMainWnd& window, const SetupHooks& hooks)
{
    // Another setup that looks for this window's class brings it to the front.
    const uikit::WindowHandle handle = window.GetHWND();
    const std::unique_ptr<platform::WindowAnnouncement> findable =
        platform::windowAnnouncer().announce(InstallUIMainWnd::WindowClassName, [handle, raised = hooks.onRaised] {
            // The callback hands the work to the UI thread, which looks the window up again by its
            // handle, so nothing happens once that window is gone.
            uikit::MessageQueue::Get().InvokeAsync([handle, raised] {
                if (auto* w = dynamic_cast<InstallUIMainWnd*>(uikit::MessageQueue::Get().FindWindow(handle))) {
                    w->ShowWindow(true, true);
                    if (raised) raised(*w);
                }
            });
        });
    window.CenterWindow();
    window.ShowWindow(true, true);
    if (hooks.onShown) hooks.onShown(window);
    uikit::MessageQueue::Get().Run();
    platform::comUninitialize();
}

}  // namespace setup_start
