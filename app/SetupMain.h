// The setup's start, shared by the Windows and the Linux executables: console, COM, firewall
// entry, the main window and its set-up, the single-instance guard, the message loop. The caller
// has installed the window host (uikit::SetHost). Always returns 0.
#pragma once

#include <functional>
#include <string>

class InstallUIMainWnd;

struct SetupHooks {
    // After the window is shown, before the loop (the headless host's screenshot).
    std::function<void(InstallUIMainWnd&)> onShown;
};

int RunSetup(const std::wstring& commandLine, const SetupHooks& hooks = SetupHooks());
