// The loopback test server as a real client (libcurl) sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CurlFetch.h"
#include "TestCa.h"
#include "HttpTokenBucket.h"
#include "TestHttpServer.h"

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

// The SetUp resource "/f" uses these, and bytesOf defaults to Seed, so bytesOf(a, n) is exactly
// bytes a..a+n-1 of "/f".
constexpr std::uint64_t Size = 1000;
constexpr std::uint64_t Seed = 5;

std::string bytesOf(std::uint64_t first, std::uint64_t count, std::uint64_t seed = Seed)
{
    return generatedBytes(seed, first, static_cast<std::size_t>(count));
}

class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        // A random suffix keeps concurrent test runs from sharing one directory.
        path_ = std::filesystem::temp_directory_path() / ("korvane-testserver-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload reports failure instead of throwing, so the destructor cannot
        // throw.
        std::filesystem::remove_all(path_, ec);
    }
    std::string write(const std::string& name, const std::string& content) const
    {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << content;
        // Returns the file's path so a test can pass it straight to addFile.
        return file.u8string();
    }

private:
    std::filesystem::path path_;
};

class TestHttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failure in SetUp skips the test body; lastError explains why the server did
        // not start.
        ASSERT_TRUE(server.start()) << server.lastError();
        server.addGenerated("/f", Size, Seed);
    }

    TestHttpServer server;
};

}  // namespace

TEST(GeneratedContent, BulkFillMatchesTheByteFunctionAtAnyAlignment)
{
    // The offsets and counts mix values that are and are not multiples of 8, plus an offset beyond
    // 32 bits, and each bulk byte must equal generatedByte at the same position.
    for (std::uint64_t offset : {0ull, 3ull, 8ull, (5ull << 30) + 5}) {
        for (std::size_t count : {1u, 7u, 8u, 100u}) {
            const std::string bulk = generatedBytes(9, offset, count);
            for (std::size_t k = 0; k < count; ++k)
                ASSERT_EQ(static_cast<std::uint8_t>(bulk[k]), generatedByte(9, offset + k)) << offset << "+" << k;
            EXPECT_EQ(firstGeneratedMismatch(9, offset, bulk.data(), count), -1);
        }
    }
    std::string changed = generatedBytes(9, 100, 300);
    // Flips the lowest bit of one byte; the mismatch is reported as an index into the buffer
    // (213), not as the content offset (313).
    changed[213] = static_cast<char>(changed[213] ^ 1);
    EXPECT_EQ(firstGeneratedMismatch(9, 100, changed.data(), changed.size()), 213);
    EXPECT_NE(generatedBytes(1, 0, 64), generatedBytes(2, 0, 64));
}

TEST_F(TestHttpServerTest, AnswersSingleByteRanges)
{
    struct Case {
        const char* range;
        long status;
        const char* contentRange;
        std::uint64_t first;
        std::uint64_t length;
    };
    const Case cases[] = {
        {"", 200, "", 0, 1000},
        {"0-99", 206, "bytes 0-99/1000", 0, 100},
        {"990-", 206, "bytes 990-999/1000", 990, 10},
        {"-10", 206, "bytes 990-999/1000", 990, 10},
        {"-5000", 206, "bytes 0-999/1000", 0, 1000},
        {"995-2000", 206, "bytes 995-999/1000", 995, 5},
        {"999-999", 206, "bytes 999-999/1000", 999, 1},
        {"1000-", 416, "bytes */1000", 0, 0},
        {"1000-1005", 416, "bytes */1000", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        FetchOptions o;
        o.range = c.range;
        const FetchResult r = fetch(server.url("/f"), o);
        ASSERT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Content-Range"), c.contentRange);
        EXPECT_EQ(r.header("Accept-Ranges"), "bytes");
        // A 416 answer has no ranged body, so length and content are checked only for served
        // ranges.
        if (c.status != 416) {
            EXPECT_EQ(r.header("Content-Length"), std::to_string(c.length));
            EXPECT_EQ(r.body, bytesOf(c.first, c.length));
        }
    }

    FetchOptions head;
    head.method = "HEAD";
    head.range = "0-99";
    const FetchResult r = fetch(server.url("/f"), head);
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.header("Content-Length"), "100");
    // A HEAD request still reports the range's Content-Length of 100 but carries no body.
    EXPECT_TRUE(r.body.empty());
}

