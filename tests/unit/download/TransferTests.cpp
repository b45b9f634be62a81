// The HTTP transfers of the engine: header requests, page fetches, form posts, their TLS peer
// checks and the log texts of libcurl's results.
#include <string>

#include <gtest/gtest.h>

#include "CLibcurlTool.h"
#include "DownloadTestWorld.h"
#include "TestCa.h"
#include "TestHttpServer.h"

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
