// The main window's set-up, run once inside its creation: controls, descriptor, default folder,
// run log, the launch events and the start-up language.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/RunLog.h"

#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system.h"
#include "src/BrandProfile.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Button.h"
#include "uikit/CheckBox.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/Label.h"
#include "uikit/Option.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"
#include "uikit/Text.h"
#include "uikit/VerticalLayout.h"

namespace {

// LoadDescriptor makes at most this many online attempts before it falls back to reading from
// file.
constexpr int DescriptorAttempts = 3;
// Each log line starts with its date-time and thread id, then the message.
constexpr const char* RunLogFormat = "%datetime--[Thread](%thread) %msg";
constexpr const wchar_t* MachineKey = L"SOFTWARE\\Veskarodin\\Downloader2.5.0";
// A non-empty value here marks that the machine facts were already reported, so StartReporting
// sends them only once.
constexpr const wchar_t* MachineSeenValue = L"GA_PC";
constexpr int InnoSlideIntervalMs = 7000;
constexpr int OtherSlideIntervalMs = 3000;
constexpr unsigned WindowIconGroup = 143;
constexpr uikit::Color DisabledTextColor = 0xFFFFFFFF;

// dynamic_cast gives null for a missing control and for one of another kind, so any pointer filled
// from this can be null; that is why every use checks it.
template <class Kind>
Kind* Find(uikit::PaintManager& manager, const wchar_t* name)
{
    return dynamic_cast<Kind*>(manager.FindControl(name));
}

}  // namespace

// The order matters: controls must be found before they are hidden, the hidden labels give the ids
// the descriptor loads with, and the run log needs a loaded descriptor. The screen size read here
// feeds StartReporting, and the language comes last because it uses the combo and the descriptor's
// site id.
void InstallUIMainWnd::InitWindow()
{
    // Cleared so that the first install attempt reports as "First".
    retried = false;
    animationFrameCount = CountAnimationFrames();
    GetPaintManager().SetDefaultDisabledColor(DisabledTextColor);
    FindControls();
    HideFailureControls();
    CollectSlideOptions();
    int siteId = 0;
    int languageId = 0;
    ReadDescriptorLabels(siteId, languageId);
    LoadDescriptor(siteId, languageId);
    SetDefaultInstallDir();
    ConfigureRunLog();
    // The slide timer waits 7000 ms for one kind of installer and 3000 ms for any other.
    slideInterval = IsInnoSetupInstaller() ? InnoSlideIntervalMs : OtherSlideIntervalMs;
    int screenWidth = 0;
    int screenHeight = 0;
    LogVersionAndScreen(screenWidth, screenHeight);
    LOG(INFO) << " Request For Product Config -- "
              << "[Downloader Id]: " << downloaderId << " [Site Id]: " << siteId << " [Language Id]: " << languageId;
    // The descriptor is never null here, because LoadDescriptor always creates one.
    descriptor->printContent();
    StartReporting(languageId, screenWidth, screenHeight);
    SetWindowIcons();
    InitLanguageFromSystem();
}

// Every closing backslash is stripped, so "C:\Program Files\" becomes "C:\Program Files". Returns
// false only when nothing is left.
bool InstallUIMainWnd::GetProgramFilesFolder(std::wstring& folder)
{
    folder = platform::knownFolders().programFiles();
    // The shell answers without the closing backslash.
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return !folder.empty();
}