TEST_F(TestHttpServerTest, ServesStaticFileAndGeneratedContentWholeAndByRange)
{
    TempDir dir;
    const std::string text = "static text that a test wrote to disk";
    server.addStatic("/static.txt", text, "text/plain");
    server.addFile("/file.bin", dir.write("file.bin", text));
    server.addGenerated("/gen.bin", text.size(), 77);

    // Static text, a disk file and generated bytes must behave the same, both whole and for the
    // range 5-9.
    const std::pair<const char*, std::string> kinds[] = {
        {"/static.txt", text}, {"/file.bin", text}, {"/gen.bin", bytesOf(0, text.size(), 77)}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        EXPECT_EQ(fetch(server.url(kind.first)).body, kind.second);
        FetchOptions o;
        o.range = "5-9";
        const FetchResult r = fetch(server.url(kind.first), o);
        EXPECT_EQ(r.status, 206);
        EXPECT_EQ(r.body, kind.second.substr(5, 5));
    }
    EXPECT_EQ(fetch(server.url("/static.txt")).header("Content-Type"), "text/plain");
    EXPECT_EQ(fetch(server.url("/missing")).status, 404);
}

TEST_F(TestHttpServerTest, ServesAnyByteOfAFileOfSeveralGiB)
{
    // Both the file size and the offset go past 32 bits: 6 << 30 = 6442450944 and (5 << 30) + 123
    // = 5368709243.
    const std::uint64_t size = 6ull << 30;
    const std::uint64_t first = (5ull << 30) + 123;
    server.addGenerated("/huge.bin", size, 42);

    FetchOptions head;
    head.method = "HEAD";
    EXPECT_EQ(fetch(server.url("/huge.bin"), head).header("Content-Length"), "6442450944");

    FetchOptions o;
    o.range = std::to_string(first) + "-" + std::to_string(first + 4095);
    const FetchResult r = fetch(server.url("/huge.bin"), o);
    EXPECT_EQ(r.status, 206);
    // The last byte is 5368709243 + 4095 = 5368713338, which gives 4096 bytes.
    EXPECT_EQ(r.header("Content-Range"), "bytes 5368709243-5368713338/6442450944");
    ASSERT_EQ(r.body.size(), 4096u);
    EXPECT_EQ(firstGeneratedMismatch(42, first, r.body.data(), r.body.size()), -1);
}

