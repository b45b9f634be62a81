// The file on the server as one download meets it: replaced partway through, behind a redirect that
// fails once, or silent while the setup stops.
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/DownLoadImpl.h"
#include "DownloadRun.h"
#include "DownloadTestWorld.h"
#include "TestHttpServer.h"

using dltest::differenceFromGenerated;
using dltest::runDownloader;
using testsupport::HttpFault;
using testsupport::HttpRecord;
using testsupport::TestHttpServer;

namespace {

constexpr int64_t MiB = 1048576;
constexpr uint64_t Size = 16 * MiB + 321;
constexpr uint64_t Seed = 21;
const char* const StartedAgain = " The file changed on the server during the download: starting again from zero";

std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

size_t occurrences(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

struct RemoteFile : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.lastError();
        server.addGenerated("/file.bin", Size, Seed);
    }

    // The file is replaced by another of the same length once `ranges[k]` ranged answers in all
    // have gone out, for each k; lastSeed is then the seed of the version served.
    void replaceAfter(std::vector<int> ranges)
    {
        server.setRequestLogger([this, ranges](const HttpRecord& r) {
            if (r.method != "GET" || r.status != 206 || !r.complete) return;
            const int answered = ++rangesAnswered;
            for (int at : ranges)
                if (answered == at) lastSeed = server.bumpGeneration("/file.bin");
        });
    }

    // The If-Range values of the ranged GETs of path.
    std::vector<std::string> ifRanges(const std::string& path = "/file.bin") const
    {
        std::vector<std::string> values;
        for (const auto& r : server.requestsFor(path))
            for (const auto& h : r.headers)
                if (r.method == "GET" && testsupport::headerNameEquals(h.first, "If-Range")) values.push_back(h.second);
        return values;
    }
    size_t gets(const std::string& path = "/file.bin") const
    {
        size_t n = 0;
        for (const auto& r : server.requestsFor(path)) n += r.method == "GET" ? 1 : 0;
        return n;
    }

    TestHttpServer server;
    dltest::Scratch scratch;
    std::atomic<int> rangesAnswered{0};
    std::atomic<uint64_t> lastSeed{Seed};
};

TEST_F(RemoteFile, ReplacedPartwayEndsAsTheNewFileByStartingAgainOnce)
{
    struct Case {
        const char* name;
        bool etag, date;
    };
    const Case cases[] = {{"ETag", true, false}, {"Last-Modified", false, true}, {"both", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.addGenerated("/file.bin", Size, Seed);
        server.setValidators("/file.bin", c.etag, c.date);
        server.clearRequests();
        rangesAnswered = 0;
        lastSeed = Seed;
        replaceAfter({6});
        dltest::LogCapture log;
        const std::wstring name = L"v" + std::to_wstring(n++) + L".bin";
        const dltest::RunResult result = runDownloader(server.url("/file.bin"), scratch.ansi(name), 10);
        EXPECT_TRUE(result.finished);
        EXPECT_NE(lastSeed.load(), Seed);
        EXPECT_EQ(differenceFromGenerated(scratch.host(name), lastSeed.load(), Size), "");
        EXPECT_EQ(result.downloaded, static_cast<int64_t>(Size) + 1);
        EXPECT_EQ(occurrences(log.text(), StartedAgain), 1u);
        // Every ranged GET named the version it wanted.
        EXPECT_EQ(ifRanges().size(), gets());
    }
}

TEST_F(RemoteFile, WithoutValidatorsIsAskedForRangesAsBefore)
{
    const dltest::RunResult result = runDownloader(server.url("/file.bin"), scratch.ansi(L"plain.bin"), 10);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"plain.bin"), Seed, Size), "");
    EXPECT_GE(gets(), 16u);
    EXPECT_TRUE(ifRanges().empty());

    // A weak ETag cannot name the version of a range; the date does.
    server.addGenerated("/weak.bin", Size, Seed, {{"ETag", "W/\"weak\""}});
    server.setValidators("/weak.bin", false, true);
    EXPECT_TRUE(runDownloader(server.url("/weak.bin"), scratch.ansi(L"weak.bin"), 10).finished);
    EXPECT_EQ(ifRanges("/weak.bin").size(), gets("/weak.bin"));
    for (const std::string& value : ifRanges("/weak.bin")) EXPECT_NE(value.find(" GMT"), std::string::npos) << value;
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"weak.bin"), Seed, Size), "");
}