void InstallUIMainWnd::FindControls()
{
    uikit::PaintManager& m = GetPaintManager();
    closebtn = Find<uikit::Button>(m, L"closebtn");
    minbtn = Find<uikit::Button>(m, L"minbtn");
    main_tablayout = Find<uikit::TabLayout>(m, L"main_tablayout");
    install_file_path_edit = Find<uikit::Edit>(m, L"install_file_path_edit");
    install_progress = Find<uikit::Progress>(m, L"install_progress");
    install_label = Find<uikit::Label>(m, L"install_label");
    space_free = Find<uikit::Label>(m, L"space_free");
    space_need = Find<uikit::Label>(m, L"space_need");
    install_setting = Find<uikit::Button>(m, L"install_setting");
    license_link = Find<uikit::Text>(m, L"license_link");
    license_checkbox = Find<uikit::CheckBox>(m, L"license_checkbox");
    agree_improvement_checkbox = Find<uikit::CheckBox>(m, L"agree_improvement_checkbox");
    set_layout = Find<uikit::TabLayout>(m, L"set_layout");
    page_layout = Find<uikit::TabLayout>(m, L"page_layout");
    install_btn = Find<uikit::Button>(m, L"install_btn");
    license_text = Find<uikit::Text>(m, L"license_text");
    license_text_layout = Find<uikit::HorizontalLayout>(m, L"license_text_layout");
    language_combox = Find<uikit::Combo>(m, L"language_combox");
    image_play = Find<uikit::VerticalLayout>(m, L"image_play");
    backgroudlayout = Find<uikit::VerticalLayout>(m, L"backgroudlayout");
    text_fail_retry = Find<uikit::Text>(m, L"text_fail_retry");
    text_fail_advice = Find<uikit::Text>(m, L"text_fail_advice");
    img_warning = Find<uikit::HorizontalLayout>(m, L"img_warning");
    start_app = Find<uikit::Button>(m, L"start_app");
    // Looked up only when the brand asks for it; otherwise the member keeps whatever it held
    // before.
    if (CurrentBrand().endRowByNeedStartFlag) text_startshortcut = Find<uikit::Text>(m, L"text_startshortcut");
}

void InstallUIMainWnd::HideFailureControls()
{
    for (uikit::Control* control :
         {static_cast<uikit::Control*>(text_fail_retry), static_cast<uikit::Control*>(text_fail_advice),
          static_cast<uikit::Control*>(img_warning)})
        if (control != nullptr) control->SetVisible(false);
    // Clears the download URL together with the failure display.
    SetDownloadUrl(L"");
}

// Cleared first so that a repeated call does not add duplicates. Numbering starts at 1 and stops
// at the first gap: with options 1, 2 and 4, only 1 and 2 are collected.
void InstallUIMainWnd::CollectSlideOptions()
{
    slideOptions.clear();
    for (int n = 1;; ++n) {
        auto* option = Find<uikit::Option>(GetPaintManager(), (L"image_play_option" + std::to_wstring(n)).c_str());
        if (option == nullptr) break;
        slideOptions.push_back(option);
    }
}

// Gives empty text when no control has that name.
std::wstring InstallUIMainWnd::HiddenLabelText(const wchar_t* name)
{
    uikit::Control* label = GetPaintManager().FindControl(name);
    return label != nullptr ? label->GetText() : std::wstring();
}

// Decimal as "%d" reads it; text without leading digits gives 0, and so does a number past int.
int InstallUIMainWnd::ReadHiddenNumber(const wchar_t* name)
{
    const std::string text = FuntionImpl::WideToAnsi(HiddenLabelText(name).c_str());
    // strtoll reads the leading digits, so "12abc" gives 12.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int>(value);
}

void InstallUIMainWnd::ReadDescriptorLabels(int& siteId, int& languageId)
{
    downloaderId = ReadHiddenNumber(L"Downloader_id");
    siteId = ReadHiddenNumber(L"Site_id");
    languageId = ReadHiddenNumber(L"Language_id");
    // waitSeconds is filled from the Gif_duration label.
    waitSeconds = ReadHiddenNumber(L"Gif_duration");
    // needStartFlag is read only when the brand uses it; otherwise it keeps its previous value.
    if (CurrentBrand().endRowByNeedStartFlag) needStartFlag = ReadHiddenNumber(L"NeedStart_flag");
}

void InstallUIMainWnd::LoadDescriptor(int siteId, int languageId)
{
    descriptor = new CConfigure(downloaderId, languageId, siteId, &GetPaintManager());
    // The loop stops as soon as the descriptor is loaded, so there are at most three rounds of
    // fetching the info and parsing it.
    for (int attempt = 0; attempt < DescriptorAttempts && descriptor->loadState != CConfigure::Loaded; ++attempt) {
        descriptor->GetDownloaderInfo();
        descriptor->LoadFromXml();
    }
    // The file is the last resort, and its result is not checked here.
    if (descriptor->loadState != CConfigure::Loaded) descriptor->LoadFromFile(&GetPaintManager());
}

