// The choice of the download URL among the descriptor's candidates (by CDN or by a speed test), the
// fallback link of the download page, the CDN request counter, and the URL state the UI thread reads.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/RunLog.h"
#include "app/TextFormat.h"

#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "app/RunningDownload.h"
#include "app/SafeNames.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "src/CDownloader.h"
#include "src/CEventReporter.h"
#include "src/CLibcurlTool.h"
#include "src/FuntionImpl.h"
#include "uikit/Label.h"
#include "uikit/MessageQueue.h"
#include "uikit/Progress.h"

namespace {

constexpr int FirstServerUrlMode = 1;
constexpr int FirstCdnUrlMode = 2;

constexpr int SpeedTestWorkers = 3;
constexpr int SpeedTestSteps = 4;
constexpr unsigned long SpeedTestStepMs = 1000;
// The speed test fills the bar's first tenth; the download goes on from there.
constexpr double SpeedTestBarShare = 10.0;
constexpr const wchar_t* SpeedTestFileName = L"temp";
constexpr const wchar_t* TaskFileSuffix = L".xml";

constexpr const wchar_t* RequestCounterName = L"RequestTooMuchTimes";
constexpr long long TooManyRequests = 4;

constexpr int UrlUsedRecord = 11524;

constexpr const char* PageLinkMarker = "data-dl-url='";
constexpr std::int64_t PageBytesLooked = 200000;

std::string Narrow(const std::wstring& text)
{
    return FuntionImpl::WideToAnsi(text.c_str());
}

// The leading decimal number of a stored count, as atoi reads it; 0 without one.
long long StoredCount(const std::wstring& text)
{
    const std::string narrow = Narrow(text);
    const long long n = std::strtoll(narrow.c_str(), nullptr, 10);
    return std::clamp<long long>(n, INT_MIN, INT_MAX);
}

// The speed test's download and its task file go when the test ends, however it ends. Declared
// before the downloader, so they are removed after it has stopped and closed them.
class SpeedTestFiles {
public:
    explicit SpeedTestFiles(std::wstring path) : path_(std::move(path)) { Remove(); }
    ~SpeedTestFiles() { Remove(); }
    SpeedTestFiles(const SpeedTestFiles&) = delete;
    SpeedTestFiles& operator=(const SpeedTestFiles&) = delete;

private:
    void Remove()
    {
        platform::fileSystem().deleteFile(path_);
        platform::fileSystem().deleteFile(path_ + TaskFileSuffix);
    }
    std::wstring path_;
};

// Stop, then wait for the scheduler thread: the engine's stop ends every worker's transfer, so the
// wait is bounded.
void Finish(CDownloader& downloader)
{
    downloader.stopDownload();
    downloader.waitScheduler();
}

}  // namespace

std::wstring InstallUIMainWnd::checkRemotePath(std::vector<std::wstring> candidates, int mode)
{
    const bool tooMany = IsRequestTooMuch();
    LOG(INFO) << " isForbidCDN: " << (tooMany ? 1 : 0);

    int best = -1;
    std::int64_t bestBytes = 0;
    const int count = static_cast<int>(candidates.size());
    for (int index = 0; index < count; ++index) {
        const std::wstring& url = candidates[index];
        const bool cdn = FuntionImpl::IsCdnUrlW(url);
        if (mode == FirstServerUrlMode || mode == FirstCdnUrlMode) {
            if (cdn != (mode == FirstCdnUrlMode)) continue;
            LOG(INFO) << " UrlUsed: " << Narrow(url);
            return url;
        }
        std::int64_t bytes = 0;
        if (!TestDownloadSpeed(url, cdn && tooMany, index, count, bytes)) return L"";
        if (bytes > bestBytes) {
            best = index;
            bestBytes = bytes;
        }
    }

    if (best == -1) {
        LOG(INFO) << " checkRemotePath fail: " << -1;
        return L"";
    }
    const std::string label = std::to_string(best + 1);
    CEventReporter::getInstance()->sendEventEx(UrlUsedRecord, "UrlUsed", false, 0, label.c_str(), label.c_str(),
                                               "DownloaderInfo");
    LOG(INFO) << " UrlUsed: " << Narrow(candidates[best]);
    return candidates[best];
}

