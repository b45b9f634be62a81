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

#include "src/CDownloadTaskManager.h"
#include "src/CDownloadThreadManager.h"
#include "src/DownloadInfo.h"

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
    // Any thread, also while downloadInit runs: its length probes give up at once and no further
    // one starts. The owner then stops the download as usual.
    void interruptProbes();
    int updateInfo();

    int state() const { return state_.load(); }
    // Whether this run had anything to fetch.
    bool busy() const { return busy_.load(); }
    DownloadInfo info() const;
    // The system error of a write to the download file that failed and ended the download;
    // Success otherwise.
    platform::Win32Error writeError() const { return writeError_.load(); }
    int64_t contentLength() const { return taskManager_.contentLength(); }
    int taskCount() const { return taskManager_.taskCount(); }
    // Waits for the scheduler thread to end (the owner's wait on its handle).
    void waitScheduler();
    // Pacing for an owner that watches the progress: returns at the next progress update or state
    // change, or when the time has run out.
    void waitForProgress(unsigned milliseconds);

private:
    static unsigned downloaderThread(void* downloader);
    void schedulePass(double* saveCounter);
    // A task is not done yet, or a worker still runs.
    bool workLeft();
    // Collects the finished runs and puts their unfinished tasks back; counts the passes that failed.
    void collectPasses();
    void handOutTasks();
    // A write to the download file failed (a full disk, a lost volume): retrying only fails again,
    // so the download ends now; true when it does.
    bool endOnWriteError();
    void stopPass();
    // A worker met another version of the file on the server: the download starts again from zero
    // the first time; after a second change it goes on without asking for or checking the version.
    // False when it ends instead.
    bool answerChangedFile(double* saveCounter);
    // The probe's length and version go to the workers.
    void shareRemoteFile();
    void saveTaskFile();
    // Saves on a thread of its own, so the workers keep getting tasks meanwhile; false while the
    // previous save still runs.
    bool startBackgroundSave();
    void joinBackgroundSave();

    std::string url_;
    std::string localPath_;
    std::string taskFilePath_;
    int threadCount_;
    std::atomic<int> state_{DownloaderMade};
    std::thread scheduler_;
    std::atomic<bool> busy_{false};
    std::atomic<platform::Win32Error> writeError_{platform::err::Success};
    mutable std::mutex infoMutex_;
    DownloadInfo info_;
    CDownloadTaskManager taskManager_;
    CDownloadThreadManager threadManager_;
    AutoResetEvent progressed_;
    std::once_flag joinOnce_;
    std::thread saver_;
    std::atomic<bool> saving_{false};
    // Scheduler thread only: the passes in a row that did not move their range, and the tick before
    // which nothing is handed out while every recent pass has failed.
    int failedStreak_ = 0;
    uint64_t handOutTick_ = 0;
    std::atomic<bool> probesInterrupted_{false};
    bool startedAgain_ = false;  // scheduler thread only
};
