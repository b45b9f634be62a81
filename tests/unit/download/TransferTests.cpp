// The HTTP transfers of the engine: header requests, page fetches, form posts, their TLS peer
// checks, the schemes they speak and the log texts of libcurl's results.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "src/AutoResetEvent.h"
#include "src/CDownloadThread.h"
#include "src/CLibcurlTool.h"
#include "weblog/CurlPoster.h"
#include "DownloadTestWorld.h"
#include "TestCa.h"
#include "TestHttpServer.h"
#include "platform/network.h"
#include "platform/trust.h"

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::TestHttpServer;

namespace {

size_t countOf(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(Transfers, HeaderRequestKeepsTheHeadersOfEveryHopInOrder)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/end", 4242, 1);
    server.addRedirectChain("/hop", 2, "/end");
    CLibcurlTool tool;
    std::string headers;
    ASSERT_EQ(tool.getHeader(server.url("/hop").c_str(), headers), CURLE_OK);
    EXPECT_EQ(countOf(headers, "HTTP/1.1 "), 3u);
    const size_t first = headers.find("Location: /hop/1");
    const size_t second = headers.find("Location: /end");
    const size_t last = headers.find("Content-Length: 4242");
    EXPECT_TRUE(first < second && second < last) << headers;
}

// The page fetch and the header check of a silent server end once their stop says so.
TEST(Transfers, GiveUpOnASilentServerOnceStopped)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/page", 100, 1);
    testsupport::HttpFault silent;
    silent.stallBeforeHeaders = testsupport::HttpFault::UntilStop;
    server.setFault("/page", silent);
    for (const bool headersOnly : {true, false}) {
        SCOPED_TRACE(headersOnly ? "header check" : "page fetch");
        server.clearRequests();
        std::atomic<bool> stop{false};
        CLibcurlTool tool;
        tool.setStop([&stop] { return stop.load(); });
        auto request = std::async(std::launch::async, [&] {
            std::string text;
            return headersOnly ? tool.getHeader(server.url("/page").c_str(), text)
                               : tool.getContent(server.url("/page").c_str(), 0, 1000, text);
        });
        ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
        stop = true;
        const bool ended = request.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        EXPECT_TRUE(ended);
        if (!ended) server.stop();
        EXPECT_EQ(request.get(), CURLE_ABORTED_BY_CALLBACK);
    }
}

TEST(Transfers, BodyFetchKeepsAtMostTheBytesAskedFor)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addStatic("/page", "<html>data-dl-url='x'</html>");
    CLibcurlTool tool;
    std::string body;
    ASSERT_EQ(tool.getContent(server.url("/page").c_str(), 0, 200000, body), CURLE_OK);
    EXPECT_EQ(body, "<html>data-dl-url='x'</html>");
    CLibcurlTool second;
    ASSERT_EQ(second.getContent(server.url("/page").c_str(), 0, 6, body), CURLE_OK);
    EXPECT_EQ(body, "<html>");
}

// The multi handle a worker keeps may have its messages read by another of its users: a transfer
// whose end was never reported to the tool is not taken for a success.
TEST(Transfers, ATransferWhoseEndIsNotReportedIsNoSuccess)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/cut", 4096, 1);
    testsupport::HttpFault cut;
    cut.dropAfterBodyBytes = 100;
    server.setFault("/cut", cut);
    server.addGenerated("/silent", 100, 2);
    testsupport::HttpFault silent;
    silent.stallBeforeHeaders = testsupport::HttpFault::UntilStop;
    server.setFault("/silent", silent);

    CURLM* multi = curl_multi_init();
    CURL* mine = curl_easy_init();
    CURL* other = curl_easy_init();
    ASSERT_TRUE(multi && mine && other);
    std::string otherBody;
    curl_easy_setopt(other, CURLOPT_URL, server.url("/silent").c_str());
    curl_easy_setopt(other, CURLOPT_WRITEFUNCTION, writeStringFunc);
    curl_easy_setopt(other, CURLOPT_WRITEDATA, &otherBody);
    ASSERT_EQ(curl_multi_add_handle(multi, other), CURLM_OK);
    bool taken = false;
    {
        CLibcurlTool tool(mine, multi);
        // Takes the cut transfer's message, then lets the multi handle run dry.
        tool.setStop([&] {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->easy_handle != mine || taken) continue;
                taken = true;
                curl_multi_remove_handle(multi, other);
            }
            return false;
        });
        std::string body;
        EXPECT_NE(tool.getContent(server.url("/cut").c_str(), 0, 1 << 20, body), CURLE_OK);
    }
    EXPECT_TRUE(taken);
    if (!taken) curl_multi_remove_handle(multi, other);
    server.stop();
    curl_easy_cleanup(other);
    curl_easy_cleanup(mine);
    curl_multi_cleanup(multi);
}

