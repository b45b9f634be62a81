// The setup's start, shared by the Windows and the Linux executables: console, COM, firewall
// entry, the main window and its set-up, the single-instance guard, the message loop. The caller
// has installed the window host (uikit::SetHost). Always returns 0.
//
// RunSetup itself is the brand's (app/brand/, second_brand/app/): the brands guard against a
// second instance differently and at different moments. The steps below are shared.
#pragma once

#include <functional>
#include <string>

class InstallUIMainWnd;

struct SetupHooks {
    // After the window is shown, before the loop (the headless host's screenshot).
    std::function<void(InstallUIMainWnd&)> onShown;
    // On the UI thread, after another setup has brought the window to the front.
    std::function<void(InstallUIMainWnd&)> onRaised;
};

int RunSetup(const std::wstring& commandLine, const SetupHooks& hooks = SetupHooks());

namespace setup_start {

// With the command line "debug" the console opens; "test" goes to standard output either way.
void OpenConsoleIfAsked(const std::wstring& commandLine);
// COM, then the executable's firewall entry; false when COM cannot start.
bool PrepareProcess();
// The main window with the brand's title; its set-up (descriptor, run log, launch events,
// language) runs inside. nullptr, with COM ended, when it cannot be created.
InstallUIMainWnd* CreateMainWindow();
// Centres and shows the window, keeps it findable by its class while the loop runs, runs the
// loop until the window quits and ends COM.
void ShowAndRun(InstallUIMainWnd& window, const SetupHooks& hooks);

}  // namespace setup_start
