// Running one download in a test: the downloader by hand (to change the server between its start
// and its transfers), and a progress sink that records what the driver publishes.
#pragma once

#include <chrono>
#include <fstream>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/CDownloadTaskManager.h"
#include "src/CDownloader.h"
#include "src/IDownloadProgressSink.h"
#include "HttpGeneratedContent.h"

namespace dltest {

struct RunResult {
    int init = 0;            // downloadInit's result
    bool finished = false;   // the scheduler ended by itself (every task done)
    int64_t downloaded = 0;  // the progress record's bytes at the end
    int64_t contentLength = 0;
    int requests = 0;
};

// Starts a downloader, calls `afterInit` between its start and its transfers, and waits (at most
// `bound`) until every task is done; then stops it.
inline RunResult runDownloader(const std::string& url, const std::string& local, int threads,
                               const std::function<void()>& afterInit = {},
                               std::chrono::seconds bound = std::chrono::seconds(120))
{
    RunResult result;
    CDownloader downloader(url.c_str(), local.c_str(), (local + ".xml").c_str(), threads);
    result.init = downloader.downloadInit(false, "");
    if (result.init == 1) {
        if (afterInit) afterInit();
        downloader.startDownload();
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (downloader.state() != DownloaderStopping && std::chrono::steady_clock::now() < deadline)
            downloader.waitForProgress(50);
        result.finished = downloader.state() == DownloaderStopping;
    }
    downloader.stopDownload();
    downloader.waitScheduler();
    downloader.updateInfo();
    result.downloaded = downloader.info().downloadedBytes;
    result.contentLength = downloader.contentLength();
    result.requests = downloader.info().totalRequests;
    return result;
}

// Checks the task file beside `local` against the generated file of `seed` and `size`: every byte
// it counts as downloaded must be in the file at `hostFile`. Returns "" when all hold (and how many
// bytes it counts), else the first task whose claim does not.
inline std::string taskFileClaimsDiffer(const std::string& local, const std::string& hostFile, uint64_t seed,
                                        int64_t size, int64_t* counted = nullptr)
{
    CDownloadTaskManager saved("", local.c_str(), (local + ".xml").c_str());
    saved.readTaskFile();
    std::ifstream data(hostFile, std::ios::binary);
    std::string piece;
    int64_t total = 0;
    for (const auto& t : saved.tasks()) {
        const int64_t pos = t->DownloadedPos.load();
        // A finished range holds EndPos inclusive, but the last one ends at the content length.
        const int64_t end = pos == t->EndPos ? (t->EndPos == size ? t->EndPos : t->EndPos + 1) : pos;
        if (t->TaskStatus.load() == TaskStatusDone && pos != t->EndPos)
            return "task " + std::to_string(t->TaskId) + " done short of its end";
        if (end <= t->StartPos) continue;
        total += end - t->StartPos;
        piece.assign(static_cast<size_t>(end - t->StartPos), '\0');
        data.clear();
        data.seekg(t->StartPos);
        if (!data.read(&piece[0], static_cast<std::streamsize>(piece.size())))
            return "task " + std::to_string(t->TaskId) + " counts bytes beyond the file";
        if (testsupport::firstGeneratedMismatch(seed, static_cast<uint64_t>(t->StartPos), piece.data(), piece.size()) !=
            -1)
            return "task " + std::to_string(t->TaskId) + " counts bytes that are not the server's";
    }
    if (counted) *counted = total;
    return "";
}

class ProgressRecorder : public IDownloadProgressSink {
public:
    struct Call {
        int64_t downloaded, total;
        int reserved;
    };
    void UpdateDownloadProgress(int64_t downloaded, int64_t total, int reserved) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({downloaded, total, reserved});
    }
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Points InstallMainWndPtr at a sink for the lifetime of this object.
class ScopedProgressSink {
public:
    explicit ScopedProgressSink(IDownloadProgressSink* sink) { InstallMainWndPtr.store(sink); }
    ~ScopedProgressSink() { InstallMainWndPtr.store(nullptr); }
    ScopedProgressSink(const ScopedProgressSink&) = delete;
    ScopedProgressSink& operator=(const ScopedProgressSink&) = delete;
};

}  // namespace dltest
