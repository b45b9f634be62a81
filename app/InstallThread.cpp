// One installation run on the install thread, read top to bottom: URL choice, resume marker,
// download attempts (and the alternative URL after the CDN cap), verification, installer run,
// finish. Each ending logs, reports and leaves the window on its end page.
//
// The window belongs to the UI thread: what the run needs from it is copied there once, and every
// change of a control is posted there through the run's link. Message boxes run on the UI thread
// while this thread waits. The window joins this thread before it goes, and cuts the link first:
// a run that finds the link cut leaves at once.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "app/CConfigure.h"
#include "app/InstallRunLink.h"
#include "app/InstallRunText.h"
#include "app/TextFormat.h"
#include "app/InstallUIMainWnd.h"
#include "app/RunningDownload.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "src/BrandProfile.h"
#include "src/CEventReporter.h"
#include "src/CLibcurlTool.h"
#include "src/DownLoadImpl.h"
#include "src/FuntionImpl.h"
#include "uikit/Button.h"
#include "uikit/MessageQueue.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"
#include "uikit/Text.h"
#include "weblog/ServiceEndpoints.h"

namespace {

constexpr int Failed = -1;
constexpr int PackageKept = 1;
constexpr int FirstServerUrl = 1;  // the URL choice's mode: the first candidate off a CDN
constexpr int SettingsPage = 0;
constexpr unsigned long InstallerPollMs = 1000;
constexpr int InstallerPollLimit = 240;
constexpr float InstallerProgressBase = 90.0f;
constexpr float InstallerProgressSlowdown = 9.0f;
constexpr double Complete = 100.0;
constexpr int CompleteValue = 100;
constexpr int StartButtonShown = 1;
constexpr int ShortcutHintShown = 0;
constexpr std::size_t MarkerLineChars = 259;
constexpr const wchar_t* MarkerSuffix = L".db";
constexpr const wchar_t* TaskFileSuffix = L".xml";

// The retried success line carries a full-width comma, in the code page its log was read in.
constexpr const char* RetriedSuccessLine = "Success\xA3\xACThe Retry Frequency is: ";

// What the run reads from the window, copied on the UI thread before anything else.
struct RunInputs {
    int languageIndex = 0;
    bool retried = false;
    int needStartFlag = 0;
    int downloaderId = 0;
    std::wstring installLabelFormat;
    std::wstring downloadFolder;
    int loadSource = 0;
    int downloaderType = 0;
    std::wstring softwareVersion;
    std::wstring md5;
    std::wstring md5Extra;
    std::wstring extraDownloadUrl;
};

std::string Narrow(const std::wstring& text)
{
    return FuntionImpl::WideToAnsi(text.c_str());
}

void DeleteIfPresent(const std::wstring& path)
{
    platform::FileSystem& files = platform::fileSystem();
    if (files.exists(path)) files.deleteFile(path);
}

class InstallRun {
public:
    InstallRun(InstallUIMainWnd& window, std::shared_ptr<InstallRunLink> link)
        : window_(window),
          link_(std::move(link)),
          reporter_(*CEventReporter::getInstance())
    {}

    ~InstallRun()
    {
        IDownloadProgressSink* mine = &window_;
        InstallMainWndPtr.compare_exchange_strong(mine, nullptr);
    }

    int Run()
    {
        t0_ = Now();
        reporter_.sendEventEx(11529, "BeginDownload001", false, 0, "", "", "DownloaderInfo");
        if (!ReadInputs()) return Failed;
        if (!window_.GetDownloadDir(downloadDir_)) return EndNoDownloadFolder();
        ChooseDownloadUrl();
        if (Leaving()) return Failed;
        ResolvePaths();
        CheckResumeMarker();
        int result = DownloadWithRetries();
        if (Leaving()) return Failed;
        if (result == DownloadCdnRequestCap) result = DownloadFromAlternativeUrl();
        if (Leaving()) return Failed;
        ReportDownloadTime();
        if (result != DownloadComplete) return EndDownloadFailed(result);
        if (!isInstaller_) return EndPackageKept();
        if (!VerifyInstaller()) return EndSignatureFailed();
        return RunInstaller();
    }

private:
    // --- the window ---

    // The setup is ending, or the window has gone: nothing more is started.
    bool Leaving() const { return RunningDownload::SetupEnding() || link_->IsCut(); }

    void OnUi(std::function<void(InstallUIMainWnd&)> change) { link_->Post(std::move(change)); }