// A page that never ends: the fetch stops once it has the bytes asked for, so what the server could
// send stays within the socket buffers. A fetch that read on would hold the page in memory; past
// a bound far above those buffers the server is stopped, which ends such a fetch, and the test fails.
TEST(Transfers, AnEndlessPageIsReadOnlyUpToTheBytesAskedFor)
{
    constexpr std::uint64_t Endless = std::uint64_t{1} << 50;
    constexpr std::uint64_t SentBound = std::uint64_t{64} << 20;
    constexpr size_t Asked = 200000;
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/endless.html", Endless, 9);
    testsupport::HttpFault noLength;
    noLength.noContentLength = true;
    server.setFault("/endless.html", noLength);

    std::string body;
    CURLcode result = CURLE_OK;
    std::atomic<bool> done{false};
    std::thread fetch([&] {
        result = CLibcurlTool().getContent(server.url("/endless.html").c_str(), 0, Asked, body);
        done = true;
    });
    std::uint64_t mostSent = 0;
    while (!done) {
        for (const testsupport::HttpRecord& record : server.requestsFor("/endless.html"))
            mostSent = std::max(mostSent, record.bodyBytesSent);
        if (mostSent > SentBound) server.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fetch.join();
    EXPECT_LE(mostSent, SentBound) << "the fetch read on past the bytes asked for";
    EXPECT_EQ(result, CURLE_OK);
    ASSERT_EQ(body.size(), Asked);
    EXPECT_EQ(testsupport::firstGeneratedMismatch(server.contentSeed("/endless.html"), 0, body.data(), body.size()),
              -1);
}

TEST(Transfers, VerifyThePeerAgainstTheGivenCaOrTheTrustStore)
{
    testsupport::TestCa ca;
    ASSERT_TRUE(ca.valid());
    const testsupport::TestCertificate cert = ca.issueServer();
    TestHttpServer server;
    testsupport::TestHttpServerOptions options;
    options.tlsCertificateChainPem = cert.chainPem;
    options.tlsPrivateKeyPem = cert.keyPem;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    server.addHandler("/api/exception/send", [](const HttpRequest& request) {
        HttpResponse response;
        response.body = "got " + request.body;
        return response;
    });
    server.addGenerated("/file", 10, 1);
    dltest::Scratch scratch;
    ASSERT_TRUE(scratch.write(L"ca.pem", ca.caPem()));
    const std::string caFile = scratch.host(L"ca.pem");
    const std::string url = server.tlsUrl("/api/exception/send");

    CLibcurlTool tool;
    std::string answer;
    EXPECT_EQ(tool.httpPost(url, "pid=1&type=2", &answer, caFile.c_str()), 0);
    EXPECT_EQ(answer, "got pid=1&type=2");
    std::string refused;
    EXPECT_EQ(tool.httpPost(url, "pid=1", &refused, nullptr), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE(refused.empty());
    std::string headers;
    EXPECT_EQ(tool.getHeader(server.tlsUrl("/file").c_str(), headers), CURLE_PEER_FAILED_VERIFICATION);
    // A certificate that does not name the host is refused too.
    const testsupport::TestCertificate nameOnly = ca.issueServer({"localhost"}, {});
    TestHttpServer otherServer;
    options.tlsCertificateChainPem = nameOnly.chainPem;
    options.tlsPrivateKeyPem = nameOnly.keyPem;
    ASSERT_TRUE(otherServer.start(options)) << otherServer.lastError();
    CLibcurlTool other;
    EXPECT_EQ(other.httpPost(otherServer.tlsUrl("/api/exception/send"), "x", &answer, caFile.c_str()),
              CURLE_PEER_FAILED_VERIFICATION);
}

// One download worker's ranged GET of a whole file of `length` bytes into `outFile`; the task's
// position afterwards.
int64_t rangedGet(const std::string& url, int64_t length, const std::string& outFile)
{
    FILE* file = std::fopen(outFile.c_str(), "wb+");
    if (!file) return -1;
    int64_t position = 0;
    {
        dltest::LoneWorker lone(file, length, url);
        lone.worker.Run();
        position = lone.task.DownloadedPos.load();
    }
    std::fclose(file);
    return position;
}

// Every handle speaks http and https only, for the first request and for redirects: another scheme
// ends with libcurl's unsupported-protocol result, and a local file is neither read nor written.
TEST(Transfers, OnlyHttpAndHttpsAreSpokenEvenAfterARedirect)
{
    testsupport::TestCa ca("Scheme Test Root");
    ASSERT_TRUE(ca.valid());
    const testsupport::TestCertificate cert = ca.issueServer();
    TestHttpServer server;
    testsupport::TestHttpServerOptions options;
    options.tlsCertificateChainPem = cert.chainPem;
    options.tlsPrivateKeyPem = cert.keyPem;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    ASSERT_TRUE(platform::trust().addTrustedRoot(ca.caPem()));
    constexpr int64_t DataSize = 4000;
    server.addGenerated("/data", DataSize, 3);

    dltest::Scratch scratch;
    const std::string secret = "a local file that no transfer may read";
    ASSERT_TRUE(scratch.write(L"secret.txt", secret));
    std::string fileUrl = scratch.host(L"secret.txt");
    std::replace(fileUrl.begin(), fileUrl.end(), '\\', '/');
    fileUrl = (fileUrl.front() == '/' ? "file://" : "file:///") + fileUrl;
    // Were ftp spoken, this would end in a refused connection instead.
    const std::string ftpUrl = "ftp://127.0.0.1:1/data";
    server.addRedirect("/to-file", fileUrl);
    server.addRedirect("/to-ftp", ftpUrl);

#ifdef _WIN32
    // The Windows build's libcurl has no file: support at all and takes such a redirect for a bad URL.
    constexpr CURLcode RedirectToFileRefusal = CURLE_URL_MALFORMAT;
#else
    constexpr CURLcode RedirectToFileRefusal = CURLE_UNSUPPORTED_PROTOCOL;
#endif
    struct Case {
        std::string url;
        CURLcode expected;
        bool redirect;
    };
    const Case cases[] = {
        {fileUrl, CURLE_UNSUPPORTED_PROTOCOL, false},
        {ftpUrl, CURLE_UNSUPPORTED_PROTOCOL, false},
        {server.url("/to-file"), RedirectToFileRefusal, true},
        {server.url("/to-ftp"), CURLE_UNSUPPORTED_PROTOCOL, true},
        {server.url("/data"), CURLE_OK, false},
        {server.tlsUrl("/data", "localhost"), CURLE_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CURLcode expected = c.expected;
        const bool spoken = expected == CURLE_OK;
        const char* url = c.url.c_str();
        std::string headers;
        EXPECT_EQ(CLibcurlTool().getHeader(url, headers), expected);
        std::string body;
        EXPECT_EQ(CLibcurlTool().getContent(url, 0, 1 << 20, body), expected);
        EXPECT_EQ(body.find(secret), std::string::npos);
        // The form post follows no redirect: it ends at the redirect's answer.
        std::string answer;
        EXPECT_EQ(CLibcurlTool().httpPost(c.url, "pid=1&type=2", &answer, nullptr), c.redirect ? CURLE_OK : expected);
        EXPECT_EQ(answer.find(secret), std::string::npos);
        CurlPoster poster;
        EXPECT_EQ(poster.Post(c.url, "", "v=1&t=event"), expected);
        EXPECT_EQ(poster.Response().find(secret), std::string::npos);

        dltest::LogCapture log;
        EXPECT_EQ(rangedGet(c.url, DataSize, scratch.host(L"out.bin")), spoken ? DataSize : 0);
        EXPECT_EQ(log.contains(expected == CURLE_URL_MALFORMAT ? " Curl RemotePath Error" : " ProtoControl Unsupport!"),
                  !spoken);
        EXPECT_EQ(scratch.read(L"out.bin").size(), spoken ? static_cast<size_t>(DataSize) : 0u);

        platform::HttpGetRequest request;
        request.url = c.url;
        request.timeoutMs = 10000;
        const platform::HttpGetResult got = platform::network().httpGet(request);
        if (c.redirect) {
            // WinINet follows no redirect to another scheme: the answer is the redirect itself.
            EXPECT_TRUE(got.error == 12006u || (got.error == 0 && got.status == 302u)) << got.error;
        } else {
            EXPECT_EQ(got.error, spoken ? 0u : 12006u);  // WinINet's unrecognised scheme
        }
        EXPECT_EQ(got.body.find(secret), std::string::npos);
    }
    EXPECT_EQ(scratch.read(L"secret.txt"), secret);
}

// Handles share TLS sessions: a new connection to a server seen before resumes the session, so the
// download's workers do not each pay for a full handshake and a chain check.
TEST(Transfers, ANewHandleResumesTheTlsSessionOfAnEarlierOne)
{
    testsupport::TestCa ca("Session Test Root");
    ASSERT_TRUE(ca.valid());
    const testsupport::TestCertificate cert = ca.issueServer();
    TestHttpServer server;
    testsupport::TestHttpServerOptions options;
    options.plainHttp = false;
    options.tlsCertificateChainPem = cert.chainPem;
    options.tlsPrivateKeyPem = cert.keyPem;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    ASSERT_TRUE(platform::trust().addTrustedRoot(ca.caPem()));
    server.addStatic("/page", "secure page");

    for (int round = 0; round < 3; ++round) {
        std::string body;
        ASSERT_EQ(CLibcurlTool().getContent(server.tlsUrl("/page").c_str(), 0, 100, body), CURLE_OK);
        EXPECT_EQ(body, "secure page");
    }
    const auto records = server.requestsFor("/page");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FALSE(records[0].tlsResumed);
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_NE(records[i].connectionId, records[i - 1].connectionId);
        EXPECT_TRUE(records[i].tlsResumed) << i;
    }
}

#ifndef _WIN32
// The system's roots, as the posix layer finds them: in the hashed folders OpenSSL names (or
// SSL_CERT_DIR), else in its bundle (or SSL_CERT_FILE). The choice is made once per process, at its
// first TLS connection, so each case runs in a process of its own that makes no other connection.
class SystemRoots : public ::testing::Test {
protected:
    struct SecureSite {
        explicit SecureSite(const std::string& rootName) : ca(rootName)
        {
            const testsupport::TestCertificate cert = ca.issueServer();
            testsupport::TestHttpServerOptions options;
            options.plainHttp = false;
            options.tlsCertificateChainPem = cert.chainPem;
            options.tlsPrivateKeyPem = cert.keyPem;
            started = ca.valid() && server.start(options);
            server.addStatic("/page", "secure page");
        }
        CURLcode fetch() const
        {
            std::string body;
            const CURLcode result = CLibcurlTool().getContent(server.tlsUrl("/page").c_str(), 0, 100, body);
            return result == CURLE_OK && body != "secure page" ? CURLE_WRITE_ERROR : result;
        }

        testsupport::TestCa ca;
        TestHttpServer server;
        bool started = false;
    };

    // A folder for the system's roots, empty, and two sites: one with the root a case puts in the
    // system's places, one with a root nobody trusts.
    struct Sites {
        explicit Sites(const std::string& knownRoot)
            : folder(scratch.host(L"roots")),
              known(knownRoot),
              unknown("Root Nobody Trusts")
        {
            std::filesystem::create_directories(folder);
        }

        dltest::Scratch scratch;
        std::string folder;
        SecureSite known;
        SecureSite unknown;
    };

    // Runs `body` in a new process (this test alone, started afresh); it passes when none of its
    // checks failed there.
    static void inFreshProcess(const std::function<void()>& body)
    {
#ifdef GTEST_FLAG_SET
        GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
#endif
        EXPECT_EXIT(
            {
                body();
                std::exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    static bool writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
        return static_cast<bool>(out.flush());
    }

    // A root under the name the system's folder keeps it by: its subject's hash.
    static bool putHashed(const std::string& folder, const std::string& pem)
    {
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        if (!cert) return false;
        char name[32];
        std::snprintf(name, sizeof name, "/%08lx.0",
                      X509_NAME_hash_ex(X509_get_subject_name(cert), nullptr, nullptr, nullptr));
        X509_free(cert);
        return writeFile(folder + name, pem);
    }
};

TEST_F(SystemRoots, TheHashedFolderVouchesForItsRootsEvenToManyFirstConnectionsAtOnce)
{
    inFreshProcess([] {
        const Sites sites("Hashed Folder Root");
        ASSERT_TRUE(sites.known.started && sites.unknown.started);
        ASSERT_TRUE(putHashed(sites.folder, sites.known.ca.caPem()));
        setenv("SSL_CERT_DIR", sites.folder.c_str(), 1);

        // The first connections of the process verify together: each looks the root up.
        constexpr int Clients = 10;
        std::vector<std::future<CURLcode>> results;
        for (int i = 0; i < Clients; ++i)
            results.push_back(std::async(std::launch::async, [&] { return sites.known.fetch(); }));
        for (auto& result : results) EXPECT_EQ(result.get(), CURLE_OK);
        EXPECT_EQ(sites.unknown.fetch(), CURLE_PEER_FAILED_VERIFICATION);
    });
}

TEST_F(SystemRoots, AFolderWithoutHashedNamesLeavesTheRootsToTheBundle)
{
    inFreshProcess([] {
        const Sites sites("Bundled Root");
        ASSERT_TRUE(sites.known.started && sites.unknown.started);
        ASSERT_TRUE(writeFile(sites.folder + "/readme.txt", "no roots here\n"));
        const std::string bundle = sites.scratch.host(L"bundle.pem");
        ASSERT_TRUE(writeFile(bundle, sites.known.ca.caPem()));
        setenv("SSL_CERT_DIR", sites.folder.c_str(), 1);
        setenv("SSL_CERT_FILE", bundle.c_str(), 1);

        EXPECT_EQ(sites.known.fetch(), CURLE_OK);
        EXPECT_EQ(sites.unknown.fetch(), CURLE_PEER_FAILED_VERIFICATION);
    });
}
#endif

TEST(Transfers, LogTheTextOfEachResult)
{
    struct Case {
        CURLcode code;
        const char* text;
    };
    const Case cases[] = {
        {CURLE_UNSUPPORTED_PROTOCOL, " ProtoControl Unsupport!"},
        {CURLE_NOT_BUILT_IN, " libcurl InitFailed\xA3\xACPlease Try again!"},
        {CURLE_COULDNT_CONNECT, " Curl Connect Server Error"},
        {CURLE_WRITE_ERROR, " \xBD\xD3\xCA\xD5\xCA\xFD\xBE\xDD\xB4\xED\xCE\xF3"},
        {CURLE_OPERATION_TIMEDOUT, " Curl Time out"},
        {CURLE_RANGE_ERROR, " \xC7\xEB\xC7\xF3\xB5\xC4\xCA\xFD\xBE\xDD\xB7\xB6\xCE\xA7\xB4\xED\xCE\xF3"},
        {static_cast<CURLcode>(19), " Curl Else Error: 19"},
        {CURLE_OK, " Curl Else Error: 0"},
    };
    for (const Case& c : cases) {
        dltest::LogCapture log;
        EXPECT_EQ(CLibcurlTool::figureError(c.code), 1);
        EXPECT_EQ(log.text(), std::string(c.text) + "\n") << c.code;
    }
}

}  // namespace
