// What the install thread shows: the download's progress and the download-failed page. It calls
// these on its own thread; the controls change on the UI thread, in the order of the calls.
#include <cmath>

#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "app/TextFormat.h"
#include "src/BrandProfile.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Button.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/Label.h"
#include "uikit/MessageQueue.h"
#include "uikit/Progress.h"
#include "uikit/Text.h"

namespace {

// The speed test of downloader type 3 owns the bar's first tenth; its download fills the next 80.
constexpr int SpeedTestType = 3;
constexpr float SpeedTestShare = 10.0f;
constexpr float SpeedTestDownloadShare = 80.0f;
constexpr float DownloadShare = 90.0f;

// Runs `apply` on the UI thread for the window behind `handle`, if it still exists then.
template <typename Apply>
void OnUiThread(uikit::WindowHandle handle, Apply apply)
{
    uikit::MessageQueue::Get().InvokeAsync([handle, apply]() {
        if (auto* window = dynamic_cast<InstallUIMainWnd*>(uikit::MessageQueue::Get().FindWindow(handle)))
            apply(*window);
    });
}

}  // namespace

void InstallUIMainWnd::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, int)
{
    const int type = descriptor != nullptr ? descriptor->Downloader_type : 0;
    const float quotient = static_cast<float>(downloaded) / static_cast<float>(total);
    float percent =
        type == SpeedTestType ? quotient * SpeedTestDownloadShare + SpeedTestShare : quotient * DownloadShare;
    int value = std::isfinite(percent) ? static_cast<int>(percent) : 0;
    if (value < 0 || !std::isfinite(quotient)) {
        percent = 0.0f;
        value = 0;
    }
    {
        std::lock_guard<std::mutex> lock(progressMutex_);
        progressPercent_ = percent;
        progressValue_ = value;
        // A closure already queued will show this value: a fast download posts one at a time.
        if (progressQueued_) return;
        progressQueued_ = true;
    }
    OnUiThread(GetHWND(), [](InstallUIMainWnd& window) { window.ApplyDownloadProgress(); });
}

void InstallUIMainWnd::ApplyDownloadProgress()
{
    float percent = 0.0f;
    int value = 0;
    {
        std::lock_guard<std::mutex> lock(progressMutex_);
        percent = progressPercent_;
        value = progressValue_;
        progressQueued_ = false;
    }
    if (install_label != nullptr) install_label->SetText(FormatFloat(installLabelFormat, percent));
    if (install_progress != nullptr) install_progress->SetValue(value);
}

void InstallUIMainWnd::ShowDownloadFailed()
{
    OnUiThread(GetHWND(), [](InstallUIMainWnd& window) { window.ApplyDownloadFailed(); });
}

void InstallUIMainWnd::ApplyDownloadFailed()
{
    CEventReporter::getInstance()->sendEvent("Download", "8.DownFail", retried ? "Retry" : "First", false);
    if (text_fail_retry != nullptr) text_fail_retry->SetVisible(true);
    if (text_fail_advice != nullptr) text_fail_advice->SetVisible(true);
    if (img_warning != nullptr) img_warning->SetVisible(true);
    if (start_app != nullptr) {
        start_app->SetEnabled(true);
        std::wstring retryText;
        FuntionImpl::GetLanguageText(retryText, L"install_page", L"retry_btn", languageIndex);
        start_app->SetText(retryText);
        // Only the first brand's end row ever hides it.
        if (CurrentBrand().endRowByNeedStartFlag) start_app->SetVisible(true);
    }
    if (text_startshortcut != nullptr) text_startshortcut->SetVisible(false);
}