    bool ReadInputs()
    {
        const std::optional<RunInputs> read = link_->Ask<RunInputs>([](InstallUIMainWnd& w) {
            RunInputs in;
            in.languageIndex = w.languageIndex;
            in.retried = w.retried;
            in.needStartFlag = w.needStartFlag;
            in.downloaderId = w.downloaderId;
            in.installLabelFormat = w.installLabelFormat;
            in.downloadFolder = w.downloadFolder;
            if (w.descriptor != nullptr) {
                in.loadSource = w.descriptor->loadSource;
                in.downloaderType = w.descriptor->Downloader_type;
                in.softwareVersion = w.descriptor->Software_version;
                in.md5 = w.descriptor->Md5;
                in.md5Extra = w.descriptor->Md5_extra;
                in.extraDownloadUrl = w.descriptor->Extra_download_url;
            }
            return in;
        });
        if (read) in_ = *read;
        return read.has_value();
    }

    // The box on the UI thread, this thread waiting for the answer; 0 when the window has gone.
    int ShowMessageBox(int kind)
    {
        return link_->Ask<int>([kind](InstallUIMainWnd& w) { return w.ShowMessageBox(kind); }).value_or(0);
    }

    void ShowProgress(double percent, int value)
    {
        const std::wstring label = FormatFloat(in_.installLabelFormat, percent);
        OnUi([label, value](InstallUIMainWnd& w) {
            if (w.install_label != nullptr) w.install_label->SetText(label);
            if (w.install_progress != nullptr) w.install_progress->SetValue(value);
        });
    }

    // Every ending that shows an end page leaves through here.
    void ShowEndPage()
    {
        OnUi([](InstallUIMainWnd& w) {
            w.StopSlideTimer();
            if (w.main_tablayout != nullptr) w.main_tablayout->SelectItem(SettingsPage);
            w.closeMode = 1;
            uikit::MessageQueue::Get().PostMessage(w.GetHWND(), WM_RESTORE_MAIN_WINDOW);
        });
    }

    void ShowFailedPanel()
    {
        OnUi([](InstallUIMainWnd& w) { w.ShowDownloadFailed(); });
    }

    void SetAnimationTimer(bool on)
    {
        OnUi([on](InstallUIMainWnd& w) { w.SetAnimationTimer(on); });
    }

    const char* FirstOrRetry() const { return in_.retried ? "Retry" : "First"; }

    static std::uint32_t Now() { return static_cast<std::uint32_t>(platform::clock().tickCount()); }

    // --- URL choice and paths ---

    void ChooseDownloadUrl()
    {
        std::wstring link;
        window_.GetCnetDownloadUrl(link);
        if (!link.empty()) window_.AppendDownloadUrl(link);
        const int mode = brand_.urlChoiceByDownloaderType ? in_.downloaderType : FirstServerUrl;
        downloadUrl_ = window_.checkRemotePath(window_.GetDownloadUrls(), mode);
        SetDownloadUrl(downloadUrl_);
        t1_ = Now();
        LOG(INFO) << " Speed-Test Totally Take " << (t1_ - t0_) << " ms";
        window_.GetIEProxyConfig();
    }

    void SetDownloadUrl(const std::wstring& url)
    {
        link_->Wait([url](InstallUIMainWnd& w) { w.SetDownloadUrl(url); });
    }

    void ResolvePaths()
    {
        isInstaller_ = FuntionImpl::EndsWithExe(in_.extraDownloadUrl);
        const std::wstring name = window_.GetLocalFileName();
        localPath_ = isInstaller_ ? downloadDir_ + name : in_.downloadFolder + L"\\" + name;
    }

    // A partial download meant for another version, or turned into another file, starts over. A
    // brand that keeps only vouched downloads also starts over without a marker, and drops a task
    // file whose download has gone.
    void CheckResumeMarker()
    {
        ReadResumeMarker();
        if (!brand_.keepsOnlyVouchedDownloads) return;
        const std::wstring taskFile = localPath_ + TaskFileSuffix;
        if (!platform::fileSystem().exists(localPath_)) DeleteIfPresent(taskFile);
    }

