// The download driver: its endings, the progress it publishes and the events it reports.
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "src/CDownloadTaskManager.h"
#include "src/DownLoadImpl.h"
#include "DownloadRun.h"
#include "DownloadTestWorld.h"
#include "FillingDisk.h"
#include "TestHttpServer.h"
#include "platform/service.h"

using dltest::differenceFromGenerated;
using dltest::LogCapture;
using testsupport::HttpFault;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::TestHttpServer;

namespace {

// Sizes below are built from this unit. A few odd bytes are added so that the last range is longer
// than the rest, and the tests check that this adds no extra request.
constexpr int64_t MiB = 1048576;

// Each char becomes one wchar_t of the same value, so only ASCII text, such as the test server's
// URLs, converts as intended.
std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Each test gets its own server and scratch folder. SetUp stops the test at once if the server
// does not start, and prints its lastError.
struct Driver : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    // A fresh CDownLoadImpl runs the whole driver once and returns SuperDownloadFile's result
    // code. The task file sits beside the local name, so a second drive with the same name resumes
    // from what the first one kept.
    int drive(const std::string& path, const std::wstring& name)
    {
        CDownLoadImpl impl;
        return impl.SuperDownloadFile(widen(server.url(path)).c_str(), scratch.path(name).c_str(), L"");
    }
    // Only GETs are counted and HEAD probes are left out, so the count is the number of ranged
    // transfers.
    size_t gets(const std::string& path) const
    {
        size_t n = 0;
        for (const auto& r : server.requestsFor(path)) n += r.method == "GET" ? 1 : 0;
        return n;
    }

    TestHttpServer server;
    dltest::Scratch scratch;
};

TEST_F(Driver, CompletesPublishesProgressAndReportsTheSpeed)
{
    constexpr uint64_t Size = 5 * MiB + 3;
    server.addGenerated("/setup.exe", Size, 11);
    dltest::ProgressRecorder progress;
    LogCapture log;
    {
        // The sink is installed only inside this block, so the progress of the second drive below
        // goes to `again` and not here.
        dltest::ScopedProgressSink sink(&progress);
        EXPECT_EQ(drive("/setup.exe", L"setup.exe"), DownloadComplete);
    }
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"setup.exe"), 11, Size), "");
    // 5 MiB + 3 bytes take five GETs. The three extra bytes ride on the last range instead of
    // needing a sixth request.
    EXPECT_EQ(gets("/setup.exe"), 5u);

    const auto calls = progress.calls();
    ASSERT_FALSE(calls.empty());
    // Every call must carry the full size as total and zero as its third argument, and downloaded
    // must never go down from one call to the next.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].total, static_cast<int64_t>(Size));
        EXPECT_EQ(calls[i].reserved, 0);
        if (i > 0) {
            EXPECT_GE(calls[i].downloaded, calls[i - 1].downloaded);
        }
    }
    EXPECT_TRUE(log.contains(" Average speed: "));
    EXPECT_TRUE(log.contains(" Download speed range "));
    // The TotalRequestTimes event must carry the label "5", matching the five GETs the server saw.
    const std::string requests = "5";
    EXPECT_TRUE(dltest::waitForEvent("DownloaderInfo", "TotalRequestTimes", std::chrono::seconds(20), &requests));
    EXPECT_TRUE(dltest::waitForEvent("DownloadSpeed", "Server", std::chrono::seconds(20)));
    EXPECT_TRUE(dltest::waitForEvent("DownloaderInfo00", "DownloadRateMin", std::chrono::seconds(20)));
    EXPECT_TRUE(dltest::waitForEvent("DownloaderInfo00", "DownloadRateMax", std::chrono::seconds(20)));
    EXPECT_TRUE(dltest::waitForEvent("GetSize", "Download", std::chrono::seconds(20)));

    // Called again, the task file says the file is complete: nothing is fetched, one progress call.
    dltest::flushEvents();
    // The count is taken after a flush, so the comparison at the end sees only events that the
    // second run adds.
    const size_t speedEvents = dltest::eventCount("DownloadSpeed", "Server");
    dltest::ProgressRecorder again;
    {
        dltest::ScopedProgressSink sink(&again);
        EXPECT_EQ(drive("/setup.exe", L"setup.exe"), DownloadComplete);
    }
    // Still five GETs overall: the second run reads the task file and fetches nothing.
    EXPECT_EQ(gets("/setup.exe"), 5u);
    const auto once = again.calls();
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].downloaded, static_cast<int64_t>(Size));
    EXPECT_EQ(once[0].total, static_cast<int64_t>(Size));
    dltest::flushEvents();
    // A run that fetched nothing must report no new download speed.
    EXPECT_EQ(dltest::eventCount("DownloadSpeed", "Server"), speedEvents);
}

