#include "src/DownLoadImpl.h"

#include <cmath>
#include <cstdio>

#include <easylogging++.h>

#include "src/CDownloader.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "src/IDownloadProgressSink.h"
#include "platform/clock.h"
#include "platform/network.h"

namespace {

constexpr int DriverThreadCount = 10;
constexpr int64_t NoSpeedEventMs = 3000;
constexpr int64_t StallLimitMs = 30000;
constexpr int CdnRequestsPerTask = 3;
// The watch wakes at each progress update of the scheduler, and at least this often.
constexpr unsigned WatchPassMs = 50;
constexpr unsigned FirstPassWaitMs = 2000;

// Every failure ends in an orderly stop: the task file then holds the progress for a later call.
int stopWith(CDownloader& downloader, DownloadResult result)
{
    downloader.stopDownload();
    downloader.waitScheduler();
    return result;
}

void publishProgress(int64_t downloaded, int64_t total)
{
    if (IDownloadProgressSink* window = InstallMainWndPtr.load()) window->UpdateDownloadProgress(downloaded, total, 0);
}

std::string formatRate(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The lowest and highest rate of the steps between two observed increases of the byte count.
struct StepRates {
    double lowest = 102400.0;
    double highest = 0.0;

    void add(int64_t bytes, int64_t milliseconds)
    {
        const double rate = static_cast<double>(bytes) / 1024 / 1024 / (static_cast<double>(milliseconds) / 1000);
        if (rate > highest) highest = rate;
        if (rate < lowest) lowest = rate;
    }
};

void reportSpeed(const DownloadInfo& info, bool cdn, const StepRates& rates)
{
    const double average = std::floor(static_cast<double>(info.averageSpeed()) / 1048576.0 * 100.0) / 100.0;
    const std::string text = formatRate("%.1fMB/s", average);
    LOG(INFO) << " Average speed: " << text;
    CEventReporter* reporter = CEventReporter::getInstance();
    reporter->sendEvent("DownloadSpeed", cdn ? "CDN" : "Server", text.c_str(), false);
    const std::string total = std::to_string(info.totalRequests);
    reporter->sendEventEx(11525, "TotalRequestTimes", false, 0, total.c_str(), total.c_str(), "DownloaderInfo");
    const std::string lowest = formatRate("%.1f MB/s", rates.lowest);
    const std::string highest = formatRate("%.1f MB/s", rates.highest);
    reporter->sendEventEx(0, "DownloadRateMin", false, 0, "", lowest.c_str(), "DownloaderInfo00");
    reporter->sendEventEx(0, "DownloadRateMax", false, 0, "", highest.c_str(), "DownloaderInfo00");
    LOG(INFO) << " Download speed range " << lowest << " - " << highest;
}

// What the driver keeps while it watches one download: the last observed step of progress, the
// step rates, and whether the no-speed event went out.
class DownloadWatch {
public:
    // Takes the start tick: the first step (on a resume, every byte already on disk) has a rate.
    DownloadWatch(CDownloader& downloader, bool cdn)
        : downloader_(downloader),
          cdn_(cdn),
          previousTick_(platform::clock().tickCount())
    {}

    bool networkGone() const { return !platform::network().isAlive(); }

    // Records a step of progress; true once nothing has arrived for the stall limit.
    bool stalled(const DownloadInfo& info)
    {
        const int64_t b = info.downloadedBytes;
        // Signed: the record's tick may still be the one from before the start.
        const int64_t sinceStep = static_cast<int64_t>(info.tick) - static_cast<int64_t>(previousTick_);
        if (b > previousBytes_) {
            if (sinceStep > 0) rates_.add(b - previousBytes_, sinceStep);
            previousBytes_ = b;
            previousTick_ = info.tick;
            return false;
        }
        if (b < previousBytes_) {
            // The download started again from zero (the file changed on the server).
            previousBytes_ = b;
            previousTick_ = info.tick;
            return false;
        }
        if (sinceStep >= NoSpeedEventMs && !noSpeedSent_) {
            CEventReporter::getInstance()->sendEventEx(0, "NoDownloadSpeed", false, 0, "", "", "DownloaderInfo00");
            noSpeedSent_ = true;
        }
        return sinceStep >= StallLimitMs;
    }

    bool overCdnCap(const DownloadInfo& info) const
    {
        if (!cdn_ || info.totalRequests <= CdnRequestsPerTask * downloader_.taskCount()) return false;
        LOG(INFO) << " ---cdn fail:" << info.totalRequests << " > 3 * " << downloader_.taskCount();
        return true;
    }

    // The scheduler found every task done, or ended on a write to the file that failed: the file is
    // complete, or it fell short.
    int finish()
    {
        downloader_.waitScheduler();
        downloader_.updateInfo();
        if (downloader_.writeError() != platform::err::Success) return DownloadWriteFailed;
        const int64_t length = downloader_.contentLength();
        if (downloader_.info().downloadedBytes < length) return DownloadIncomplete;
        if (!downloader_.busy()) {
            publishProgress(length, length);
            return DownloadComplete;
        }
        reportSpeed(downloader_.info(), cdn_, rates_);
        return DownloadComplete;
    }

private:
    CDownloader& downloader_;
    bool cdn_;
    int64_t previousBytes_ = 0;
    uint64_t previousTick_;
    bool noSpeedSent_ = false;
    StepRates rates_;
};

}  // namespace

// The driver's downloader for the length of one call, so that a stop reaches its probes.
class RunningDownloader {
public:
    RunningDownloader(CDownLoadImpl& driver, CDownloader& downloader) : driver_(driver)
    {
        std::lock_guard<std::mutex> lock(driver_.runningMutex_);
        driver_.running_ = &downloader;
        if (driver_.stopRequested_.load()) downloader.interruptProbes();
    }
    ~RunningDownloader()
    {
        std::lock_guard<std::mutex> lock(driver_.runningMutex_);
        driver_.running_ = nullptr;
    }
    RunningDownloader(const RunningDownloader&) = delete;
    RunningDownloader& operator=(const RunningDownloader&) = delete;

private:
    CDownLoadImpl& driver_;
};

void CDownLoadImpl::RequestStop()
{
    std::lock_guard<std::mutex> lock(runningMutex_);
    stopRequested_.store(true);
    if (running_) running_->interruptProbes();
}

int CDownLoadImpl::SuperDownloadFile(const wchar_t* url, const wchar_t* localPath, const wchar_t* /*third*/)
{
    const std::string narrowUrl = FuntionImpl::WideToAnsi(url);
    const std::string narrowPath = FuntionImpl::WideToAnsi(localPath);
    const std::string taskFilePath = narrowPath + ".xml";
    const bool cdn = FuntionImpl::IsCdnUrl(narrowUrl);

    CDownloader downloader(narrowUrl.c_str(), narrowPath.c_str(), taskFilePath.c_str(), DriverThreadCount);
    const RunningDownloader running(*this, downloader);
    if (stopRequested_.load() || downloader.downloadInit(cdn, "Download") != DownloadSuccess)
        return stopWith(downloader, DownloadIncomplete);
    // The start tick comes first, so the scheduler's first update is a step of its own.
    DownloadWatch watch(downloader, cdn);
    downloader.startDownload();
    // The first pass looks at what the scheduler's first pass found.
    downloader.waitForProgress(FirstPassWaitMs);
    for (;;) {
        if (stopRequested_.load()) return stopWith(downloader, DownloadIncomplete);
        if (watch.networkGone()) return stopWith(downloader, DownloadNetworkDown);
        const DownloadInfo info = downloader.info();
        if (watch.stalled(info)) return stopWith(downloader, DownloadStalled);
        if (watch.overCdnCap(info)) return stopWith(downloader, DownloadCdnRequestCap);
        if (downloader.state() == DownloaderStopping) return watch.finish();
        publishProgress(info.downloadedBytes, downloader.contentLength());
        downloader.waitForProgress(WatchPassMs);
    }
}
