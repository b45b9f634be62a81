#include "src/CDownloader.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <easylogging++.h>

#include "platform/clock.h"

namespace {

// The scheduler wakes when a worker finishes a run, and at least this often to refresh the progress.
constexpr unsigned SchedulerPassMs = 20;
// Once as many passes in a row as there are workers have failed, the whole download slows down:
// one task at a time, the first after this wait, doubling with each further failure up to the
// longest wait. Any pass that moves its range forward ends it.
constexpr uint64_t FirstHandOutDelayMs = 250;
constexpr uint64_t LongestHandOutDelayMs = 1000;

uint64_t handOutDelayMs(int failuresBeyondPool)
{
    uint64_t delay = FirstHandOutDelayMs;
    for (int i = 0; i < failuresBeyondPool && delay < LongestHandOutDelayMs; ++i) delay *= 2;
    return std::min(delay, LongestHandOutDelayMs);
}

const char* writeErrorText(platform::Win32Error error)
{
    switch (error) {
    case platform::err::DiskFull: return "there is not enough space on the disk";
    case platform::err::AccessDenied: return "access is denied";
    case platform::err::IoDevice: return "the device could not carry out the write";
    default: return "the write failed";
    }
}

}  // namespace

CDownloader::CDownloader(const char* url, const char* localPath, const char* taskFilePath, int threadCount)
    : url_(url ? url : ""),
      localPath_(localPath ? localPath : ""),
      taskFilePath_(taskFilePath ? taskFilePath : ""),
      threadCount_(threadCount),
      taskManager_(url, localPath, taskFilePath),
      threadManager_(localPath)
{
    info_.tick = platform::clock().tickCount();
    taskManager_.setDataFlush([this] { return threadManager_.flushFile(); });
    taskManager_.setStop([this] { return probesInterrupted_.load() || state_.load() == DownloaderStopping; });
    try {
        scheduler_ = std::thread(&CDownloader::downloaderThread, this);
    } catch (const std::system_error& e) {
        LOG(INFO) << " [Error]: "
                  << "scheduler thread not started: " << e.what();
    }
}

CDownloader::~CDownloader()
{
    if (scheduler_.joinable()) {
        stopDownload();
        waitScheduler();
    }
}

int CDownloader::downloadInit(bool cdn, std::string eventName)
{
    if (!scheduler_.joinable()) return DownloadThreadsNotCreated;
    // The probe comes first: a download that cannot start leaves no new, empty output file.
    const int r = taskManager_.loadDownloadTask(cdn, eventName);
    if (r != DownloadSuccess) {
        LOG(INFO) << " [Error]: "
                  << "error to loadDownloadTask";
        return r;
    }
    if (threadManager_.CreateThreads(threadCount_) == 0) {
        // Nothing to fetch and nothing to save for a download without its file.
        taskManager_.reset();
        return DownloadThreadsNotCreated;
    }
    shareRemoteFile();
    busy_.store(false);
    return DownloadSuccess;
}

int CDownloader::startDownload()
{
    state_.store(DownloaderRunning);
    threadManager_.WakeWaiter();
    return 1;
}

int CDownloader::stopDownload()
{
    state_.store(DownloaderStopping);
    threadManager_.WakeWaiter();
    progressed_.set();
    return 1;
}

void CDownloader::interruptProbes()
{
    probesInterrupted_.store(true);
}

void CDownloader::shareRemoteFile()
{
    RemoteFile& remote = threadManager_.remote();
    remote.length.store(taskManager_.contentLength());
    remote.version = taskManager_.version();
    remote.changed.store(false);
}

DownloadInfo CDownloader::info() const
{
    std::lock_guard<std::mutex> lock(infoMutex_);
    return info_;
}

void CDownloader::waitScheduler()
{
    std::call_once(joinOnce_, [this] {
        if (scheduler_.joinable()) scheduler_.join();
    });
}

void CDownloader::waitForProgress(unsigned milliseconds)
{
    progressed_.waitFor(milliseconds);
}

int CDownloader::updateInfo()
{
    const uint64_t t = platform::clock().tickCount();
    const int64_t d = taskManager_.downloadedBytes();
    DownloadInfo next = info();
    // Within the millisecond of the last update there is no speed to tell, but the bytes still
    // count: the last update of a download that ends in that millisecond must see all of them.
    if (t != next.tick) {
        const int64_t elapsed = static_cast<int64_t>(t - next.tick);
        next.downloadMilliseconds = taskManager_.addDownloadTime(elapsed);
        const int64_t speed = (d - next.downloadedBytes) * 1000 / elapsed;
        next.speedText = CDownloadTaskManager::speedText(speed) + "/S";
        next.tick = t;
    }
    const int64_t length = taskManager_.contentLength();
    // A failed start has no length; nobody reads the percentage then.
    next.percentage =
        length > 0 ? std::floor(static_cast<double>(d) / static_cast<double>(length) * 10000.0) / 100.0 : 0.0;
    next.downloadedBytes = d;
    next.averageSpeedText = CDownloadTaskManager::speedText(next.averageSpeed()) + "/S";
    next.totalRequests = taskManager_.totalRequests();
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        info_ = next;
    }
    progressed_.set();
    return 1;
}

void CDownloader::saveTaskFile()
{
    taskManager_.saveTaskFile();
}

bool CDownloader::startBackgroundSave()
{
    if (saving_.load()) return false;
    joinBackgroundSave();
    saving_.store(true);
    try {
        saver_ = std::thread([this] {
            saveTaskFile();
            saving_.store(false);
        });
    } catch (const std::system_error& e) {
        LOG(INFO) << " [Error]: "
                  << "save thread not started: " << e.what();
        saveTaskFile();
        saving_.store(false);
    }
    return true;
}

