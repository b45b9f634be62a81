// The main window's commands: links, clicks, the combo and the page dots, the settings panel that
// folds away below the setting page, and closing.
#include <cwctype>
#include <string>

#include "app/InstallUIMainWnd.h"
#include "app/ClosingEvent.h"
#include "src/BrandProfile.h"
#include "src/CEventReporter.h"
#include "uikit/Button.h"
#include "uikit/CheckBox.h"
#include "uikit/Edit.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/MessageQueue.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"
#include "uikit/Text.h"

namespace {

// Page indices inside set_layout.
constexpr int LicencePanel = 0;
constexpr int SettingsPanel = 1;

constexpr int ClickHideRecord = 11520;
constexpr int ClickInstallRecord = 11501;
constexpr int ClickBrowseRecord = 11518;
constexpr int DisagreeTermsRecord = 11510;
constexpr int AgreeTermsRecord = 11510;
constexpr int DownloadSettingRecord = 11511;
constexpr int CloseCompleteRecord = 11522;
constexpr int CloseDownloadRecord = 11508;

// A record-numbered event, queued.
void SendRecord(int record, const char* category, const char* action)
{
    // The record number goes first and the category last.
    CEventReporter::getInstance()->sendEventEx(record, action, false, 0, "", "", category);
}

void SendQueued(const char* category, const char* action, const char* label)
{
    CEventReporter::getInstance()->sendEvent(category, action, label, false);
}

// Any index outside the table reports as "English".
const char* LanguageEnglishName(LanguageIndex index)
{
    static constexpr const char* Names[] = {
        "English",    "Japanese", "Chinese",  "Spanish",     "German",  "French",     "Russian",
        "Portuguese", "Arabic",   "Italiano", "ChineseTrad", "Korean",  "Nederlands", "Indonesian",
        "Turkish",    "Hindi",    "Thai",     "Malay",       "Swedish", "Czech",
    };
    if (index < 0 || index >= static_cast<int>(sizeof Names / sizeof Names[0])) return "English";
    return Names[index];
}

// Strings of different lengths differ at once; otherwise the characters are compared one by one
// after towlower.
bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    const std::wstring other(b);
    if (a.size() != other.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(other[i])) return false;
    return true;
}

}  // namespace

void InstallUIMainWnd::Notify(uikit::Notification& msg)
{
    // The notification type is compared without regard to case. The base class's Notify runs after
    // every notification.
    if (EqualsNoCase(msg.type, uikit::notify::Link) && msg.sender != nullptr) {
        // Both openers of a link share the licence link's flag.
        if (msg.sender == install_setting) {
            TogglePanel(licenseLinkOpen_, SettingsPanel);
        } else if (msg.sender == license_link) {
            TogglePanel(licenseLinkOpen_, LicencePanel);
        } else if (msg.sender == text_fail_advice) {
            SendQueued("Download", "8-2.ClickInstallLink", retried ? "Retry" : "First");
            OpenAdviceUrl();
        }
    }
    WindowImplBase::Notify(msg);
}

// Does nothing without set_layout. If the flag is set and this panel is shown, the window folds
// and the flag is cleared. If the flag is set but another panel is shown, the window unfolds and
// switches panels with the flag still set. Otherwise the panel is selected before unfolding, and
// the flag is set.
void InstallUIMainWnd::TogglePanel(bool& open, int panel)
{
    if (set_layout == nullptr) return;
    if (open && set_layout->GetCurSel() == panel) {
        FoldWindow(true);
        open = false;
    } else if (open) {
        FoldWindow(false);
        set_layout->SelectItem(panel);
    } else {
        set_layout->SelectItem(panel);
        FoldWindow(false);
        open = true;
    }
}