TEST_F(TestHttpServerTest, EachFaultIsSeenByTheClient)
{
    struct Case {
        const char* name;
        HttpFault fault;
        FetchOptions options;
        std::function<void(const FetchResult&)> check;
    };
    // Builds an HttpFault from a lambda, so each case sets only the fields it tests.
    auto fault = [](auto set) {
        HttpFault f;
        set(f);
        return f;
    };
    // An empty range sets no Range header, because fetch sets CURLOPT_RANGE only for non-empty
    // text; timeoutMs 0 means no client timeout.
    auto ranged = [](const char* range, long timeoutMs = 0) {
        FetchOptions o;
        o.range = range;
        o.timeoutMs = timeoutMs;
        return o;
    };
    const std::vector<Case> cases = {
        {"ignore range", fault([](HttpFault& f) { f.ignoreRange = true; }), ranged("10-19"),
         [](const FetchResult& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body, bytesOf(0, Size));
             EXPECT_FALSE(hasHeader(r.headers, "Content-Range"));
             EXPECT_FALSE(hasHeader(r.headers, "Accept-Ranges"));
         }},
        {"error status with body", fault([](HttpFault& f) {
             f.errorStatus = 503;
             f.errorBody = "<html>busy</html>";
         }),
         ranged("10-19"),
         [](const FetchResult& r) {
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_EQ(r.status, 503);
             EXPECT_EQ(r.body, "<html>busy</html>");
         }},
        {"error status with default page", fault([](HttpFault& f) { f.errorStatus = 404; }), ranged(""),
         [](const FetchResult& r) {
             EXPECT_EQ(r.status, 404);
             EXPECT_NE(r.body.find("<h1>404 Not Found</h1>"), std::string::npos);
             EXPECT_EQ(r.header("Content-Type"), "text/html");
         }},
        {"stall before headers", fault([](HttpFault& f) { f.stallBeforeHeaders = HttpFault::UntilStop; }),
         ranged("", 300),
         [](const FetchResult& r) {
             // No status line arrives before the 300 ms client timeout, so the recorded status
             // stays 0.
             EXPECT_EQ(r.code, CURLE_OPERATION_TIMEDOUT);
             EXPECT_EQ(r.status, 0);
         }},
        {"stall after headers", fault([](HttpFault& f) { f.stallAfterHeaders = HttpFault::UntilStop; }),
         ranged("", 300),
         [](const FetchResult& r) {
             // The headers arrived, so the status is known, but no body byte came before the
             // timeout.
             EXPECT_EQ(r.code, CURLE_OPERATION_TIMEDOUT);
             EXPECT_EQ(r.status, 200);
             EXPECT_TRUE(r.body.empty());
         }},
        {"short stall, then the answer", fault([](HttpFault& f) {
             f.stallBeforeHeaders = 100ms;
             f.stallAfterHeaders = 100ms;
         }),
         ranged(""),
         [](const FetchResult& r) {
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_EQ(r.body, bytesOf(0, Size));
         }},
        {"drop after N body bytes", fault([](HttpFault& f) { f.dropAfterBodyBytes = 100; }), ranged(""),
         [](const FetchResult& r) {
             // The server declared 1000 bytes but closed after 100, which curl reports as a
             // partial file.
             EXPECT_EQ(r.code, CURLE_PARTIAL_FILE);
             EXPECT_EQ(r.header("Content-Length"), "1000");
             EXPECT_EQ(r.body, bytesOf(0, 100));
         }},
        {"one byte short", fault([](HttpFault& f) { f.oneByteShort = true; }), ranged("100-199"),
         [](const FetchResult& r) {
             // A 100-byte range delivered as 99 bytes.
             EXPECT_EQ(r.code, CURLE_PARTIAL_FILE);
             EXPECT_EQ(r.header("Content-Length"), "100");
             EXPECT_EQ(r.body, bytesOf(100, 99));
         }},
        {"lower-case header names", fault([](HttpFault& f) { f.lowerCaseHeaders = true; }), ranged("0-9"),
         [](const FetchResult& r) {
             // Checks the raw header text, because the names must appear in lower case on the
             // wire.
             EXPECT_NE(r.headerText.find("\r\ncontent-range: bytes 0-9/1000\r\n"), std::string::npos);
             EXPECT_EQ(r.headerText.find("Content-"), std::string::npos);
             EXPECT_EQ(r.body, bytesOf(0, 10));
         }},
        {"no Content-Length", fault([](HttpFault& f) { f.noContentLength = true; }), ranged(""),
         [](const FetchResult& r) {
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_FALSE(hasHeader(r.headers, "Content-Length"));
             // With no length header, the body ends when the server closes the connection.
             EXPECT_EQ(r.header("Connection"), "close");
             EXPECT_EQ(r.body, bytesOf(0, Size));
         }},
        {"wrong Content-Range", fault([](HttpFault& f) { f.wrongContentRange = true; }), ranged("10-19"),
         [](const FetchResult& r) {
             EXPECT_EQ(r.status, 206);
             // The declared range and the bytes sent are both shifted by one, to 11-20.
             EXPECT_EQ(r.header("Content-Range"), "bytes 11-20/1000");
             EXPECT_EQ(r.body, bytesOf(11, 10));
         }},
        {"range answered with 200", fault([](HttpFault& f) { f.rangeAs200 = true; }), ranged("10-19"),
         [](const FetchResult& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_FALSE(hasHeader(r.headers, "Content-Range"));
             // The body is the requested slice 10-19, yet the answer is 200 with no Content-Range.
             EXPECT_EQ(r.body, bytesOf(10, 10));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setFault("/f", c.fault);
        c.check(fetch(server.url("/f"), c.options));
        // The server's record must mark each of these requests as faulted.
        EXPECT_TRUE(server.requests().back().faulted);
    }
}

TEST_F(TestHttpServerTest, FaultForTheFirstRequestsOnlyThenBehaves)
{
    HttpFault failing;
    failing.errorStatus = 500;
    failing.onlyFirstRequests = 2;
    server.setFault("/f", failing);
    std::vector<long> statuses;
    for (int i = 0; i < 4; ++i) statuses.push_back(fetch(server.url("/f")).status);
    // onlyFirstRequests = 2 fails exactly the first two requests; the third and fourth get the
    // normal answer.
    EXPECT_EQ(statuses, (std::vector<long>{500, 500, 200, 200}));
    const auto records = server.requestsFor("/f");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[1].faulted);
    EXPECT_FALSE(records[2].faulted);
}

