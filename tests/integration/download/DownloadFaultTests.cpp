// Each way a server can misbehave ends in a byte-identical file or in the result that says why not.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/DownLoadImpl.h"
#include "DownloadRun.h"
#include "DownloadTestWorld.h"
#include "src/MD5.h"
#include "TestCa.h"
#include "TestHttpServer.h"
#include "platform/trust.h"

using dltest::differenceFromGenerated;
using dltest::runDownloader;
using testsupport::HttpFault;
using testsupport::TestHttpServer;

namespace {

constexpr int64_t MiB = 1048576;
// Six full ranges plus 321 bytes; the tests below expect six tasks for it, so the last task is
// longer than a MiB.
constexpr uint64_t Size = 6 * MiB + 321;
constexpr uint64_t Seed = 9;

std::wstring widen(const std::string& ascii)
{
    // Copies each char into a wchar_t, which suits only ASCII text such as these URLs.
    return std::wstring(ascii.begin(), ascii.end());
}

struct ServerFaults : ::testing::Test {
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any case runs when the server cannot start.
        ASSERT_TRUE(server.start()) << server.lastError();
        server.addGenerated("/file.bin", Size, Seed);
    }
    HttpFault only(int requests, HttpFault fault)
    {
        // Limits the fault to the path's first requests; after them the server answers normally.
        fault.onlyFirstRequests = requests;
        return fault;
    }
    size_t faulted() const
    {
        size_t n = 0;
        // Counts the requests on which the server applied a fault.
        for (const auto& r : server.requestsFor("/file.bin")) n += r.faulted ? 1 : 0;
        return n;
    }

    TestHttpServer server;
    dltest::Scratch scratch;
};

TEST_F(ServerFaults, EndInTheServersBytesOnceTheServerBehavesAgain)
{
    struct Case {
        const char* name;
        HttpFault fault;
    };
    // Applies a setter lambda to a default HttpFault, so each case names only the fields it
    // changes.
    auto make = [](auto set) {
        HttpFault f;
        set(f);
        return f;
    };
    // Cases built without only() keep their fault for the whole run, so the download must finish
    // while the fault lasts.
    const std::vector<Case> cases = {
        {"error status with a page", only(8, make([](HttpFault& f) {
                                              // A 500 with a 4000-byte body: the final comparison
                                              // shows that no error page reached the file.
                                              f.errorStatus = 500;
                                              f.errorBody = std::string(4000, 'E');
                                          }))},
        {"range ignored", only(6, make([](HttpFault& f) { f.ignoreRange = true; }))},
        {"range answered with 200", only(6, make([](HttpFault& f) { f.rangeAs200 = true; }))},
        {"another range than asked", only(6, make([](HttpFault& f) { f.wrongContentRange = true; }))},
        {"stall before the headers",
         only(4, make([](HttpFault& f) { f.stallBeforeHeaders = std::chrono::milliseconds(1500); }))},
        {"stall after the headers",
         only(4, make([](HttpFault& f) { f.stallAfterHeaders = std::chrono::milliseconds(1500); }))},
        {"connection dropped after some bytes", make([](HttpFault& f) { f.dropAfterBodyBytes = 300000; })},
        {"one byte short", only(6, make([](HttpFault& f) { f.oneByteShort = true; }))},
        {"throttled connections", make([](HttpFault& f) { f.throttleBytesPerSecond = 3 * MiB; })},
        {"lower-case header names", make([](HttpFault& f) { f.lowerCaseHeaders = true; })},
        {"no Content-Length", make([](HttpFault& f) { f.noContentLength = true; })},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so no earlier case's partial file or task file carries into
        // this one.
        const std::wstring name = L"f" + std::to_wstring(n++) + L".bin";
        // Reset between cases so that faulted() counts only this case's requests.
        server.clearFaults();
        server.clearRequests();
        // The fault starts after the length probe, so it meets the ranged requests.
        const dltest::RunResult result = runDownloader(server.url("/file.bin"), scratch.ansi(name), 10,
                                                       [&] { server.setFault("/file.bin", c.fault); });
        ASSERT_EQ(result.init, 1);
        EXPECT_TRUE(result.finished);
        // Without this check, a case could pass even though its fault never met a request.
        EXPECT_GT(faulted(), 0u);
        EXPECT_EQ(differenceFromGenerated(scratch.host(name), Seed, Size), "");
        EXPECT_EQ(result.downloaded, static_cast<int64_t>(Size) + 1);
    }
}

// The driver with a clock that runs a hundred times faster: its 30-second stall limit passes in moments.
struct DriverFaults : ServerFaults {
    // Runs the driver on this thread and returns its result code; no digest is passed.
    int drive(const std::wstring& name, const std::string& path = "/file.bin")
    {
        CDownLoadImpl impl;
        return impl.SuperDownloadFile(widen(server.url(path)).c_str(), scratch.path(name).c_str(), L"");
    }
    dltest::FastTime fast{100};
};