void InstallUIMainWnd::OnClick(uikit::Notification& msg)
{
    uikit::Control* sender = msg.sender;
    if (sender == nullptr) return;
    // The close button matches either by pointer or by the name "install_closebtn".
    if (sender == closebtn || sender->GetName() == L"install_closebtn") {
        OnCloseClicked();
    } else if (sender == minbtn) {
        // Only minbtn reports a click; install_minbtn just minimizes the window.
        SendRecord(ClickHideRecord, "DownloaderInfo", "ClickHide");
        SendMessage(uikit::msg::SysCommand, uikit::sc::Minimize);
    } else if (sender->GetName() == L"install_minbtn") {
        SendMessage(uikit::msg::SysCommand, uikit::sc::Minimize);
    } else if (sender == install_btn) {
        // The events are sent before the install starts.
        SendInstallEvents();
        StartInstall();
    } else if (sender->GetName() == L"browser_btn") {
        SendRecord(ClickBrowseRecord, "DownloaderInfo", "ClickBrowse");
        BrowseInstallFolder();
    } else if (sender == license_checkbox) {
        // The box has not changed yet: a ticked box is being unticked.
        if (license_checkbox->GetCheck()) {
            SendRecord(DisagreeTermsRecord, "DownloaderInfo00", "DisagreeTermsService");
            if (install_btn != nullptr) install_btn->SetEnabled(false);
        } else {
            SendRecord(AgreeTermsRecord, "DownloaderInfo", "AgreeProxy");
            if (install_btn != nullptr) install_btn->SetEnabled(true);
        }
    } else if (sender == start_app) {
        // The page counts as failed only when all three failure controls exist and are visible.
        const bool failedPage = text_fail_retry != nullptr && text_fail_retry->IsVisible() &&
                                text_fail_advice != nullptr && text_fail_advice->IsVisible() &&
                                img_warning != nullptr && img_warning->IsVisible();
        if (failedPage) {
            // The label shows whether an earlier retry happened. The progress bar is reset before
            // the install starts again.
            SendQueued("Download", "8-1.ClickTryAgain", retried ? "Retry" : "First");
            retried = true;
            if (install_progress != nullptr) install_progress->SetValue(0);
            StartInstall();
        } else {
            RunStartAction();
        }
    } else if (sender == install_setting) {
        // Worked out before the toggle changes the state, so the event is reported only when the
        // panel opens or switches, never when it folds.
        const bool folds = installSettingOpen_ && set_layout != nullptr && set_layout->GetCurSel() == SettingsPanel;
        TogglePanel(installSettingOpen_, SettingsPanel);
        if (!folds) SendRecord(DownloadSettingRecord, "DownloaderInfo00", "DownloadSetting");
    }
}

void InstallUIMainWnd::SendInstallEvents()
{
    SendRecord(ClickInstallRecord, "DownloaderInfo00", "ClickInstall001");
    SendQueued("Download", "2.DownStart", "");
    const bool improvement = agree_improvement_checkbox != nullptr && agree_improvement_checkbox->GetCheck();
    SendQueued("Other", "ImprovementPlan", improvement ? "Enable" : "Disabled");
    SendQueued("Other", "SetLanguage", LanguageEnglishName(languageIndex));
    // Reported only when the edit no longer holds the default folder set at start-up.
    if (install_file_path_edit != nullptr && install_file_path_edit->GetText() != defaultInstallDir)
        SendQueued("Other", "SetPath", "");
}

void InstallUIMainWnd::OnSelectChanged(uikit::Notification& msg)
{
    OnSlideOptionSelected(msg.sender);
}

uikit::LResult InstallUIMainWnd::OnTimer(unsigned, uikit::WParam id, uikit::LParam)
{
    OnSlideTimer(id);
    return 0;
}

void InstallUIMainWnd::OnCloseClicked()
{
    // With mode 1, the closing event is sent, then the close is reported and the loop is told to
    // quit. Any other mode is reported and passed to the message box.
    if (closeMode == 1) {
        SendClosingEvent([this] {
            // The window is hidden before quitting only when the brand asks for it.
            if (CurrentBrand().hidesWindowBeforeQuit) ShowWindow(false);
        });
        SendRecord(CloseCompleteRecord, "DownloaderInfo", "CloseInstallCompleteWindow");
        uikit::MessageQueue::Get().PostQuitMessage(0);
        return;
    }
    SendRecord(CloseDownloadRecord, "DownloaderInfo", "CloseDownloadWindow");
    ShowMessageBox(closeMode);
}
