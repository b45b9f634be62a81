// The scheduler around its saves and its stop: the workers stay fed while the task file is saved,
// and a stop keeps every received byte without waiting for the network.
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ForwardingFileSystem.h"
#include "src/CDownloadTaskManager.h"
#include "src/CDownloader.h"
#include "DownloadRun.h"
#include "DownloadTestWorld.h"
#include "HttpGeneratedContent.h"
#include "TestHttpServer.h"
#include "platform/files.h"

using testsupport::HttpFault;
using testsupport::TestHttpServer;

namespace {

constexpr int64_t MiB = 1048576;

// The ranges asked for so far ("bytes=first-last"), each once.
std::set<std::string> rangesAsked(const TestHttpServer& server, const std::string& path)
{
    std::set<std::string> ranges;
    for (const auto& r : server.requestsFor(path))
        if (r.method == "GET") ranges.insert(r.range);
    return ranges;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The real file system, except that the first flush to the disk after `hold` waits for `release`:
// a disk that is slow to sync.
class HeldFlush : public testsupport::ForwardingFileSystem {
public:
    HeldFlush() : ForwardingFileSystem(platform::defaultService<platform::FileSystem>()) {}

    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    bool waitUntilHeld(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return held_; });
    }

    bool flushToDisk(FILE* file) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (holding_ && !held_) {
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_; });
            }
        }
        return real().flushToDisk(file);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool held_ = false;
};

// The real file system on a slow disk: every sync takes `each`. Counts the syncs begun and tells
// whether one is in progress.
class SlowSync : public testsupport::ForwardingFileSystem {
public:
    explicit SlowSync(std::chrono::milliseconds each)
        : ForwardingFileSystem(platform::defaultService<platform::FileSystem>()),
          each_(each)
    {}

    int begun() const { return begun_.load(); }
    bool syncing() const { return inProgress_.load() > 0; }

    bool flushToDisk(FILE* file) override
    {
        begun_.fetch_add(1);
        inProgress_.fetch_add(1);
        std::this_thread::sleep_for(each_);
        const bool flushed = real().flushToDisk(file);
        inProgress_.fetch_sub(1);
        return flushed;
    }

private:
    std::chrono::milliseconds each_;
    std::atomic<int> begun_{0};
    std::atomic<int> inProgress_{0};
};

struct SavedTask {
    int id, status;
    int64_t start, end, pos;
};

std::vector<SavedTask> readSaved(const std::string& local)
{
    CDownloadTaskManager manager("", local.c_str(), (local + ".xml").c_str());
    std::vector<SavedTask> tasks;
    manager.readTaskFile();
    for (const auto& t : manager.tasks())
        tasks.push_back({t->TaskId, t->TaskStatus.load(), t->StartPos, t->EndPos, t->DownloadedPos.load()});
    return tasks;
}

TEST(SchedulerSaves, KeepTheWorkersFedWhileTheDiskSyncs)
{
    constexpr uint64_t Size = 30 * MiB + 17;
    constexpr uint64_t Seed = 5;
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/s.bin", Size, Seed);
    HttpFault paced;
    paced.throttleBytesPerSecond = 4 * MiB;
    server.setFault("/s.bin", paced);
    dltest::Scratch scratch;
    const std::string local = scratch.ansi(L"s.bin");

    HeldFlush disk;
    platform::ScopedService<platform::FileSystem> scoped(disk);
    CDownloader downloader(server.url("/s.bin").c_str(), local.c_str(), (local + ".xml").c_str(), 10);
    ASSERT_EQ(downloader.downloadInit(false, ""), 1);
    // The first save (at the first progress) syncs the data file, and that sync takes its time.
    disk.hold();
    downloader.startDownload();
    const bool held = disk.waitUntilHeld(std::chrono::seconds(60));
    EXPECT_TRUE(held);
    // Every range is asked for while the save waits for the disk: more than the first ten.
    const bool allAsked =
        waitUntil([&] { return rangesAsked(server, "/s.bin").size() == 30; }, std::chrono::seconds(30));
    EXPECT_TRUE(allAsked) << rangesAsked(server, "/s.bin").size() << " ranges asked";
    disk.release();

    EXPECT_TRUE(waitUntil([&] { return downloader.state() == DownloaderStopping; }, std::chrono::seconds(120)));
    downloader.waitScheduler();
    EXPECT_EQ(dltest::differenceFromGenerated(scratch.host(L"s.bin"), Seed, Size), "");
    for (const SavedTask& t : readSaved(local)) EXPECT_EQ(t.status, TaskStatusDone) << t.id;
}