TEST_F(DriverFaults, ThatNeverEndStallTheDownloadWithoutCorruptingIt)
{
    HttpFault ignore;
    ignore.ignoreRange = true;
    HttpFault shortByOne;
    shortByOne.oneByteShort = true;
    // Both faults last for every request: an ignored range brings the whole file, and a short
    // answer never completes a range, so no pass can finish.
    for (const HttpFault& fault : {ignore, shortByOne}) {
        SCOPED_TRACE(fault.ignoreRange ? "range ignored" : "one byte short");
        server.clearRequests();
        server.setFault("/file.bin", fault);
        const std::wstring name = fault.ignoreRange ? L"ignored.bin" : L"short.bin";
        {
            dltest::LogCapture log;
            // The stall limit ends the run; the bounds below keep retries and logging from growing
            // with the wait.
            EXPECT_EQ(drive(name), DownloadStalled);
            // A pass that does not finish its range waits before the range is asked for again.
            EXPECT_LE(server.requestsFor("/file.bin").size(), 300u);
            EXPECT_LE(log.text().size(), 64u * 1024);
        }
        // What the task file counts as downloaded is the server's bytes, and no range lacking its
        // last byte counts as complete.
        CDownloadTaskManager saved("", scratch.ansi(name).c_str(), (scratch.ansi(name) + ".xml").c_str());
        // Reads back the task file that the run left beside the download.
        saved.readTaskFile();
        ASSERT_EQ(saved.taskCount(), 6);
        const std::string data = scratch.read(name);
        for (const auto& t : saved.tasks()) {
            const int64_t pos = t->DownloadedPos.load();
            const bool done = pos == t->EndPos;
            if (fault.oneByteShort) {
                // Each answer lacks its last byte, so no range may be recorded as reaching EndPos.
                EXPECT_FALSE(done) << t->TaskId;
            }
            // EndPos is inclusive, so a done range covers StartPos up to EndPos + 1 exclusive
            // (task 1: 0 to 1048576); task 6, the last, holds the content length in EndPos and
            // ends there. An unfinished range is checked up to DownloadedPos.
            const int64_t end = done ? (t->TaskId == 6 ? t->EndPos : t->EndPos + 1) : pos;
            // Nothing written yet for this range.
            if (end <= t->StartPos) continue;
            ASSERT_GE(static_cast<int64_t>(data.size()), end);
            EXPECT_EQ(
                testsupport::firstGeneratedMismatch(Seed, t->StartPos, data.data() + t->StartPos, end - t->StartPos),
                -1)
                << t->TaskId;
        }
    }
    // A file of one range needs no range support: it comes whole from its first byte.
    server.addGenerated("/small.bin", 5000, 3);
    // 5000 bytes fit in one range that starts at byte 0, so a whole-file answer to it is exactly
    // that range.
    server.setFault("/small.bin", ignore);
    EXPECT_EQ(drive(L"small.bin", "/small.bin"), DownloadComplete);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"small.bin"), 3, 5000), "");
}

TEST_F(DriverFaults, ThatAnswerEveryRangeWith503AreAskedAtMostTwiceASecondPerClient)
{
    // Many ranges: a wait per range alone would still ask for each of them every few seconds.
    constexpr int64_t Length = 256 * MiB;
    constexpr int Clients = 3;
    // HEAD gives a length so the download starts; every GET gets 503, so no range ever makes
    // progress.
    server.addHandler("/busy.bin", [](const testsupport::HttpRequest& request) {
        testsupport::HttpResponse response;
        if (request.method == "HEAD") {
            response.headers.push_back({"Content-Length", std::to_string(Length)});
        } else {
            response.status = 503;
            response.body = "busy";
        }
        return response;
    });
    std::vector<int> results(Clients, 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < Clients; ++i)
        clients.emplace_back([&, i] { results[i] = drive(L"busy" + std::to_wstring(i) + L".bin", "/busy.bin"); });
    for (std::thread& client : clients) client.join();
    for (int result : results) EXPECT_EQ(result, DownloadStalled);
    size_t gets = 0;
    for (const auto& r : server.requestsFor("/busy.bin")) gets += r.method == "GET" ? 1 : 0;
    // The clients must have tried at all; the bound below is two GETs a second for 30 s per
    // client: 3 × 2 × 30 = 180.
    EXPECT_GT(gets, 0u);
    // Each client ends after 30 s without progress.
    EXPECT_LE(gets, static_cast<size_t>(Clients) * 2 * 30);
}