    void ReadResumeMarker()
    {
        const std::wstring markerPath = localPath_ + MarkerSuffix;
        std::string line;
        {
            platform::UniqueFile marker(platform::fileSystem().openFile(markerPath, "r"));
            if (!marker) {
                if (brand_.keepsOnlyVouchedDownloads) DeleteDownloadAndTaskFile();
                return;
            }
            int c = 0;
            while (line.size() < MarkerLineChars && (c = std::fgetc(marker.get())) != EOF) {
                line.push_back(static_cast<char>(c));
                if (c == '\n') break;
            }
        }
        const std::wstring text = FuntionImpl::MultiByteToWide(line.c_str(), 0);
        if (IsStalePartialDownload(text, in_.softwareVersion, in_.md5, in_.md5Extra)) DeleteDownloadAndTaskFile();
        platform::fileSystem().deleteFile(markerPath);
    }

    void DeleteDownloadAndTaskFile()
    {
        DeleteIfPresent(localPath_);
        DeleteIfPresent(localPath_ + TaskFileSuffix);
    }

    // --- downloads ---

    int Download(const std::wstring& url)
    {
        if (Leaving()) return DownloadIncomplete;
        RunningDownload running(driver_);
        link_->SetDownload(&driver_);
        const int result = driver_.SuperDownloadFile(url.c_str(), localPath_.c_str(), in_.md5.c_str());
        link_->SetDownload(nullptr);
        return result;
    }

    int DownloadWithRetries()
    {
        SetAnimationTimer(true);
        InstallMainWndPtr = &window_;
        if (brand_.clearsDownloadOfEmbeddedDescriptor && in_.loadSource == CConfigure::File) {
            LOG(INFO) << " Configure Load From File, clearAppData Before Download! ";
            window_.DeleteDownloadedFiles();
        }
        cdn_ = FuntionImpl::IsCdnUrlW(downloadUrl_);
        reporter_.sendEvent("Download", "3.Downloading...", FirstOrRetry(), false);
        const int attempts = brand_.downloadAttempts;
        int result = DownloadIncomplete;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            result = Download(downloadUrl_);
            if (result == DownloadComplete) {
                if (attempt > 1) {
                    LOG(INFO) << RetriedSuccessLine << attempt - 1;
                    reporter_.sendEvent("Download", "4.DownFinsh", "AutoRetry", false);
                }
                break;
            }
            if (attempt == attempts) {
                if (attempts > 1) LOG(INFO) << " The Retry Frequency is: " << attempts - 1;
                break;
            }
            if (Leaving()) break;
            LOG(INFO) << " The Retry Frequency is: " << attempt - 1;
            reporter_.sendEvent("Download", "3.Downloading...", "AutoRetry", false);
        }
        return result;
    }

    // The CDN cap is the CDN's refusal, not the file's: another candidate gets one try.
    int DownloadFromAlternativeUrl()
    {
        std::wstring other;
        for (const std::wstring& url : window_.GetDownloadUrls()) {
            if (url != downloadUrl_) {
                other = url;
                break;
            }
        }
        if (other.empty()) return DownloadCdnRequestCap;
        DeleteIfPresent(localPath_ + TaskFileSuffix);
        LOG(INFO) << " Use New Url: " << Narrow(other);
        cdn_ = FuntionImpl::IsCdnUrlW(other);
        reporter_.sendEvent("Download", "3.Downloading...", FirstOrRetry(), false);
        SetDownloadUrl(other);
        downloadUrl_ = other;
        return Download(other);
    }

    void ReportDownloadTime()
    {
        t2_ = Now();
        const std::string text = DownloadTimeText((t2_ - t1_) / 1000);
        LOG(INFO) << " Download Totally Takes about " << text << " And Send To Server";
        reporter_.sendEvent("DownloadTime", cdn_ ? "CDN" : "Server", text.c_str(), false);
    }

    int EndDownloadFailed(int result)
    {
        const std::string errorLabel = "error" + std::to_string(result);
        reporter_.sendEvent("Other", "DownErrorCode", errorLabel.c_str(), false);
        const std::string label = std::to_string(result);
        reporter_.sendEventEx(11524, "DownloaderFailed", false, 0, label.c_str(), label.c_str(), "DownloaderInfo00");
        int box = UrlFail;
        if (result == DownloadNetworkDown) box = InternetFail;
        if (result == DownloadStalled || result == DownloadCdnRequestCap) box = InternetTimeout;
        if (result == DownloadWriteFailed) box = NoEnoughSpace;
        if (result == DownloadCdnRequestCap) window_.IncreaseRequestTooMuchTimes();
        ShowMessageBox(box);
        ShowFailedPanel();
        ShowEndPage();
        SetAnimationTimer(false);
        return Failed;
    }