TEST_F(RemoteFile, ReplacedTwiceInOneRunEndsTheDownloadKeepingNothing)
{
    server.setValidators("/file.bin", true, false);
    replaceAfter({4, 14});
    dltest::LogCapture log;
    CDownLoadImpl driver;
    EXPECT_EQ(driver.SuperDownloadFile(widen(server.url("/file.bin")).c_str(), scratch.path(L"twice.bin").c_str(), L""),
              DownloadIncomplete);
    EXPECT_EQ(occurrences(log.text(), StartedAgain), 1u);
    EXPECT_TRUE(log.contains(" [Error]: the file changed on the server a second time during the download"));

    // The next run starts from zero and ends as the file now is.
    server.setRequestLogger(nullptr);
    server.clearRequests();
    EXPECT_EQ(driver.SuperDownloadFile(widen(server.url("/file.bin")).c_str(), scratch.path(L"twice.bin").c_str(), L""),
              DownloadComplete);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"twice.bin"), lastSeed.load(), Size), "");
    int64_t asked = 0;
    for (const auto& r : server.requestsFor("/file.bin")) asked += static_cast<int64_t>(r.bodyBytesSent);
    EXPECT_GE(asked, static_cast<int64_t>(Size));
}

TEST_F(RemoteFile, EachProbeStartsFromTheUrlItWasGiven)
{
    TestHttpServer gone;
    ASSERT_TRUE(gone.start());
    const std::string deadUrl = gone.url("/file.bin");
    gone.stop();
    std::atomic<int> asked{0};
    server.addHandler("/start", [&](const testsupport::HttpRequest&) {
        testsupport::HttpResponse moved;
        moved.status = 302;
        moved.headers.emplace_back("Location", ++asked == 1 ? deadUrl : server.url("/file.bin"));
        return moved;
    });
    const dltest::RunResult result = runDownloader(server.url("/start"), scratch.ansi(L"moved.bin"), 10);
    EXPECT_EQ(result.init, 1);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(asked.load(), 2);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"moved.bin"), Seed, Size), "");
}

TEST_F(RemoteFile, SilentServerDoesNotHoldUpAStop)
{
    struct Case {
        const char* name;
        HttpFault fault;
    };
    HttpFault silentProbe;
    silentProbe.stallBeforeHeaders = HttpFault::UntilStop;
    HttpFault silentRanges;
    silentRanges.stallAfterHeaders = HttpFault::UntilStop;
    const Case cases[] = {{"length probe", silentProbe}, {"ranged GETs", silentRanges}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.clearFaults();
        const bool atProbe = n == 0;
        if (atProbe) server.setFault("/file.bin", c.fault);
        const std::wstring name = L"s" + std::to_wstring(n++) + L".bin";
        CDownLoadImpl driver;
        auto run = std::async(std::launch::async, [&] {
            return driver.SuperDownloadFile(widen(server.url("/file.bin")).c_str(), scratch.path(name).c_str(), L"");
        });
        if (!atProbe) {
            ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
            server.setFault("/file.bin", c.fault);
        }
        // Wait until a request hangs on the silent server.
        const auto hanging = [&] {
            for (const auto& r : server.requestsFor("/file.bin"))
                if (r.faulted) return true;
            return false;
        };
        for (int i = 0; i < 1000 && !hanging(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(hanging());
        driver.RequestStop();
        const bool returned = run.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        EXPECT_TRUE(returned);
        if (!returned) server.stop();  // lets an old engine's requests end, so the test does
        EXPECT_EQ(run.get(), DownloadIncomplete);
        if (!server.running()) {
            ASSERT_TRUE(server.start());
        }
    }
}

}  // namespace
