#include "app/SetupMain.h"

#include <cstdio>
#include <cwchar>
#include <memory>

#include "app/RunLog.h"

#include "app/CWindowsFirewall.h"
#include "app/InstallUIMainWnd.h"
#include "platform/folders.h"
#include "platform/kernel.h"
#include "platform/startup.h"
#include "uikit/MessageQueue.h"

namespace {

constexpr const wchar_t* DebugWord = L"debug";
constexpr const wchar_t* WindowTitle = L"Veskarodin Korvane";
constexpr unsigned MainWindowStyle = uikit::style::Popup | uikit::style::SysMenu | uikit::style::MinimizeBox;
constexpr int CreatedWidth = 600;
constexpr int CreatedHeight = 400;
constexpr size_t MutexNameChars = 64;

// Held until the process ends: nothing releases the name while the setup runs.
platform::NamedMutexHandle* SingleInstanceMutex = nullptr;

std::wstring MutexName(int downloaderId)
{
    wchar_t name[MutexNameChars] = {};
    std::swprintf(name, MutexNameChars, L"ZOQ_Downloader_%d", downloaderId);
    return name;
}

// True when another setup with the same downloader id holds the name.
bool AnotherInstanceRuns(int downloaderId)
{
    bool existed = false;
    platform::Win32Error error = 0;
    std::unique_ptr<platform::NamedMutexHandle> mutex =
        platform::kernelObjects().createMutex(MutexName(downloaderId), &existed, &error);
    if (existed) return true;
    SingleInstanceMutex = mutex.release();
    return false;
}

}  // namespace

int RunSetup(const std::wstring& commandLine, const SetupHooks& hooks)
{
    if (commandLine == DebugWord) platform::openDebugConsole();
    std::printf("test");
    std::fflush(stdout);
    if (platform::comInitialize() < 0) return 0;
    const std::wstring self = platform::knownFolders().modulePath();
    CWindowsFirewall firewall;
    firewall.AuthorizeProgram(self);

    // Its set-up (descriptor, run log, launch events, language) runs inside Create.
    auto* window = new InstallUIMainWnd();
    if (window->Create(uikit::NoWindow, WindowTitle, MainWindowStyle, 0, 0, 0, CreatedWidth, CreatedHeight) ==
        uikit::NoWindow) {
        delete window;
        platform::comUninitialize();
        return 0;
    }
    const int downloaderId = window->GetDownloaderId();
    if (AnotherInstanceRuns(downloaderId)) {
        LOG(INFO) << " Already exist instance, id is: " << downloaderId;
        return 0;
    }
    window->CenterWindow();
    window->ShowWindow(true, true);
    if (hooks.onShown) hooks.onShown(*window);
    uikit::MessageQueue::Get().Run();
    platform::comUninitialize();
    return 0;
}
