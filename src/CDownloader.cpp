#include "CDownloader.h"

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

}  // namespace

CDownloader::CDownloader(const char* url, const char* localPath, const char* taskFilePath, int threadCount)
    : m_url(url ? url : ""),
      m_localPath(localPath ? localPath : ""),
      m_taskFilePath(taskFilePath ? taskFilePath : ""),
      m_threadCount(threadCount),
      m_taskManager(url, localPath, taskFilePath),
      m_threadManager(localPath)
{
    m_info.tick = platform::clock().tickCount();
    m_taskManager.setDataFlush([this] { return m_threadManager.flushFile(); });
    try {
        m_scheduler = std::thread(&CDownloader::downloaderThread, this);
    } catch (const std::system_error& e) {
        LOG(INFO) << " [Error]: " << "scheduler thread not started: " << e.what();
    }
}

CDownloader::~CDownloader()
{
    if (m_scheduler.joinable()) {
        stopDownload();
        waitScheduler();
    }
}

int CDownloader::downloadInit(bool cdn, std::string eventName)
{
    if (!m_scheduler.joinable()) return DownloadThreadsNotCreated;
    // The probe comes first: a download that cannot start leaves no new, empty output file.
    const int r = m_taskManager.loadDownloadTask(cdn, eventName);
    if (r != DownloadSuccess) {
        LOG(INFO) << " [Error]: " << "error to loadDownloadTask";
        return r;
    }
    if (m_threadManager.CreateThreads(m_threadCount) == 0) {
        // Nothing to fetch and nothing to save for a download without its file.
        m_taskManager.reset();
        return DownloadThreadsNotCreated;
    }
    m_threadManager.setContentLength(m_taskManager.contentLength());
    m_busy.store(false);
    return DownloadSuccess;
}

int CDownloader::startDownload()
{
    m_state.store(DownloaderRunning);
    m_threadManager.WakeWaiter();
    return 1;
}

int CDownloader::stopDownload()
{
    m_state.store(DownloaderStopping);
    m_threadManager.WakeWaiter();
    m_progressed.set();
    return 1;
}

DownloadInfo CDownloader::info() const
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return m_info;
}

void CDownloader::waitScheduler()
{
    std::call_once(m_joinOnce, [this] {
        if (m_scheduler.joinable()) m_scheduler.join();
    });
}

void CDownloader::waitForProgress(unsigned milliseconds)
{
    m_progressed.waitFor(milliseconds);
}

int CDownloader::updateInfo()
{
    const uint64_t t = platform::clock().tickCount();
    const int64_t d = m_taskManager.downloadedBytes();
    DownloadInfo next = info();
    if (t == next.tick) return 1;

    const int64_t elapsed = static_cast<int64_t>(t - next.tick);
    next.downloadMilliseconds = m_taskManager.addDownloadTime(elapsed);
    const int64_t speed = (d - next.downloadedBytes) * 1000 / elapsed;
    next.speedText = CDownloadTaskManager::speedText(speed) + "/S";
    const int64_t length = m_taskManager.contentLength();
    // A failed start has no length; nobody reads the percentage then.
    next.percentage = length > 0 ? std::floor(static_cast<double>(d) / static_cast<double>(length) * 10000.0) / 100.0 : 0.0;
    next.downloadedBytes = d;
    next.tick = t;
    next.averageSpeedText = CDownloadTaskManager::speedText(next.averageSpeed()) + "/S";
    next.totalRequests = m_taskManager.totalRequests();
    {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        m_info = next;
    }
    m_progressed.set();
    return 1;
}

void CDownloader::saveTaskFile()
{
    m_taskManager.saveTaskFile();
}

bool CDownloader::startBackgroundSave()
{
    if (m_saving.load()) return false;
    joinBackgroundSave();
    m_saving.store(true);
    try {
        m_saver = std::thread([this] {
            saveTaskFile();
            m_saving.store(false);
        });
    } catch (const std::system_error& e) {
        LOG(INFO) << " [Error]: " << "save thread not started: " << e.what();
        saveTaskFile();
        m_saving.store(false);
    }
    return true;
}

void CDownloader::joinBackgroundSave()
{
    if (m_saver.joinable()) m_saver.join();
}

unsigned CDownloader::downloaderThread(void* downloader)
{
    auto* self = static_cast<CDownloader*>(downloader);
    double saveCounter = 0;
    for (;;) {
        const int state = self->m_state.load();
        if (state == DownloaderMade) {
            self->m_threadManager.WaitForWorker(SchedulerPassMs);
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
    if (m_taskManager.notAllDone() || m_threadManager.HasBusyThread()) {
        m_busy.store(true);
        collectPasses();
        updateInfo();
        handOutTasks();
        m_threadManager.WaitForWorker(SchedulerPassMs);
    } else {
        m_state.store(DownloaderStopping);
        m_progressed.set();
        LOG(INFO) << " Download will stop";
    }
}

void CDownloader::collectPasses()
{
    m_threadManager.CollectFinished();
    PassOutcomes outcomes;
    m_taskManager.requeueUnfinished(&outcomes);
    if (outcomes.advanced > 0) {
        m_failedStreak = 0;
        m_handOutTick = 0;
        return;
    }
    m_failedStreak += outcomes.failed;
    if (outcomes.failed > 0 && m_failedStreak >= m_threadCount)
        m_handOutTick = std::max(m_handOutTick, platform::clock().tickCount() + handOutDelayMs(m_failedStreak - m_threadCount));
}

void CDownloader::handOutTasks()
{
    const uint64_t now = platform::clock().tickCount();
    // A waiting task stays in the list: no worker is held asleep for it.
    if (m_failedStreak < m_threadCount) {
        while (m_threadManager.HasIdleThread()) {
            Task* task = m_taskManager.getReadyTask(now);
            if (!task) break;
            m_threadManager.RunTask(task);
        }
        return;
    }
    if (now < m_handOutTick || !m_threadManager.HasIdleThread()) return;
    if (Task* task = m_taskManager.getReadyTask(now)) {
        m_threadManager.RunTask(task);
        m_handOutTick = now + handOutDelayMs(m_failedStreak - m_threadCount);
    }
}

void CDownloader::stopPass()
{
    // Busy workers give up their requests, keeping what they received; the stop does not wait for
    // the network.
    m_threadManager.AbandonBusyThreads();
    while (m_threadManager.HasBusyThread()) {
        m_threadManager.CollectFinished();
        m_taskManager.requeueUnfinished();
        updateInfo();
        if (m_threadManager.HasBusyThread()) m_threadManager.WaitForWorker(SchedulerPassMs);
    }
    joinBackgroundSave();
    if (!m_taskManager.allDone()) {
        LOG(INFO) << " Stopping Download," << "Mission Failed";
        saveTaskFile();
    } else if (m_taskManager.taskCount() > 0 && !m_threadManager.cutFile(m_taskManager.contentLength())) {
        LOG(INFO) << " [Error]: " << "download not cut to its length " << m_taskManager.contentLength();
    }
    m_threadManager.StopIdleThreads();
    updateInfo();
    LOG(INFO) << " Stopping Download," << "Update DownloadInfo";
    saveTaskFile();
    LOG(INFO) << " Download Stopped\xA3\xA1";
    m_progressed.set();
}