    // The folder under TEMP could not be made, or cannot take the download: nothing can be fetched.
    // The box of a folder that cannot be made is the nearest there is; Try again may find the folder
    // writable.
    int EndNoDownloadFolder()
    {
        reporter_.sendEventEx(11524, "DownloaderFailed", false, 0, "Unknown", "Unknown", "DownloaderInfo00");
        ShowMessageBox(PathError);
        ShowFailedPanel();
        ShowEndPage();
        return Failed;
    }

    int EndPackageKept()
    {
        ShowProgress(Complete, CompleteValue);
        window_.SetProductLanguage();
        ShowEndPage();
        LOG(INFO) << "APP DownloaderSucceed";
        return PackageKept;
    }

    // --- verification ---

    // True when the signature holds; a failed MD5 alone is only reported.
    bool VerifyInstaller()
    {
        if (brand_.endRowByNeedStartFlag) PrepareShortcutHint();
        const bool md5Ok = in_.loadSource == CConfigure::File ||
                           driver_.checkMD5(localPath_, in_.md5, in_.md5Extra, in_.softwareVersion) != 0;
        const bool signatureOk = FuntionImpl::VerifyEmbeddedSignature(localPath_.c_str());
        if (!md5Ok || !signatureOk) SendExceptionReport(md5Ok, signatureOk);
        return signatureOk;
    }

    void PrepareShortcutHint()
    {
        std::wstring hint;
        FuntionImpl::GetLanguageText(hint, L"message_page", L"ClickShortcutToLaunchText", in_.languageIndex);
        const std::wstring shortcutText = L"{f 18}" + hint + L"{/f}";
        OnUi([shortcutText](InstallUIMainWnd& w) {
            if (w.text_startshortcut != nullptr) w.text_startshortcut->SetText(shortcutText);
        });
    }

    void SendExceptionReport(bool md5Ok, bool signatureOk)
    {
        const std::string body = ExceptionReportBody(md5Ok, signatureOk, in_.downloaderId, in_.loadSource);
        std::string answer;
        const int code =
            CLibcurlTool().httpPost(ServiceEndpoints::ForNewObjects().exceptionReportUrl, body, &answer, nullptr);
        LOG(INFO) << " Send error report: " << body << ", response is " << answer << ", return " << code;
    }

    // Nothing of a refused installer may stay behind to be run later.
    void DeleteDownloadedInstaller()
    {
        platform::fileSystem().deleteFile(localPath_);
        platform::fileSystem().deleteFile(localPath_ + TaskFileSuffix);
    }

    int EndSignatureFailed()
    {
        reporter_.sendEventEx(11524, "DownloaderFailed", false, 0, "-5", "-5", "DownloaderInfo00");
        ShowMessageBox(MD5Fail);
        DeleteDownloadedInstaller();
        ShowFailedPanel();
        ShowEndPage();
        return Failed;
    }

    // --- the installer ---

    int RunInstaller()
    {
        SetAnimationTimer(false);
        reporter_.sendEventEx(11525, "DownloadSuccess001", false, 0, "", "", "DownloaderInfo00");
        reporter_.sendEventEx(11526, "BeginInstall001", false, 0, "", "", "DownloaderInfo");
        reporter_.sendEvent("Download", "4.DownFinsh", FirstOrRetry(), false);

        const std::optional<std::wstring> commandLine =
            link_->Ask<std::wstring>([](InstallUIMainWnd& w) { return w.GetInstallerCommandLine(); });
        if (!commandLine) return Failed;
        LOG(INFO) << " [Download File Path]: " << Narrow(localPath_);
        LOG(INFO) << " [Start Install CmdLine]: " << Narrow(*commandLine);
        reporter_.sendEvent("Download", "5.ProgramInstall", FirstOrRetry(), false);

        platform::StartRequest request;
        request.applicationName = localPath_;
        request.commandLine = *commandLine;
        request.inheritHandles = false;
        request.creationFlags = platform::CreateDefaultErrorMode;
        std::unique_ptr<platform::ProcessHandle> installer;
        const platform::Win32Error error = platform::processes().start(request, &installer);
        if (error != platform::err::Success || !installer) {
            LOG(INFO) << " Cmd start failed, error: " << error;
            return EndInstallFailed();
        }
        return WaitForInstaller(*installer);
    }