void InstallUIMainWnd::SetDefaultInstallDir()
{
    std::wstring programFiles;
    GetProgramFilesFolder(programFiles);
    // For example, "C:\Program Files" plus "\" plus the maker folder. If no Program Files folder
    // was found, the result starts with a lone backslash.
    defaultInstallDir = programFiles + L"\\" + CurrentBrand().makerFolder;
    if (install_file_path_edit != nullptr) install_file_path_edit->SetText(defaultInstallDir);
}

void InstallUIMainWnd::ConfigureRunLog()
{
    std::wstring folder;
    std::wstring name;
    std::wstring url;
    // When no save path can be derived (descriptor not loaded, or no usable folder), the logger
    // keeps its default setup, and downloadFolder and productFolderName stay unset.
    if (GetDefaultSavePath(folder, name, url) == 0) return;
    downloadFolder = folder;
    productFolderName = name;
    // The log sits in the download folder and is named after the local file name with ".log"
    // added.
    const std::wstring runLog = downloadFolder + L"\\" + GetLocalFileName() + L".log";
    el::Configurations conf;
    conf.setToDefault();
    conf.set(el::Level::Info, el::ConfigurationType::Format, RunLogFormat);
    conf.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
    conf.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "true");
    conf.set(el::Level::Info, el::ConfigurationType::ToFile, "true");
    // The file name is converted with hostPath before it reaches the logger.
    conf.set(el::Level::Info, el::ConfigurationType::Filename, platform::fileSystem().hostPath(runLog));
    el::Loggers::reconfigureLogger("default", conf);
}

void InstallUIMainWnd::LogVersionAndScreen(int& screenWidth, int& screenHeight)
{
    const std::wstring self = platform::knownFolders().modulePath();
    LOG(INFO) << " Downloader version: " << FuntionImpl::GetFileVersion(self.c_str());
    screenWidth = platform::systemInfo().screenWidth();
    screenHeight = platform::systemInfo().screenHeight();
    // GetDisplayScale receives the width and height through pointers, so the logged and reported
    // sizes are the values after that call.
    const double scale = FuntionImpl::GetDisplayScale(&screenWidth, &screenHeight);
    LOG(INFO) << " Screen: " << screenWidth << "*" << screenHeight << ", " << scale;
}

void InstallUIMainWnd::StartReporting(int languageId, int screenWidth, int screenHeight)
{
    CEventReporter* reporter = CEventReporter::getInstance();
    // The report ids come from the descriptor, except the language id, which is taken from the
    // hidden label.
    reporter->setReportIds(descriptor->Software_id, descriptor->Site_id, languageId,
                           FuntionImpl::WideToAnsi(descriptor->Software_version.c_str()),
                           FuntionImpl::WideToUtf8(descriptor->Software_name),
                           FuntionImpl::WideToAnsi(descriptor->Download_url.c_str()));
    reporter->sendEvent("CrashRate", "Start", "", false);
    // The OS, locale and resolution are sent only while the value is missing or empty; writing "1"
    // afterwards stops them from being sent again.
    if (FuntionImpl::ReadRegString(platform::RegRoot::LocalMachine, MachineKey, MachineSeenValue).empty()) {
        const std::string os = FuntionImpl::GetOSName() + (FuntionImpl::IsWow64() ? " 64bit" : " 32bit");
        reporter->sendEvent("PC", "SysOS", os.c_str(), false);
        reporter->sendEvent("PC", "SysLanguage", FuntionImpl::GetLocaleName().c_str(), false);
        char resolution[48] = {};
        // 48 characters hold two ints and the "*" between them.
        std::snprintf(resolution, sizeof resolution, "%d*%d", screenWidth, screenHeight);
        reporter->sendEvent("PC", "SysScreenResolution", resolution, false);
        FuntionImpl::WriteRegString(platform::RegRoot::LocalMachine, MachineKey, MachineSeenValue, L"1");
    }
    reporter->sendEvent("Download", "1.Launch", "", false);
}

void InstallUIMainWnd::SetWindowIcons()
{
    SetIcon(WindowIconGroup);
}