TEST_F(TestHttpServerTest, BumpedGenerationServesOtherBytes)
{
    const std::string before = fetch(server.url("/f")).body;
    // The new seed is returned and reported by contentSeed, and the content is derived from it, so
    // the same path now serves different bytes.
    const std::uint64_t seed = server.bumpGeneration("/f");
    EXPECT_EQ(server.contentSeed("/f"), seed);
    const std::string after = fetch(server.url("/f")).body;
    EXPECT_EQ(before, bytesOf(0, Size));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, bytesOf(0, Size, seed));
}

TEST(HttpTokenBucket, LetsThroughNoMoreThanTheRateOverSimulatedTime)
{
    // A sender that always takes as much as it may, on a simulated clock: over ten seconds the bucket
    // passes the rate's worth plus at most one burst, and it never stalls the sender for good.
    HttpTokenBucket bucket;
    bucket.setRate(64 * 1024);
    // take is given this simulated clock instead of reading real time, so the loop covers ten
    // seconds instantly.
    auto now = HttpTokenBucket::Clock::now() + std::chrono::milliseconds(1);
    std::chrono::nanoseconds wait{};
    const auto end = now + std::chrono::seconds(10);
    uint64_t sent = 0;
    while (now < end) {
        const size_t got = bucket.take(16 * 1024, wait, now);
        sent += got;
        // Each call must either hand out bytes or name a positive wait; otherwise now would never
        // advance and the loop would never end.
        ASSERT_TRUE(got > 0 || wait.count() > 0);
        // The clock advances only when nothing was granted, and then by exactly the wait the
        // bucket asked for.
        now += got > 0 ? std::chrono::nanoseconds(0) : wait;
    }
    // At 65536 bytes per second, ten seconds allow 655360 bytes plus one 16384-byte burst (671744
    // in all); the lower bound of nine seconds' worth (589824) shows the sender was not starved.
    EXPECT_LE(sent, 10u * 64 * 1024 + 16 * 1024);
    EXPECT_GE(sent, 9u * 64 * 1024);
}

TEST_F(TestHttpServerTest, StopEndsStallsAndSlowTransfers)
{
    // At 1024 bytes per second, 1 MiB would take about 1024 seconds, so only stop can end the
    // transfer within the test.
    server.addGenerated("/slow", 1 << 20, 3);
    HttpFault stall, slow;
    stall.stallAfterHeaders = HttpFault::UntilStop;
    slow.throttleBytesPerSecond = 1024;
    server.setFault("/f", stall);
    server.setFault("/slow", slow);
    FetchResult stalled, throttled;
    std::thread a([&] { stalled = fetch(server.url("/f")); });
    std::thread b([&] { throttled = fetch(server.url("/slow")); });
    // Waits until both requests have reached the server, so stop hits both mid-answer.
    EXPECT_TRUE(server.waitForRequests(2, 10s));
    server.stop();
    a.join();
    b.join();
    EXPECT_NE(stalled.code, CURLE_OK);
    EXPECT_NE(throttled.code, CURLE_OK);
    // Neither answer was finished, and stop must leave no connection open.
    for (const HttpRecord& r : server.requests()) EXPECT_FALSE(r.complete) << r.path;
    EXPECT_EQ(server.openConnections(), 0u);
}

