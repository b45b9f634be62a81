// One download of one URL into one local file: the task manager, the worker pool, the progress
// record and the scheduler thread that hands pending tasks to idle workers.
//
// An owner constructs it, calls downloadInit, on 1 startDownload, watches the state and the
// progress, and finally stopDownload (unless the state is already 0), waitScheduler and destroys it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "CDownloadTaskManager.h"
#include "CDownloadThreadManager.h"
#include "DownloadInfo.h"

// Downloader states.
constexpr int DownloaderStopping = 0;
constexpr int DownloaderRunning = 1;
constexpr int DownloaderMade = 2;

class CDownloader {
public:
    CDownloader(const char* url, const char* localPath, const char* taskFilePath, int threadCount);
    // Stops and waits for the scheduler when the owner has not.
    ~CDownloader();
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;

    // `errorcode`: 1, 6 (no content length) or 7 (no worker pool). The tasks are loaded or probed
    // before the output file is opened.
    int downloadInit(bool cdn, std::string eventName);
    int startDownload();
    int stopDownload();
    int updateInfo();

    int state() const { return m_state.load(); }
    // Whether this run had anything to fetch.
    bool busy() const { return m_busy.load(); }
    DownloadInfo info() const;
    int64_t contentLength() const { return m_taskManager.contentLength(); }
    int taskCount() const { return m_taskManager.taskCount(); }
    // Waits for the scheduler thread to end (the owner's wait on its handle).
    void waitScheduler();
    // Pacing for an owner that watches the progress: returns at the next progress update or state
    // change, or when the time has run out.
    void waitForProgress(unsigned milliseconds);

private:
    static unsigned downloaderThread(void* downloader);
    void schedulePass(double* saveCounter);
    void stopPass();
    void saveTaskFile();

    std::string m_url;
    std::string m_localPath;
    std::string m_taskFilePath;
    int m_threadCount;
    std::atomic<int> m_state{DownloaderMade};
    std::thread m_scheduler;
    std::atomic<bool> m_busy{false};
    mutable std::mutex m_infoMutex;
    DownloadInfo m_info;
    CDownloadTaskManager m_taskManager;
    CDownloadThreadManager m_threadManager;
    AutoResetEvent m_progressed;
    std::once_flag m_joinOnce;
};
