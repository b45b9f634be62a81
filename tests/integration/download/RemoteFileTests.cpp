// The file on the server as one download meets it: replaced partway through, named differently by
// the nodes of a farm, behind a redirect that fails once, or silent while the setup stops.
#include <atomic>
#include <chrono>
#include <filesystem>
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
using testsupport::HttpValidators;
using testsupport::TestHttpServer;
using Tag = HttpValidators::EntityTag;

namespace {

constexpr int64_t MiB = 1048576;
constexpr uint64_t Size = 16 * MiB + 321;
constexpr uint64_t Seed = 21;
const char* const StartedAgain = " The file changed on the server during the download: starting again from zero";
const char* const GoingOnUnchecked =
    " The file changed on the server a second time during the download: going on without checking its version";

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

    // The file as first served, naming its version as given; no request seen yet.
    void serveAfresh(const HttpValidators& validators)
    {
        server.addGenerated("/file.bin", Size, Seed);
        server.setValidators("/file.bin", validators);
        server.clearRequests();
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
    bool lastGetNamesAVersion() const
    {
        const std::vector<HttpRecord> all = server.requestsFor("/file.bin");
        for (auto r = all.rbegin(); r != all.rend(); ++r)
            if (r->method == "GET") return testsupport::hasHeader(r->headers, "If-Range");
        return false;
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
        HttpValidators validators;
        bool asksForVersion;  // with If-Range; else the answers' names alone tell the change
    };
    const Case cases[] = {{"ETag", {Tag::Strong, false}, true},
                          {"Last-Modified", {Tag::None, true}, true},
                          {"both", {Tag::Strong, true}, true},
                          {"weak ETag", {Tag::Weak, false}, false},
                          {"weak ETag and Last-Modified", {Tag::Weak, true}, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveAfresh(c.validators);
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
        // Every ranged GET named the version it wanted, where the server's names allow it: a weak
        // tag cannot, and a date must not stand in for a tag.
        EXPECT_EQ(ifRanges().size(), c.asksForVersion ? gets() : 0u);
    }
}

// The nodes behind one address serve the same bytes under names of their own, taking the requests
// in turn: the first mismatch starts the download again, the second ends the checking.
TEST_F(RemoteFile, FarmNamingTheSameBytesDifferentlyCompletes)
{
    struct Case {
        const char* name;
        HttpValidators validators;
    };
    const Case cases[] = {{"ETags", {Tag::Strong, false, 2}},
                          {"dates", {Tag::None, true, 2}},
                          {"weak ETags and dates", {Tag::Weak, true, 2}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveAfresh(c.validators);
        dltest::LogCapture log;
        const std::wstring name = L"farm" + std::to_wstring(n++) + L".bin";
        CDownLoadImpl driver;
        EXPECT_EQ(driver.SuperDownloadFile(widen(server.url("/file.bin")).c_str(), scratch.path(name).c_str(), L""),
                  DownloadComplete);
        EXPECT_EQ(differenceFromGenerated(scratch.host(name), Seed, Size), "");
        EXPECT_EQ(occurrences(log.text(), StartedAgain), 1u);
        EXPECT_EQ(occurrences(log.text(), GoingOnUnchecked), 1u);
        EXPECT_FALSE(lastGetNamesAVersion());
    }
}

TEST_F(RemoteFile, WithoutValidatorsIsAskedForRangesAsBefore)
{
    const dltest::RunResult result = runDownloader(server.url("/file.bin"), scratch.ansi(L"plain.bin"), 10);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"plain.bin"), Seed, Size), "");
    EXPECT_GE(gets(), 16u);
    EXPECT_TRUE(ifRanges().empty());

    // A weak ETag cannot name the version of a range, and beside it the date must not.
    server.addGenerated("/weak.bin", Size, Seed, {{"ETag", "W/\"weak\""}});
    server.setValidators("/weak.bin", false, true);
    EXPECT_TRUE(runDownloader(server.url("/weak.bin"), scratch.ansi(L"weak.bin"), 10).finished);
    EXPECT_GE(gets("/weak.bin"), 16u);
    EXPECT_TRUE(ifRanges("/weak.bin").empty());
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"weak.bin"), Seed, Size), "");
}

// A second change in one run is no reason to start again: the rest of the file comes without
// asking for a version, and the checksum after the download tells a mixed file.
TEST_F(RemoteFile, ReplacedTwiceInOneRunGoesOnWithoutCheckingTheVersion)
{
    server.setValidators("/file.bin", true, false);
    replaceAfter({4, 14});
    dltest::LogCapture log;
    CDownLoadImpl driver;
    EXPECT_EQ(driver.SuperDownloadFile(widen(server.url("/file.bin")).c_str(), scratch.path(L"twice.bin").c_str(), L""),
              DownloadComplete);
    EXPECT_EQ(std::filesystem::file_size(scratch.host(L"twice.bin")), Size);
    EXPECT_EQ(occurrences(log.text(), StartedAgain), 1u);
    EXPECT_EQ(occurrences(log.text(), GoingOnUnchecked), 1u);
    EXPECT_FALSE(log.contains("[Error]"));
    EXPECT_FALSE(lastGetNamesAVersion());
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