TEST_F(TestHttpServerTest, RedirectsAreFollowedByTheClient)
{
    server.addStatic("/target", "target body");
    server.addStatic("/dir/target", "dir target body");
    server.addRedirect("/relative", "/target");
    // "../target" is resolved against "/dir/sub/", giving "/dir/target".
    server.addRedirect("/dir/sub/page", "../target");
    server.addRedirect("/absolute", server.url("/target"), 301);
    // Four 307 hops that end at "/target".
    server.addRedirectChain("/chain", 4, "/target", 307);
    server.addRedirect("/loop-a", "/loop-b");
    server.addRedirect("/loop-b", "/loop-a");

    struct Case {
        const char* path;
        const char* body;
        long redirects;
        const char* finalPath;
    };
    const Case cases[] = {
        {"/relative", "target body", 1, "/target"},
        {"/dir/sub/page", "dir target body", 1, "/dir/target"},
        {"/absolute", "target body", 1, "/target"},
        {"/chain", "target body", 4, "/target"},
    };
    FetchOptions follow;
    follow.follow = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FetchResult r = fetch(server.url(c.path), follow);
        EXPECT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.redirects, c.redirects);
        EXPECT_EQ(r.effectiveUrl, server.url(c.finalPath));
    }

    follow.maxRedirects = 5;
    // "/loop-a" and "/loop-b" point at each other, so the client gives up after maxRedirects hops.
    EXPECT_EQ(fetch(server.url("/loop-a"), follow).code, CURLE_TOO_MANY_REDIRECTS);

    // A header probe sees every hop's header block.
    follow.method = "HEAD";
    const FetchResult probe = fetch(server.url("/chain"), follow);
    std::size_t blocks = 0;
    // Counts the 307 status lines; ++at moves past each match so the next search does not find it
    // again.
    for (std::size_t at = 0; (at = probe.headerText.find("HTTP/1.1 307", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, 4u);
    // headers holds only the final 200 block, which has no Location; 11 is the length of "target
    // body", reported even for HEAD.
    EXPECT_EQ(probe.header("Location"), "");
    EXPECT_EQ(probe.header("Content-Length"), "11");
}

TEST(TestHttpServerTls, ServesHttpsWithATestCaAndIsRefusedByAClientThatDoesNotTrustIt)
{
    // The server certificate comes from an intermediate, so the server must send the chain it was given.
    const TestCa root("Server Test Root CA");
    const TestCa intermediate = root.issueIntermediate("Server Test Intermediate CA");
    const TestCertificate cert = intermediate.issueServer({"localhost"}, {"127.0.0.1"});
    const TestCa stranger("Unrelated Test CA");
    ASSERT_TRUE(cert.valid());
    ASSERT_TRUE(stranger.valid());
    TempDir dir;
    FetchOptions trusting, distrusting;
    trusting.caFile = dir.write("ca.pem", root.caPem());
    distrusting.caFile = dir.write("other.pem", stranger.caPem());

    TestHttpServer server;
    TestHttpServer::Options options;
    options.plainHttp = false;
    options.tlsCertificateChainPem = cert.chainPem;
    options.tlsPrivateKeyPem = cert.keyPem;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    // With plain HTTP off, the test expects port() to report 0.
    EXPECT_EQ(server.port(), 0);
    server.addGenerated("/f", 300 * 1024, 8);

    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const FetchResult r = fetch(server.tlsUrl("/f", host), trusting);
        ASSERT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body.size(), 300u * 1024);
        EXPECT_EQ(firstGeneratedMismatch(8, 0, r.body.data(), r.body.size()), -1);
    }
    // A CA file that does not contain the issuing root makes peer verification fail.
    EXPECT_EQ(fetch(server.tlsUrl("/f"), distrusting).code, CURLE_PEER_FAILED_VERIFICATION);

    trusting.range = "100-199";
    EXPECT_EQ(fetch(server.tlsUrl("/f"), trusting).body, generatedBytes(8, 100, 100));
    EXPECT_TRUE(server.requests().back().tls);

    TestHttpServer mismatched;
    // A key from an unrelated CA does not match the certificate, so start must fail and explain
    // why.
    options.tlsPrivateKeyPem = stranger.keyPem();
    EXPECT_FALSE(mismatched.start(options));
    EXPECT_NE(mismatched.lastError(), "");
}

TEST_F(TestHttpServerTest, ServesTwentyConnectionsAtOnce)
{
    constexpr std::size_t Clients = 20;
    // Each answer waits until every client's request is in: a server that served one connection at a
    // time would answer 503.
    server.addHandler("/barrier", [this](const HttpRequest&) {
        HttpResponse response;
        // Each handler waits for all 20 requests to be recorded; one that gives up answers 503.
        if (!server.waitForRequests(Clients, 30s)) response.status = 503;
        response.body = "together";
        return response;
    });
    std::vector<FetchResult> results(Clients);
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < Clients; ++i)
        clients.emplace_back([&, i] { results[i] = fetch(server.url("/barrier")); });
    for (auto& t : clients) t.join();
    std::set<std::uint64_t> connections;
    for (const FetchResult& r : results) {
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "together");
    }
    for (const HttpRecord& r : server.requests()) connections.insert(r.connectionId);
    // Twenty distinct connection ids show that each client had a connection of its own.
    EXPECT_EQ(connections.size(), Clients);
}

