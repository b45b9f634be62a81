// The setup's main window: the setting page (language, folder, licence), the install page and the
// end pages, all from the skin archive's InstallMainWnd.xml. One class; its concerns live in their
// own files (set-up, dispatch, paths, language, pages, install road).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/WindowMessages.h"
#include "src/IDownloadProgressSink.h"
#include "src/LanguageIndex.h"
#include "uikit/WindowImplBase.h"

class CConfigure;

namespace uikit {
class Button;
class CheckBox;
class Combo;
class Control;
class Edit;
class HorizontalLayout;
class Label;
class Option;
class Progress;
class TabLayout;
class Text;
class VerticalLayout;
}  // namespace uikit

class CSlideAnimation;
class InstallRunLink;

class InstallUIMainWnd : public uikit::WindowImplBase, public IDownloadProgressSink {
public:
    InstallUIMainWnd();
    ~InstallUIMainWnd() override;

    // --- start-up (the entry point) ---
    // Both brands' main window registers this class; a second start of the second brand looks for it.
    static constexpr const wchar_t* WindowClassName = L"VESKARODIN_UI_Frame";

    int GetDownloaderId() const { return downloaderId; }

    // --- set-up and dispatch ---
    void InitWindow() override;
    uikit::LResult HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam) override;
    void OnFinalMessage(uikit::WindowHandle handle) override;
    static bool GetProgramFilesFolder(std::wstring& folder);

    // --- pages and commands ---
    void Notify(uikit::Notification& msg) override;
    void OnClick(uikit::Notification& msg) override;
    void OnSelectChanged(uikit::Notification& msg) override;
    void OnItemSelect(uikit::Notification& msg) override;
    void OnHeaderClick(uikit::Notification& msg) override {}
    uikit::LResult OnTimer(unsigned message, uikit::WParam id, uikit::LParam lParam);
    void FoldWindow(bool fold);
    void StartSlideShow();
    void StopSlideTimer();
    void SetAnimationTimer(bool on);
    // The slide show's timers and page dots; true when the timer was one of its own.
    bool OnSlideTimer(uikit::WParam id);
    void OnSlideOptionSelected(uikit::Control* option);
    int BrowseInstallFolder();
    bool UpdateDiskSpace(const wchar_t* folder);
    // The install thread's progress (the download driver calls it through InstallMainWndPtr).
    void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, int unused) override;
    void ShowDownloadFailed();
    // Modal over this window; the box's answer (1 or 2).
    int ShowMessageBox(int kind);
    void OnCloseClicked();
    // The end page's Start button when it is not the Try-again button.
    void RunStartAction();

    // --- interface language ---
    void InitLanguageFromSystem();
    void SelectLanguageInCombo(int requested);
    int SwitchLanguage();

    // --- paths, file names and uninstall-key values ---
    void GetInstallPath(std::wstring& path);
    int GetDefaultSavePath(std::wstring& folder, std::wstring& name, std::wstring& url);
    bool GetDownloadDir(std::wstring& dir);
    std::wstring GetSoftwareName();
    std::wstring GetPackageBaseName();
    std::wstring GetLocalFileName();
    bool ReadUninstallValue(const wchar_t* name, std::wstring& value);
    bool WriteUninstallValue(const wchar_t* name, std::wstring value);

    // --- download URL, install start, command line, end page (the install road) ---
    // Mode 1: the first URL off a CDN; 2: the first CDN URL; any other: the fastest in a speed test.
    std::wstring checkRemotePath(std::vector<std::wstring> candidates, int mode);
    std::wstring GetCnetDownloadUrl(std::wstring& link);
    bool IsRequestTooMuch();
    bool IncreaseRequestTooMuchTimes();
    // currentDownloadUrl and the descriptor's downloadUrls are shared by the install thread and the
    // UI thread: use these rather than the members.
    void SetDownloadUrl(const std::wstring& url);
    std::wstring GetDownloadUrl();
    std::vector<std::wstring> GetDownloadUrls();
    void AppendDownloadUrl(const std::wstring& url);
    void DeleteDownloadedFiles();
    bool IsInnoSetupInstaller();
    bool UsesJpLanguageCode();
    // The installer's arguments (its own path is not part of them).
    std::wstring GetInstallerCommandLine();
    int SetProductLanguage();
    // 0 when the installation was started, -1 when one of its checks failed.
    int StartInstall();
    // The install page as an installation starts it: size, texts, background and slide show.
    void ShowInstallPage();
    bool AppIsRunning();
    bool PrepareInstallPath();
    bool HasEnoughDiskSpace();
    bool IsRenamePending(std::wstring folder);
    void StopProductService();
    // One installation run, on a thread of its own; `window` is the main window.
    static unsigned int InstallThreadFunc(void* window);
    void ShowStartWindow();
    std::wstring GetTargetExePath();
    int CountAnimationFrames();
    int GetSlideMetric(int which);
    std::wstring GetCaptionFontName();
    int GetSoftwareId();
    // Logs the user's proxy settings (the downloads do not use them); 0 to 3.
    int GetIEProxyConfig();

    UIKIT_DECLARE_NOTIFY_MAP()

    // Members several parts of the setup share (the install thread, the pages, the message box).
    uikit::Button* closebtn = nullptr;
    uikit::Button* minbtn = nullptr;
    uikit::TabLayout* main_tablayout = nullptr;
    uikit::Edit* install_file_path_edit = nullptr;
    uikit::Progress* install_progress = nullptr;
    uikit::Label* install_label = nullptr;
    uikit::Label* space_free = nullptr;
    uikit::Label* space_need = nullptr;
    uikit::Button* install_setting = nullptr;
    uikit::Text* license_link = nullptr;
    uikit::CheckBox* license_checkbox = nullptr;
    uikit::CheckBox* agree_improvement_checkbox = nullptr;
    uikit::TabLayout* set_layout = nullptr;
    uikit::TabLayout* page_layout = nullptr;
    uikit::Button* install_btn = nullptr;
    uikit::Text* license_text = nullptr;
    uikit::HorizontalLayout* license_text_layout = nullptr;
    uikit::Combo* language_combox = nullptr;
    uikit::VerticalLayout* image_play = nullptr;
    uikit::VerticalLayout* backgroudlayout = nullptr;
    uikit::Text* text_fail_retry = nullptr;
    uikit::Text* text_fail_advice = nullptr;
    uikit::HorizontalLayout* img_warning = nullptr;
    uikit::Button* start_app = nullptr;
    uikit::Text* text_startshortcut = nullptr;

    std::wstring installDir;
    std::wstring installLabelFormat;
    CSlideAnimation* slideAnimation = nullptr;
    std::vector<uikit::Option*> slideOptions;
    int currentSlide = 0;
    LanguageIndex languageIndex = 0;
    int closeMode = 2;
    float freeSpaceGB = 0.0f;
    std::wstring spaceNeedFormat;
    std::wstring spaceFreeFormat;
    std::wstring productFolderName;
    std::wstring defaultInstallDir;
    std::wstring downloadFolder;
    int animationFrameCount = 0;
    CConfigure* descriptor = nullptr;
    int slideInterval = 7000;
    std::wstring currentDownloadUrl;
    int waitSeconds = 0;
    int downloaderId = 0;
    bool retried = false;
    int needStartFlag = 0;