bool InstallUIMainWnd::TestDownloadSpeed(const std::wstring& url, bool skipCdn, int index, int count,
                                         std::int64_t& bytes)
{
    bytes = 0;
    std::wstring folder;
    if (!GetDownloadDir(folder)) return false;
    if (skipCdn) return true;

    const std::wstring testPath = folder + SpeedTestFileName;
    const SpeedTestFiles files(testPath);
    const bool cdn = FuntionImpl::IsCdnUrlW(url);
    auto downloader = std::make_unique<CDownloader>(Narrow(url).c_str(), Narrow(testPath).c_str(),
                                                    Narrow(testPath + TaskFileSuffix).c_str(), SpeedTestWorkers);
    if (downloader->downloadInit(cdn, cdn ? "TestSpeedCdn" : "TestSpeedService") != 1) {
        Finish(*downloader);
        return true;
    }

    downloader->startDownload();
    for (int step = 1; step <= SpeedTestSteps; ++step) {
        platform::clock().sleep(SpeedTestStepMs);
        const double share = static_cast<double>(step) / SpeedTestSteps * SpeedTestBarShare;
        ShowSpeedTestProgress(static_cast<float>((share + index * SpeedTestBarShare) / count));
    }
    bytes = downloader->info().downloadedBytes;
    LOG(INFO) << " UrlDownloaded " << index << " " << bytes;

    Finish(*downloader);
    downloader.reset();
    ShowSpeedTestProgress(static_cast<float>((index + 1) * SpeedTestBarShare / count));
    return true;
}

void InstallUIMainWnd::ShowSpeedTestProgress(float percent)
{
    const uikit::WindowHandle handle = GetHWND();
    if (handle == uikit::NoWindow) return;
    uikit::MessageQueue::Get().InvokeAsync([this, handle, percent] {
        // The window may have gone while the closure waited in the queue.
        if (uikit::CWindowWnd::FromHandle(handle) != this) return;
        if (install_label != nullptr) install_label->SetText(FormatFloat(installLabelFormat, percent));
        if (install_progress != nullptr) install_progress->SetValue(static_cast<int>(percent));
    });
}

std::wstring InstallUIMainWnd::GetCnetDownloadUrl(std::wstring& link)
{
    link.clear();
    if (descriptor == nullptr || descriptor->Cnet_download_url.empty()) return link;

    // Both requests give up as soon as the setup is ending.
    CLibcurlTool pageTool;
    pageTool.setStop([] { return RunningDownload::SetupEnding(); });
    std::string page;
    pageTool.getContent(Narrow(descriptor->Cnet_download_url).c_str(), 0, PageBytesLooked, page);
    const size_t marker = page.find(PageLinkMarker);
    if (marker == std::string::npos) return link;
    const size_t start = marker + std::strlen(PageLinkMarker);
    const size_t end = page.find('\'', start);
    const std::string candidate = page.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Any http(s) link: the installer it names is checked by its signature whatever its scheme.
    if (!IsHttpUrl(candidate)) return link;

    CLibcurlTool headerTool;
    headerTool.setStop([] { return RunningDownload::SetupEnding(); });
    std::string headers;
    if (headerTool.getHeader(candidate.c_str(), headers) != CURLE_OK) return link;
    link = FuntionImpl::MultiByteToWide(candidate.c_str(), 0);
    return link;
}

bool InstallUIMainWnd::IsRequestTooMuch()
{
    std::wstring value;
    if (!ReadUninstallValue(RequestCounterName, value)) return false;
    return StoredCount(value) >= TooManyRequests;
}

bool InstallUIMainWnd::IncreaseRequestTooMuchTimes()
{
    std::wstring value;
    long long count = 1;
    if (ReadUninstallValue(RequestCounterName, value)) {
        const long long stored = StoredCount(value);
        if (stored >= 1 && stored < INT_MAX) count = stored + 1;
        if (stored == INT_MAX) count = stored;
    }
    return WriteUninstallValue(RequestCounterName, std::to_wstring(count));
}

void InstallUIMainWnd::SetDownloadUrl(const std::wstring& url)
{
    std::lock_guard<std::mutex> lock(downloadUrlMutex_);
    currentDownloadUrl = url;
}

std::wstring InstallUIMainWnd::GetDownloadUrl()
{
    std::lock_guard<std::mutex> lock(downloadUrlMutex_);
    return currentDownloadUrl;
}

std::vector<std::wstring> InstallUIMainWnd::GetDownloadUrls()
{
    std::lock_guard<std::mutex> lock(downloadUrlMutex_);
    return descriptor != nullptr ? descriptor->downloadUrls : std::vector<std::wstring>{};
}

void InstallUIMainWnd::AppendDownloadUrl(const std::wstring& url)
{
    std::lock_guard<std::mutex> lock(downloadUrlMutex_);
    if (descriptor != nullptr) descriptor->downloadUrls.push_back(url);
}

void InstallUIMainWnd::DeleteDownloadedFiles()
{
    std::wstring folder;
    const bool hasFolder = GetDownloadDir(folder);
    const std::wstring name = GetLocalFileName();
    // Without either part the path would name a file relative to the working folder.
    if (!hasFolder || folder.empty() || name.empty()) return;
    platform::fileSystem().deleteFile(folder + name);
    platform::fileSystem().deleteFile(folder + name + TaskFileSuffix);
}