TEST(SchedulerStop, KeepsWhatArrivedSoTheNextRunAsksOnlyForTheRest)
{
    constexpr uint64_t Size = 20 * MiB + 99;
    constexpr uint64_t Seed = 8;
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/p.bin", Size, Seed);
    HttpFault paced;
    paced.throttleBytesPerSecond = MiB;  // a range takes about a second
    server.setFault("/p.bin", paced);
    dltest::Scratch scratch;
    const std::string local = scratch.ansi(L"p.bin");
    const std::string host = scratch.host(L"p.bin");

    {
        CDownloader downloader(server.url("/p.bin").c_str(), local.c_str(), (local + ".xml").c_str(), 10);
        ASSERT_EQ(downloader.downloadInit(false, ""), 1);
        downloader.startDownload();
        ASSERT_TRUE(waitUntil([&] { return downloader.info().percentage >= 55.0; }, std::chrono::seconds(120)));
        // The owner goes away: the destructor stops the download.
    }
    // The transfers in progress were given up, not waited for.
    size_t givenUp = 0;
    for (const auto& r : server.requestsFor("/p.bin")) givenUp += r.method == "GET" && !r.complete ? 1 : 0;
    EXPECT_GT(givenUp, 0u);

    // The task file counts at least the 55 %, and every byte it counts is the server's.
    const std::vector<SavedTask> saved = readSaved(local);
    ASSERT_EQ(saved.size(), 20u);
    int64_t counted = 0;
    {
        std::ifstream data(host, std::ios::binary);
        std::string piece;
        for (const SavedTask& t : saved) {
            const int64_t end = t.pos == t.end ? (t.end == static_cast<int64_t>(Size) ? t.end : t.end + 1) : t.pos;
            if (end <= t.start) continue;
            counted += end - t.start;
            piece.resize(static_cast<size_t>(end - t.start));
            data.seekg(t.start);
            ASSERT_TRUE(data.read(&piece[0], static_cast<std::streamsize>(piece.size()))) << t.id;
            EXPECT_EQ(testsupport::firstGeneratedMismatch(Seed, t.start, piece.data(), piece.size()), -1) << t.id;
        }
    }
    // The progress counts one byte more for each unfinished range.
    EXPECT_GE((counted + static_cast<int64_t>(saved.size())) * 100, static_cast<int64_t>(Size) * 55);

    // The next run asks for each unfinished range from where the task file left it, and for nothing else.
    server.clearRequests();
    server.clearFaults();
    EXPECT_TRUE(dltest::runDownloader(server.url("/p.bin"), local, 10).finished);
    for (const auto& r : server.requestsFor("/p.bin")) {
        if (r.method != "GET") continue;
        long long first = -1, last = -1;
        ASSERT_EQ(std::sscanf(r.range.c_str(), "bytes=%lld-%lld", &first, &last), 2) << r.range;
        const SavedTask& t = saved[static_cast<size_t>(std::min<long long>(first / MiB, 19))];
        EXPECT_NE(t.status, TaskStatusDone) << r.range;
        EXPECT_EQ(first, t.pos) << r.range;
        EXPECT_EQ(last, t.end) << r.range;
    }
    EXPECT_EQ(dltest::differenceFromGenerated(host, Seed, Size), "");
}

TEST(SchedulerStop, OnASlowDiskSavesOnceAndDoesNotWaitForTheSaveInProgress)
{
    constexpr uint64_t Size = 20 * MiB + 99;
    constexpr uint64_t Seed = 9;
    constexpr std::chrono::milliseconds Sync(700);
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/slow.bin", Size, Seed);
    HttpFault paced;
    paced.throttleBytesPerSecond = MiB;
    server.setFault("/slow.bin", paced);
    dltest::Scratch scratch;
    const std::string local = scratch.ansi(L"slow.bin");

    SlowSync disk(Sync);
    platform::ScopedService<platform::FileSystem> scoped(disk);
    CDownloader downloader(server.url("/slow.bin").c_str(), local.c_str(), (local + ".xml").c_str(), 10);
    ASSERT_EQ(downloader.downloadInit(false, ""), 1);
    downloader.startDownload();
    // The stop comes while a save of the running download syncs.
    ASSERT_TRUE(waitUntil([&] { return disk.syncing(); }, std::chrono::seconds(60)));
    const int before = disk.begun();
    const auto stopAsked = std::chrono::steady_clock::now();
    downloader.stopDownload();
    downloader.waitScheduler();
    const auto stopTook =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopAsked);

    // One save: the data file's sync and the task file's. The save in progress writes no task file
    // of its own, and the stop does not wait for it before its own.
    EXPECT_EQ(disk.begun() - before, 2);
    // So the stop takes one save (two syncs) and the stop's own work, well within one and a half.
    EXPECT_LT(stopTook.count(), 3 * Sync.count()) << "ms";
    int64_t counted = 0;
    EXPECT_EQ(dltest::taskFileClaimsDiffer(local, scratch.host(L"slow.bin"), Seed, Size, &counted), "");
    EXPECT_GT(counted, 0);
}

}  // namespace
