// The end page's Start: the installed product, started at once or behind the launch window, or a
// package that is not a Windows program shown in the file manager.
#include <string>

#include "app/CAlientWnd.h"
#include "app/CConfigure.h"
#include "app/ClosingEvent.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/process.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Host.h"
#include "uikit/MessageQueue.h"

namespace {

constexpr int StartRecord = 11521;

std::wstring TrimmedSpaces(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// One name, nothing that climbs out of the folder it joins.
bool IsPlainFileName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

}  // namespace

void InstallUIMainWnd::RunStartAction()
{
    std::wstring path;
    GetInstallPath(path);
    if (descriptor != nullptr && FuntionImpl::EndsWithExe(descriptor->Extra_download_url)) {
        if (FuntionImpl::WillShowRavelmoor(path)) waitSeconds = 0;
        CEventReporter* reporter = CEventReporter::getInstance();
        reporter->sendEventEx(StartRecord, "Start001", false, 0, "", "", "DownloaderInfo00");
        reporter->sendEvent("Download", "7.ProgramLaunch", "", waitSeconds == 0);
        ShowStartWindow();
        return;
    }
    // Only the package this run saved, in its own folder, is shown.
    const std::wstring name = GetLocalFileName();
    if (downloadFolder.empty() || !IsPlainFileName(name)) return;
    platform::processes().showInFileManager(downloadFolder + L"\\" + name);
}

void InstallUIMainWnd::ShowStartWindow()
{
    const std::wstring command = L"\"" + GetTargetExePath() + L"\"";
    const std::string seconds = std::to_string(waitSeconds);
    CEventReporter::getInstance()->sendEvent("Download", "9.StartWindow", seconds.c_str(), waitSeconds == 0);
    if (waitSeconds != 0) {
        ShowWindow(false);
        // The launch window starts the product and ends the process; it deletes itself.
        const std::wstring version = descriptor != nullptr ? descriptor->Software_version : std::wstring();
        const std::wstring title = descriptor != nullptr ? descriptor->Software_name : std::wstring();
        auto* launch = new CAlientWnd(command, version.c_str(), title, waitSeconds, languageIndex);
        launch->ShowModalWnd(uikit::NoWindow);
        return;
    }
    if (FuntionImpl::StartTargetMainExe(command) == -1) {
        std::wstring hint;
        FuntionImpl::GetLanguageText(hint, L"message_page", L"ClickShortcutToLaunchText", languageIndex);
        uikit::GetHost()->SystemMessageBox(nullptr, hint, L"", uikit::mb::Ok);
    }
    SendClosingEvent();
    uikit::MessageQueue::Get().PostQuitMessage(0);
}

std::wstring InstallUIMainWnd::GetTargetExePath()
{
    std::wstring folder;
    GetInstallPath(folder);
    const std::wstring base = TrimmedSpaces(folder) + L"\\";
    if (descriptor == nullptr || descriptor->loadState != CConfigure::Loaded) return std::wstring();
    const std::wstring program = descriptor->Process_name;
    if (!IsPlainFileName(program)) return std::wstring();
    if (platform::fileSystem().exists(base + program)) return base + program;
    return FuntionImpl::FindFileInFolder(base, program);
}