protected:
    std::wstring GetSkinFolder() override { return L"skin\\"; }
    std::wstring GetSkinFile() override { return L"InstallMainWnd.xml"; }
    const wchar_t* GetWindowClassName() const override { return WindowClassName; }
    unsigned GetResourceID() const override { return 138; }
    uikit::LResult ResponseDefaultKeyEvent(uikit::WParam wParam) override;
    uikit::LResult OnSysCommand(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;
    uikit::LResult HandleCustomMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam,
                                       bool& handled) override;

private:
    // InitWindow's steps, in order.
    void FindControls();
    void HideFailureControls();
    void CollectSlideOptions();
    void ReadDescriptorLabels(int& siteId, int& languageId);
    void LoadDescriptor(int siteId, int languageId);
    void SetDefaultInstallDir();
    void ConfigureRunLog();
    void LogVersionAndScreen(int& screenWidth, int& screenHeight);
    void StartReporting(int languageId, int screenWidth, int screenHeight);
    void SetWindowIcons();

    int ReadHiddenNumber(const wchar_t* name);
    std::wstring HiddenLabelText(const wchar_t* name);

    // The speed test of one candidate; false when there is no download folder.
    bool TestDownloadSpeed(const std::wstring& url, bool skipCdn, int index, int count, std::int64_t& bytes);
    // The install page's label and bar at `percent`, on the UI thread.
    void ShowSpeedTestProgress(float percent);

    std::mutex downloadUrlMutex_;

    // Pages and commands.
    void TogglePanel(bool& open, int panel);
    void SendInstallEvents();
    void OpenAdviceUrl();
    void ApplyDownloadProgress();
    void ApplyDownloadFailed();
    bool licenseLinkOpen_ = false;
    bool installSettingOpen_ = false;
    // The install thread's latest progress; one closure at a time shows it on the UI thread.
    std::mutex progressMutex_;
    float progressPercent_ = 0.0f;
    int progressValue_ = 0;
    bool progressQueued_ = false;

    friend class InstallRunTestAccess;  // the test tree only: runs InstallThreadFunc on its own thread
    // The install run: started by StartInstall; the window cuts its link and joins it before it
    // goes (UI thread).
    void EndInstallRun();
    std::shared_ptr<InstallRunLink> installRunLink_;
    std::thread installThread_;
};