TEST_F(TestHttpServerTest, KeepsConnectionsAliveUntilTheClientAsksToClose)
{
    CurlHandle handle;
    // Sharing one handle lets curl reuse its connection for the first three requests.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fetch(server.url("/f"), {}, handle.get()).status, 200);
    FetchOptions closing;
    closing.headers = {"Connection: close"};
    EXPECT_EQ(fetch(server.url("/f"), closing, handle.get()).header("Connection"), "close");
    EXPECT_EQ(fetch(server.url("/f"), {}, handle.get()).status, 200);

    const auto records = server.requests();
    ASSERT_EQ(records.size(), 5u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(records[i].connectionId, records[0].connectionId);
    EXPECT_NE(records[4].connectionId, records[0].connectionId);
    // The fourth request asked to close, so the fifth had to open a new connection, making two
    // accepts in total.
    EXPECT_EQ(server.connectionsAccepted(), 2u);
}

TEST_F(TestHttpServerTest, HandlersSeeTheRequestAndTheRecordKeepsIt)
{
    server.addHandler("/api/echo", [](const HttpRequest& request) {
        HttpResponse response;
        response.status = 201;
        response.headers = {{"X-Echo-Method", request.method}, {"Content-Type", "text/plain"}};
        response.body = request.path + "|" + request.query + "|" + request.header("x-mixed-case") + "|" +
                        std::to_string(request.body.size());
        return response;
    });
    server.setFallbackHandler([](const HttpRequest& request) {
        HttpResponse response;
        response.body = "fallback " + request.path;
        return response;
    });

    FetchOptions post;
    post.method = "POST";
    post.postBody = "v=1&tid=UA-1&el=a label";
    post.headers = {"X-Mixed-Case: Value"};
    const FetchResult r = fetch(server.url("/api/echo?a=1&b=two"), post);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.header("X-Echo-Method"), "POST");
    // The header lookup ignores case, so "x-mixed-case" finds "X-Mixed-Case"; 23 is the length of
    // "v=1&tid=UA-1&el=a label".
    EXPECT_EQ(r.body, "/api/echo|a=1&b=two|Value|23");

    post.postBody = generatedBytes(1, 0, 2 << 20);  // large enough for curl to ask for 100-continue
    // The echoed 2097152 (2 << 20) shows that the whole large body reached the handler.
    EXPECT_EQ(fetch(server.url("/api/echo"), post).body, "/api/echo||Value|2097152");
    EXPECT_EQ(fetch(server.url("/anything/else")).body, "fallback /anything/else");

    FetchOptions ranged;
    ranged.range = "0-9";
    fetch(server.url("/f"), ranged);

    const auto records = server.requests();
    ASSERT_EQ(records.size(), 4u);
    const HttpRecord& first = records[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/api/echo?a=1&b=two");
    EXPECT_EQ(first.path, "/api/echo");
    EXPECT_EQ(first.query, "a=1&b=two");
    EXPECT_EQ(headerValue(first.headers, "X-Mixed-Case"), "Value");
    // The record keeps header names as the client sent them, not case-folded.
    EXPECT_TRUE(std::any_of(first.headers.begin(), first.headers.end(),
                            [](const auto& h) { return h.first == "X-Mixed-Case"; }));
    EXPECT_EQ(first.body, "v=1&tid=UA-1&el=a label");
    EXPECT_EQ(first.status, 201);
    // bodyBytesSent counts the bytes of the echoed body.
    EXPECT_EQ(first.bodyBytesSent, r.body.size());
    EXPECT_TRUE(first.complete);
    EXPECT_FALSE(first.hasRange);
    EXPECT_EQ(records[1].body.size(), 2u << 20);
    // records[2] is the fallback request and records[3] is the ranged fetch of "/f".
    EXPECT_TRUE(records[3].hasRange);
    EXPECT_EQ(records[3].range, "bytes=0-9");
    EXPECT_EQ(records[3].status, 206);
    EXPECT_EQ(records[3].bodyBytesSent, 10u);

    // Clearing drops every stored record, so the count returns to zero.
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}
