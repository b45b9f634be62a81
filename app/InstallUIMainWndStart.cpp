// The Install (and Try again) click: the checks before an installation, the install folder, the
// maker's service that would hold the product's files, then the install page and the install thread.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/RunLog.h"

#include "app/CConfigure.h"
#include "app/InstallRunLink.h"
#include "app/InstallUIMainWnd.h"
#include "app/TextFormat.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/Label.h"
#include "uikit/TabLayout.h"
#include "uikit/Text.h"
#include "uikit/VerticalLayout.h"

namespace {

constexpr int RunningWidth = 650;
constexpr int RunningHeight = 360;
constexpr uint64_t NeededFreeBytes = 314572800;  // 300 MiB

constexpr const wchar_t* SessionManagerKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const wchar_t* PendingRenamesValue = L"PendingFileRenameOperations";
// IsRenamePending starts at 64 KiB and doubles while the registry reports more data, so it reads
// at 64 KiB, 128 KiB and so on up to 64 MiB, eleven reads at most.
constexpr size_t FirstRenameReadBytes = 64 * 1024;
constexpr size_t LargestRenameReadBytes = 64 * 1024 * 1024;

// Links a software id to the service StopProductService stops before installing; an id without a
// row stops nothing.
struct ProductService {
    int softwareId;
    const wchar_t* name;
};
constexpr ProductService ProductServices[] = {
    {6, L"VeskarodinWinAdService"},
    {105, L"VeskarodinDataRecoveryService"},
};
// The stop runs on the UI thread and the system sets no limit on it: the install goes on after this.
constexpr uint64_t ServiceStopBoundMs = 30000;
constexpr unsigned long ServiceStopPollMs = 250;

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::string Narrow(const std::wstring& text)
{
    return FuntionImpl::WideToUtf8(text);
}

}  // namespace

// Each check shows its own message box and returns -1 with nothing started. The previous run's
// thread must be ended before a new link and thread replace the members, since assigning to a
// joinable std::thread terminates the process.
int InstallUIMainWnd::StartInstall()
{
    // AppIsRunning returns true when the product's process was not found, and only then does the
    // install go on.
    if (!AppIsRunning()) return -1;
    if (!PrepareInstallPath()) return -1;
    StopProductService();
    ShowInstallPage();
    EndInstallRun();  // the run before a Try again has reached its end page
    installRunLink_ = std::make_shared<InstallRunLink>(*this);
    installThread_ = std::thread(&InstallUIMainWnd::InstallThreadFunc, static_cast<void*>(this));
    return 0;
}

void InstallUIMainWnd::ShowInstallPage()
{
    const uikit::Rect rect = GetWindowRect();
    // Keeps the top-left corner, takes the running page's 650 by 360 size, then centers the
    // window.
    MoveWindow({rect.left, rect.top, rect.left + RunningWidth, rect.top + RunningHeight});
    CenterWindow();
    // The label starts at 0 through the same format the progress updates use.
    if (install_label != nullptr) install_label->SetText(FormatFloat(installLabelFormat, 0.0));
    if (text_fail_retry != nullptr) text_fail_retry->SetVisible(false);
    if (text_fail_advice != nullptr) text_fail_advice->SetVisible(false);
    if (img_warning != nullptr) img_warning->SetVisible(false);
    if (start_app != nullptr) {
        std::wstring text;
        start_app->SetText(FuntionImpl::GetLanguageText(text, L"install_page", L"start_app", languageIndex));
    }
    if (backgroudlayout != nullptr) backgroudlayout->SetBkImage(L"skin/backgroud_complete.png");
    StartSlideShow();
}

bool InstallUIMainWnd::AppIsRunning()
{
    const std::vector<platform::ProcessEntry> running = platform::processes().list();
    // An empty process list also stops the install, without a message.
    if (running.empty()) return false;
    const std::wstring product = descriptor != nullptr ? descriptor->Process_name : std::wstring();
    for (const platform::ProcessEntry& entry : running) {
        // Image names are compared exactly, case included; the first match shows AppExist and
        // stops.
        if (entry.imageName != product) continue;
        LOG(INFO) << Narrow(entry.imageName) << "," << Narrow(product) << "ID:" << entry.id;
        ShowMessageBox(AppExist);
        return false;
    }
    return true;
}