void CDownloader::joinBackgroundSave()
{
    if (saver_.joinable()) saver_.join();
}

unsigned CDownloader::downloaderThread(void* downloader)
{
    auto* self = static_cast<CDownloader*>(downloader);
    double saveCounter = 0;
    for (;;) {
        const int state = self->state_.load();
        if (state == DownloaderMade) {
            self->threadManager_.WaitForWorker(SchedulerPassMs);
        } else if (state == DownloaderRunning) {
            self->schedulePass(&saveCounter);
        } else {
            self->stopPass();
            return 0;
        }
    }
}

void CDownloader::schedulePass(double* saveCounter)
{
    if (info().percentage / 10 > *saveCounter && startBackgroundSave()) *saveCounter += 1;
    if (workLeft()) {
        busy_.store(true);
        collectPasses();
        if (threadManager_.remote().changed.load() && !answerChangedFile(saveCounter)) return;
        updateInfo();
        if (endOnWriteError()) return;
        handOutTasks();
        // A pass that collected the last worker's end goes on to the stop without waiting for a
        // signal that no worker will send.
        if (workLeft()) threadManager_.WaitForWorker(SchedulerPassMs);
    } else {
        state_.store(DownloaderStopping);
        progressed_.set();
        LOG(INFO) << " Download will stop";
    }
}

bool CDownloader::workLeft()
{
    return taskManager_.notAllDone() || threadManager_.HasBusyThread();
}

void CDownloader::collectPasses()
{
    threadManager_.CollectFinished();
    PassOutcomes outcomes;
    taskManager_.requeueUnfinished(&outcomes);
    if (outcomes.advanced > 0) {
        failedStreak_ = 0;
        handOutTick_ = 0;
        return;
    }
    failedStreak_ += outcomes.failed;
    if (outcomes.failed > 0 && failedStreak_ >= threadCount_)
        handOutTick_ =
            std::max(handOutTick_, platform::clock().tickCount() + handOutDelayMs(failedStreak_ - threadCount_));
}

bool CDownloader::endOnWriteError()
{
    const platform::Win32Error error = threadManager_.writeError();
    if (error == platform::err::Success) return false;
    LOG(INFO) << " [Error]: "
              << "download file not written: system error " << error << " (" << writeErrorText(error)
              << "), the download ends: " << localPath_;
    writeError_.store(error);
    state_.store(DownloaderStopping);
    progressed_.set();
    return true;
}

void CDownloader::handOutTasks()
{
    const uint64_t now = platform::clock().tickCount();
    // A waiting task stays in the list: no worker is held asleep for it.
    if (failedStreak_ < threadCount_) {
        while (threadManager_.HasIdleThread()) {
            Task* task = taskManager_.getReadyTask(now);
            if (!task) break;
            threadManager_.RunTask(task);
        }
        return;
    }
    if (now < handOutTick_ || !threadManager_.HasIdleThread()) return;
    if (Task* task = taskManager_.getReadyTask(now)) {
        threadManager_.RunTask(task);
        handOutTick_ = now + handOutDelayMs(failedStreak_ - threadCount_);
    }
}

bool CDownloader::answerChangedFile(double* saveCounter)
{
    // The busy workers give up (the change reaches them too); none may write or read the version
    // while it changes.
    while (threadManager_.HasBusyThread()) {
        threadManager_.WaitForWorker(SchedulerPassMs);
        threadManager_.CollectFinished();
    }
    // The passes given up were no failures of the server's.
    taskManager_.requeueUnfinished();
    failedStreak_ = 0;
    handOutTick_ = 0;
    RemoteFile& remote = threadManager_.remote();
    if (startedAgain_) {
        // The nodes of a server farm may name the same bytes differently, and starting again would
        // never end there. A file that really mixes versions fails its checksum after the download.
        LOG(INFO) << " The file changed on the server a second time during the download: "
                  << "going on without checking its version";
        remote.version = http::FileVersion();
        remote.changed.store(false);
        return true;
    }
    startedAgain_ = true;
    joinBackgroundSave();
    // The bytes on disk belong to no single version: none of them counts any more.
    if (!taskManager_.startAgain()) {
        LOG(INFO) << " [Error]: "
                  << "the file changed on the server and its new length is unknown";
        state_.store(DownloaderStopping);
        progressed_.set();
        return false;
    }
    LOG(INFO) << " The file changed on the server during the download: starting again from zero";
    shareRemoteFile();
    saveTaskFile();
    *saveCounter = 0;
    return true;
}

void CDownloader::stopPass()
{
    // Busy workers give up their requests, keeping what they received; the stop does not wait for
    // the network.
    threadManager_.AbandonBusyThreads();
    while (threadManager_.HasBusyThread()) {
        threadManager_.CollectFinished();
        taskManager_.requeueUnfinished();
        updateInfo();
        if (threadManager_.HasBusyThread()) threadManager_.WaitForWorker(SchedulerPassMs);
    }
    if (!taskManager_.allDone()) {
        LOG(INFO) << " Stopping Download,"
                  << "Mission Failed";
    } else if (taskManager_.taskCount() > 0 && !threadManager_.cutFile(taskManager_.contentLength())) {
        LOG(INFO) << " [Error]: "
                  << "download not cut to its length " << taskManager_.contentLength();
    }
    threadManager_.StopIdleThreads();
    updateInfo();
    LOG(INFO) << " Stopping Download,"
              << "Update DownloadInfo";
    // The one save of the stop. A background save still syncing is not waited for first: this save
    // supersedes it, so it writes no task file of its own.
    saveTaskFile();
    joinBackgroundSave();
    LOG(INFO) << " Download Stopped\xA3\xA1";
    progressed_.set();
}
