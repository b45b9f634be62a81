// The second brand's start: a setup window that already exists is the other instance. It is
// brought to the front before anything else happens (no COM, firewall entry, window, request, log
// or event), whatever its title or downloader id.
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "platform/toplevel.h"

int RunSetup(const std::wstring& commandLine, const SetupHooks& hooks)
{
    setup_start::OpenConsoleIfAsked(commandLine);
    platform::TopLevelWindows& windows = platform::topLevelWindows();
    if (const platform::TopLevelWindow other = windows.findWindow(InstallUIMainWnd::WindowClassName)) {
        windows.switchToThisWindow(other);
        return 0;
    }
    if (!setup_start::PrepareProcess()) return 0;
    InstallUIMainWnd* window = setup_start::CreateMainWindow();
    if (window == nullptr) return 0;
    setup_start::ShowAndRun(*window, hooks);
    return 0;
}