TEST_F(DriverFaults, WithoutALengthDoNotStart)
{
    HttpFault noLength;
    noLength.noContentLength = true;
    // Set before the run, so the length probe meets the fault as well.
    server.setFault("/file.bin", noLength);
    dltest::LogCapture log;
    EXPECT_EQ(drive(L"nolength.bin"), DownloadIncomplete);
    EXPECT_TRUE(log.contains(" [Error]: Get ContentLength Fail, tried 5 times"));
}

TEST_F(ServerFaults, ChangedContentIsCaughtByTheLengthOrByTheDigest)
{
    // Same length: the ranges fetched before the change stay; only the digest can tell.
    const dltest::RunResult first = runDownloader(
        server.url("/file.bin"), scratch.ansi(L"c.bin"), 10,
        [&] {
            // At half a MiB a second, the first run is expected to stop unfinished, leaving ranges
            // of the old content.
            HttpFault slow;
            slow.throttleBytesPerSecond = MiB / 2;
            server.setFault("/file.bin", slow);
        },
        std::chrono::seconds(1));
    EXPECT_FALSE(first.finished);
    // Same length, new bytes: the resumed run keeps the old ranges beside new ones, so the file no
    // longer matches the new content's digest, and checkMD5 returns 0.
    const uint64_t seed = server.bumpGeneration("/file.bin");
    server.clearFaults();
    EXPECT_TRUE(runDownloader(server.url("/file.bin"), scratch.ansi(L"c.bin"), 10).finished);
    MD5 md5;
    const std::string now = testsupport::generatedBytes(seed, 0, Size);
    md5.update(now.data(), now.size());
    const std::string digest = md5.hexFinal();
    CDownLoadImpl impl;
    EXPECT_EQ(impl.checkMD5(scratch.path(L"c.bin"), widen(digest), L"", L""), 0);

    // Another length: the task file no longer describes the file; it starts again and ends cut to
    // the new length.
    server.addGenerated("/file.bin", Size - 2 * MiB, 77);
    dltest::LogCapture log;
    EXPECT_TRUE(runDownloader(server.url("/file.bin"), scratch.ansi(L"c.bin"), 10).finished);
    EXPECT_TRUE(log.contains(" taskinfo file error"));
    // The file ends cut to the new size, 4 MiB + 321, and matches seed 77.
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"c.bin"), 77, Size - 2 * MiB), "");
}

TEST_F(ServerFaults, RedirectedDownloadFetchesItsRangesFromTheTarget)
{
    server.addRedirect("/moved", "file.bin");
    EXPECT_TRUE(runDownloader(server.url("/moved"), scratch.ansi(L"r.bin"), 10).finished);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"r.bin"), Seed, Size), "");
    // Only the length probe goes to /moved, as HEAD; every ranged GET goes to the redirect's
    // target.
    for (const auto& r : server.requestsFor("/moved")) EXPECT_EQ(r.method, "HEAD");
    EXPECT_FALSE(server.requestsFor("/file.bin").empty());
}

TEST(Https, DownloadsOnlyFromAPeerTheTrustStoreVouchesFor)
{
    testsupport::TestCa ca("Download Test Root");
    ASSERT_TRUE(ca.valid());
    const testsupport::TestCertificate cert = ca.issueServer();
    TestHttpServer server;
    testsupport::TestHttpServerOptions options;
    options.plainHttp = false;
    options.tlsCertificateChainPem = cert.chainPem;
    options.tlsPrivateKeyPem = cert.keyPem;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    // 24 full ranges plus 5 bytes, which the count below expects to take 24 GETs.
    constexpr uint64_t SecureSize = 24 * MiB + 5;
    server.addGenerated("/secure.bin", SecureSize, 4);
    dltest::Scratch scratch;

    // Before the root is trusted, the run must fail to start, with init 6.
    EXPECT_EQ(runDownloader(server.tlsUrl("/secure.bin"), scratch.ansi(L"s.bin"), 10).init, 6);
    // Adds the test root to the platform trust store for the second run.
    ASSERT_TRUE(platform::trust().addTrustedRoot(ca.caPem()));
    const dltest::RunResult result = runDownloader(server.tlsUrl("/secure.bin"), scratch.ansi(L"s.bin"), 10);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(differenceFromGenerated(scratch.host(L"s.bin"), 4, SecureSize), "");
    // Each worker keeps its connection from task to task: one TLS handshake per worker, not per task.
    std::set<uint64_t> connections;
    size_t gets = 0;
    for (const auto& r : server.requestsFor("/secure.bin")) {
        if (r.method != "GET") continue;
        ++gets;
        connections.insert(r.connectionId);
    }
    // One GET per range: no range needed a retry.
    EXPECT_EQ(gets, 24u);
    // 24 GETs over at most 10 connections means that connections were reused across tasks.
    EXPECT_LE(connections.size(), 10u);
}

}  // namespace