bool InstallUIMainWnd::PrepareInstallPath()
{
    if (!HasEnoughDiskSpace()) return false;
    std::wstring path;
    GetInstallPath(path);
    platform::fileSystem().createDirectoryTree(path);
    // A name the system refuses, such as one holding the quotation mark that would end the
    // installer's /DIR= argument early, is never made and so stops here.
    if (!platform::fileSystem().exists(path)) {
        ShowMessageBox(PathError);
        return false;
    }
    // When files under the folder wait for a rename at restart, the first sibling name without
    // pending renames is used instead: D:\Apps becomes D:\Apps 1, or D:\Apps 2 if that one is
    // pending too.
    if (IsRenamePending(path)) {
        CEventReporter::getInstance()->sendEvent("Other", "ProcessNeedRestartSign", "", false);
        for (int n = 1;; ++n) {
            const std::wstring sibling = path + L" " + std::to_wstring(n);
            if (!IsRenamePending(sibling)) {
                path = sibling;
                break;
            }
        }
    }
    std::wstring folder, name, url;
    GetDefaultSavePath(folder, name, url);
    // The product's folder name is appended unless it appears anywhere in the path: D:\Apps with
    // name Foo gives D:\Apps\Foo, while D:\Foo Tools stays as it is.
    installDir = path.find(name) == std::wstring::npos ? path + L"\\" + name : path;

    if (install_file_path_edit != nullptr) install_file_path_edit->SetText(installDir);
    // Moves both tab layouts to their second page.
    if (main_tablayout != nullptr) main_tablayout->SelectItem(1);
    if (page_layout != nullptr) page_layout->SelectItem(1);
    if (closebtn != nullptr) closebtn->SetEnabled(true);
    return true;
}

bool InstallUIMainWnd::HasEnoughDiskSpace()
{
    std::wstring path;
    GetInstallPath(path);
    uint64_t available = 0;
    // Only a drive letter names a volume here; a network path has none to ask about.
    const bool drive = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
    // Needs strictly more than 300 MiB free on the drive's root; a failed query or a path without
    // a drive letter shows NoEnoughSpace as well.
    if (drive && platform::fileSystem().freeDiskSpace(path.substr(0, 2) + L"\\", &available) &&
        available > NeededFreeBytes)
        return true;
    ShowMessageBox(NoEnoughSpace);
    return false;
}

bool InstallUIMainWnd::IsRenamePending(std::wstring folder)
{
    platform::RegValue pending;
    // Starting at MoreData makes the loop read at least once.
    platform::Win32Error read = platform::err::MoreData;
    for (size_t capacity = FirstRenameReadBytes; read == platform::err::MoreData && capacity <= LargestRenameReadBytes;
         capacity *= 2)
        read = platform::registry().queryValue(platform::RegRoot::LocalMachine, SessionManagerKey, PendingRenamesValue,
                                               platform::RegAccess::AllAccess, capacity, &pending);
    // A missing value, a read error or a value still larger than 64 MiB all count as nothing
    // pending.
    if (read != platform::err::Success) return false;
    // The trailing backslash keeps D:\Apps from matching D:\Apps 1\x, and the substring search
    // lets the path sit after any prefix in an entry.
    const std::wstring inside = folder + L"\\";
    for (const std::wstring& entry : platform::regValueStrings(pending))
        if (entry.find(inside) != std::wstring::npos) return true;
    return false;
}

void InstallUIMainWnd::StopProductService()
{
    const int softwareId = GetSoftwareId();
    const wchar_t* name = nullptr;
    // There is no break, so with duplicate ids the last row wins.
    for (const ProductService& service : ProductServices)
        if (service.softwareId == softwareId) name = service.name;
    if (name == nullptr) return;

    platform::ServiceControl& services = platform::serviceControl();
    platform::ServiceState state = platform::ServiceState::Stopped;
    // Only a running service is stopped; a failed query or stop ends this step silently and the
    // install goes on.
    if (services.query(name, &state) != platform::err::Success || state != platform::ServiceState::Running) return;
    if (services.stop(name, &state) != platform::err::Success) return;
    const uint64_t start = platform::clock().tickCount();
    // Polls every 250 ms until the service reports stopped, giving up after 30 s or on the first
    // failed query.
    while (state != platform::ServiceState::Stopped) {
        if (platform::clock().tickCount() - start >= ServiceStopBoundMs) {
            LOG(INFO) << " StopProductService: " << Narrow(name) << " still stopping, going on";
            return;
        }
        platform::clock().sleep(ServiceStopPollMs);
        if (services.query(name, &state) != platform::err::Success) return;
    }
}

void InstallUIMainWnd::EndInstallRun()
{
    // Cuts the previous link, waits for its thread, then drops the link; with no earlier run each
    // step does nothing.
    if (installRunLink_) installRunLink_->Cut();
    if (installThread_.joinable()) installThread_.join();
    installRunLink_.reset();
}