    int WaitForInstaller(platform::ProcessHandle& installer)
    {
        int polls = 0;
        float figure = 0.0f;
        for (;;) {
            const platform::WaitResult waited = installer.wait(InstallerPollMs);
            if (waited == platform::WaitResult::Exited) break;
            if (Leaving()) return Failed;  // the installer goes on by itself
            if (polls > InstallerPollLimit || waited == platform::WaitResult::Failed) {
                LOG(INFO) << " Cmd nWaitSeconds timed out: " << polls;
                return EndInstallFailed();
            }
            figure = figure >= InstallerProgressSlowdown ? figure + (10.0f - figure) / 10.0f : figure + 1.0f;
            const int value = static_cast<int>(InstallerProgressBase + figure);
            ShowProgress(static_cast<double>(value), value);
            platform::clock().sleep(InstallerPollMs);
            ++polls;
        }
        unsigned long exitCode = 0;
        const bool known = installer.exitCode(&exitCode);
        LOG(INFO) << " Cmd Finished, nWaitSeconds: " << polls;
        LOG(INFO) << " Cmd exit code: " << exitCode;
        // An installer that says it failed (Inno Setup's codes 1 to 8) installed nothing to start.
        if (known && exitCode != 0) return EndInstallFailed();
        return Finish();
    }

    // The installer did not start, did not end in time or ended with a failure; one that still
    // runs is left as it is.
    int EndInstallFailed()
    {
        reporter_.sendEventEx(11528, "InstallFailed", false, 0, "", "", "DownloaderInfo");
        SetAnimationTimer(false);
        ShowFailedPanel();
        ShowMessageBox(InstallRunTimeOut);
        DeleteDownloadedInstaller();
        ShowEndPage();
        return Failed;
    }

    int Finish()
    {
        ShowProgress(Complete, CompleteValue);
        reporter_.sendEventEx(11527, "InstallFinish001", false, 0, "", "", "DownloaderInfo00");
        reporter_.sendEvent("Download", "6.ProgramFinsh", FirstOrRetry(), false);
        OpenProductPage();
        window_.SetProductLanguage();
        ShowEndPage();
        if (brand_.endRowByNeedStartFlag) ShowStartButtonOrHint();
        const std::string minutes = InstallMinutesText(Now() - t2_);
        LOG(INFO) << " Install Totally Take " << minutes << " minutes And Send To Server";
        reporter_.sendEventEx(11506, "InstalllProgramTime", false, 0, "", minutes.c_str(), "DownloaderInfo00");
        return DownloadComplete;
    }

    // The start button or the shortcut hint, by NeedStart_flag; a brand without the hint leaves the
    // start button as it is, so it shows on every end page.
    void ShowStartButtonOrHint()
    {
        const int flag = in_.needStartFlag;
        OnUi([flag](InstallUIMainWnd& w) {
            if (w.start_app != nullptr) w.start_app->SetVisible(flag == StartButtonShown);
            if (w.text_startshortcut != nullptr) w.text_startshortcut->SetVisible(flag == ShortcutHintShown);
        });
    }

    void OpenProductPage()
    {
        const wchar_t* label = ProductPageLabel(in_.languageIndex);
        if (label == nullptr) return;
        const std::wstring url = link_
                                     ->Ask<std::wstring>([label](InstallUIMainWnd& w) {
                                         uikit::Control* control = w.GetPaintManager().FindControl(label);
                                         return control != nullptr ? control->GetText() : std::wstring();
                                     })
                                     .value_or(L"");
        if (url.empty()) return;
        LOG(INFO) << " Open Url: " << Narrow(url);
        if (IsWebUrl(url)) platform::processes().shellOpen(url, L"");
    }

    // Its accessors that other threads may use; it joins this thread before it goes.
    InstallUIMainWnd& window_;
    const std::shared_ptr<InstallRunLink> link_;
    CEventReporter& reporter_;
    const BrandProfile& brand_ = CurrentBrand();
    CDownLoadImpl driver_;
    RunInputs in_;
    std::wstring downloadDir_;
    std::wstring downloadUrl_;
    std::wstring localPath_;
    bool isInstaller_ = false;
    bool cdn_ = false;
    std::uint32_t t0_ = 0, t1_ = 0, t2_ = 0;
};

}  // namespace

unsigned int InstallUIMainWnd::InstallThreadFunc(void* window)
{
    auto* self = static_cast<InstallUIMainWnd*>(window);
    const std::shared_ptr<InstallRunLink> link = self->installRunLink_;
    unsigned int result = 0;
    {
        InstallRun run(*self, link);
        result = static_cast<unsigned int>(run.Run());
    }
    // A finished run is joined at once, not only when its window goes: the process may end first.
    link->Post([](InstallUIMainWnd& w) { w.EndInstallRun(); });
    return result;
}