TEST_F(Driver, CompletesWhenItsLastRangesEndWithinTheMillisecondOfTheLastUpdate)
{
    constexpr uint64_t Size = 3 * MiB + 5;
    server.addGenerated("/quick.exe", Size, 13);
    // Every progress update falls in the same millisecond, as the last ones of a fast download do.
    const dltest::StoppedTicks stopped;
    EXPECT_EQ(drive("/quick.exe", L"quick.exe"), DownloadComplete);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"quick.exe"), 13, Size), "");
    // Three GETs for 3 MiB + 5. A complete result here shows the driver noticed its last ranges
    // end even though no time passed between updates.
    EXPECT_EQ(gets("/quick.exe"), 3u);
}

TEST_F(Driver, EndsAtOnceWhenTheDiskIsFullKeepingTheTaskFileTrue)
{
    constexpr uint64_t Size = 8 * MiB + 5;
    constexpr uint64_t Seed = 13;
    // This leaves room for a little over three of the 8 MiB file's ranges. The rest is refused, so
    // this run cannot finish.
    constexpr uint64_t Room = 3 * MiB + 100;
    server.addGenerated("/full.bin", Size, Seed);
    testsupport::FillingDisk disk(Room);
    LogCapture log;
    int result = 0;
    {
        // The filling disk stands in for the file system service only inside this block. The
        // resuming drive below writes through the normal service.
        platform::ScopedService<platform::FileSystem> scoped(disk);
        result = drive("/full.bin", L"full.bin");
    }
    // Not the network's 30 s stall: the download ends on the first refused write, naming its error.
    EXPECT_EQ(result, DownloadWriteFailed);
    EXPECT_GT(disk.refused(), 0);
    EXPECT_TRUE(log.contains("system error 112 (there is not enough space on the disk)"));
    // The task file counts only bytes that reached the disk, so the next run resumes from there.
    int64_t counted = 0;
    // counted receives the number of bytes the task file claims. Each claimed byte must match the
    // generated content at its offset.
    EXPECT_EQ(dltest::taskFileClaimsDiffer(scratch.ansi(L"full.bin"), scratch.host(L"full.bin"), Seed, Size, &counted),
              "");
    EXPECT_GT(counted, 0);
    // The claim must not exceed Room, the bytes the disk accepted before refusing.
    EXPECT_LE(counted, static_cast<int64_t>(Room));

    // With room again, the next call completes the file from what the task file kept.
    EXPECT_EQ(drive("/full.bin", L"full.bin"), DownloadComplete);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"full.bin"), Seed, Size), "");
}

TEST_F(Driver, TakesTheResumedBytesAsItsFirstStep)
{
    constexpr uint64_t Size = 32 * MiB + 10;
    server.addGenerated("/resume.bin", Size, 12);
    const std::string local = scratch.ansi(L"resume.bin");
    // A first ten-thread run completes the file and leaves a task file. For 32 MiB + 10 bytes that
    // file holds 32 ranges.
    ASSERT_TRUE(dltest::runDownloader(server.url("/resume.bin"), local, 10).finished);
    {
        // All but the last range is on the disk.
        CDownloadTaskManager saved("", local.c_str(), (local + ".xml").c_str());
        saved.readTaskFile();
        ASSERT_EQ(saved.taskCount(), 32);
        Task& last = *saved.tasks().back();
        // Rewinding the last task to its start and marking it new makes the next run fetch only
        // that range, with 31 MiB already counted.
        last.DownloadedPos = last.StartPos;
        last.TaskStatus = TaskStatusNew;
        saved.saveTaskFile();
    }
    HttpFault slow;
    // Throttling to half a MiB per second keeps the one remaining range slow, so the resumed step
    // stands out as the fastest.
    slow.throttleBytesPerSecond = MiB / 2;
    server.setFault("/resume.bin", slow);
    dltest::flushEvents();
    // Events before this index belong to the first run and are skipped below.
    const size_t before = dltest::events().size();
    {
        dltest::StrictTicks strict;
        EXPECT_EQ(drive("/resume.bin", L"resume.bin"), DownloadComplete);
    }
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"resume.bin"), 12, Size), "");
    dltest::flushEvents();
    // The 31 MiB already there arrive in the first step, far faster than the throttled rest.
    double highest = -1;
    const auto all = dltest::events();
    for (size_t i = before; i < all.size(); ++i)
        if (all[i].category == "DownloaderInfo00" && all[i].action == "DownloadRateMax")
            highest = std::stod(all[i].label);
    EXPECT_GE(highest, 50.0);
}

