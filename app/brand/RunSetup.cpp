// The first brand's start: the window first, then the named mutex of its downloader id.
#include <cwchar>
#include <memory>

#include "app/RunLog.h"

#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "platform/kernel.h"

namespace {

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
    setup_start::OpenConsoleIfAsked(commandLine);
    if (!setup_start::PrepareProcess()) return 0;
    InstallUIMainWnd* window = setup_start::CreateMainWindow();
    if (window == nullptr) return 0;
    const int downloaderId = window->GetDownloaderId();
    if (AnotherInstanceRuns(downloaderId)) {
        LOG(INFO) << " Already exist instance, id is: " << downloaderId;
        return 0;
    }
    setup_start::ShowAndRun(*window, hooks);
    return 0;
}