TEST_F(Driver, EndsWithMinus2WhenTheNetworkIsGoneAndKeepsWhatItHas)
{
    server.addGenerated("/n.bin", 4 * MiB, 2);
    LogCapture log;
    {
        // The network is down only inside this block. The second drive runs with it back and
        // resumes from the task file the failure left.
        dltest::NetworkDown down;
        EXPECT_EQ(drive("/n.bin", L"n.bin"), DownloadNetworkDown);
    }
    EXPECT_TRUE(log.contains(" Stopping Download,Mission Failed"));
    EXPECT_TRUE(log.contains(" Download Stopped\xA3\xA1"));
    EXPECT_TRUE(scratch.exists(L"n.bin.xml"));

    EXPECT_EQ(drive("/n.bin", L"n.bin"), DownloadComplete);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"n.bin"), 2, 4 * MiB), "");
}

TEST_F(Driver, EndsWithMinus3AfterThirtySecondsWithoutProgress)
{
    dltest::FastTime fast(100);
    server.addGenerated("/stall.bin", 3 * MiB, 2);
    HttpFault stall;
    // Every GET goes silent for 2 s after its headers, so no bytes arrive for the driver to count
    // as progress.
    stall.stallAfterHeaders = std::chrono::milliseconds(2000);
    server.setFault("/stall.bin", stall);
    dltest::flushEvents();
    // The count is taken before the run, so the check below demands exactly one new
    // NoDownloadSpeed event.
    const size_t before = dltest::eventCount("DownloaderInfo00", "NoDownloadSpeed");
    EXPECT_EQ(drive("/stall.bin", L"stall.bin"), DownloadStalled);
    dltest::flushEvents();
    EXPECT_EQ(dltest::eventCount("DownloaderInfo00", "NoDownloadSpeed"), before + 1);
}

TEST_F(Driver, EndsWithMinus4WhenACdnUrlNeedsMoreThanThreeRequestsPerTask)
{
    // The length is there, every range request fails.
    server.addHandler("/cdn.example/setup.exe", [](const HttpRequest& request) {
        HttpResponse response;
        if (request.method == "HEAD") {
            // HEAD answers with a 10 MiB body, so the length probe finds 10 MiB and the driver
            // plans ten ranges. Every GET then gets 503.
            response.body = std::string(10 * MiB, 'x');
        } else {
            response.status = 503;
            response.body = "busy";
        }
        return response;
    });
    LogCapture log;
    EXPECT_EQ(drive("/cdn.example/setup.exe", L"cdn.exe"), DownloadCdnRequestCap);
    const std::string text = log.text();
    const size_t at = text.find(" ---cdn fail:");
    ASSERT_NE(at, std::string::npos);
    // at + 13 skips the 13 characters of " ---cdn fail:". The count after it must pass 30, which
    // is more than three failures for each of the ten tasks, as the " > 3 * 10" text states.
    EXPECT_GT(std::stoi(text.substr(at + 13)), 30);
    EXPECT_NE(text.find(" > 3 * 10", at), std::string::npos);

    // A failing range is not asked for again at once: no hammering by ten tight loops.
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> byRange;
    // GETs are grouped by Range header. Ten distinct ranges means one per task, and repeated
    // requests for one range must be at least 400 ms apart.
    for (const auto& r : server.requestsFor("/cdn.example/setup.exe"))
        if (r.method == "GET") byRange[r.range].push_back(r.time);
    EXPECT_EQ(byRange.size(), 10u);
    for (const auto& [range, times] : byRange)
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(400)) << range;
}

TEST_F(Driver, EndsWithMinus1WhenTheDownloadCannotStart)
{
    server.addGenerated("/ok.bin", 1000, 1);
    EXPECT_EQ(drive("/missing.bin", L"missing.bin"), DownloadIncomplete);        // no length: 6
    EXPECT_EQ(drive("/ok.bin", L"no-such-folder\\ok.bin"), DownloadIncomplete);  // no output file: 7
    // A run that fails before it starts must leave no task file behind.
    EXPECT_FALSE(scratch.exists(L"missing.bin.xml"));
}

}  // namespace
