/*
 * Exercises the platform network layer against a local TestHttpServer: whole-body GETs with fixed
 * request headers, error statuses, refused connections, scheme filtering, the proxy-settings read
 * and the adapter MAC lookup. Each HTTP test builds its request through get(), which attaches the
 * shared header block and a time-out. It then checks the opened flag, status, error code and body
 * of the returned HttpGetResult. The adapter test walks the GetAdaptersInfo list itself to work
 * out which adapter should be chosen and how many blank lines should be printed. It then compares
 * the captured stdout and the MAC against that.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/network.h"
#include "TestHttpServer.h"

using namespace platform;
using testsupport::TestHttpServer;

namespace {

// One header block with CRLF between its lines, sent on every request; the first test reads its
// Accept-Language and User-Agent back from what the server recorded.
const char* const Headers =
    "Accept: */*\r\nAccept-Language: zh-cn\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

HttpGetRequest get(const std::string& url, unsigned long timeoutMs = 6000)
{
    HttpGetRequest request;
    request.url = url;
    request.headers = Headers;
    request.timeoutMs = timeoutMs;
    return request;
}

}  // namespace

TEST(NetworkWin, GetReadsTheWholeBodyAndSendsTheHeadersEveryTime)
{
    TestHttpServer server;
    std::string body;
    // The body is 50000 bytes cycling through a to z, so a body cut short or joined wrongly at any
    // read boundary fails the comparison.
    for (int i = 0; i < 50000; ++i) body += static_cast<char>('a' + i % 26);
    server.addStatic("/QueryDownloader", body, "text/xml");
    ASSERT_TRUE(server.start()) << server.lastError();

    // The same URL is fetched twice, and the server must record two requests, so neither answer
    // can have come from a cache.
    for (int round = 0; round < 2; ++round) {
        const HttpGetResult result = network().httpGet(get(server.url("/QueryDownloader?LanguageId=00000001")));
        ASSERT_TRUE(result.opened) << result.error;
        EXPECT_EQ(200u, result.status);
        EXPECT_EQ(0u, result.error);
        EXPECT_EQ(body, result.body);
    }
    const auto records = server.requestsFor("/QueryDownloader");
    ASSERT_EQ(2u, records.size()) << "nothing is answered from a cache";
    EXPECT_EQ("LanguageId=00000001", records[0].query);
    EXPECT_EQ("zh-cn", testsupport::headerValue(records[0].headers, "Accept-Language"));
    EXPECT_EQ("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)",
              testsupport::headerValue(records[0].headers, "User-Agent"));
}

// Time-outs are not tested here: Wine ignores the receive time-out set on the session handle.
TEST(NetworkWin, ErrorStatusAndRefusedConnection)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    HttpGetResult result = network().httpGet(get(server.url("/missing")));
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(404u, result.status);

    // The URL is taken before stop(), so the second request goes to the same port after nothing
    // listens there any more.
    const std::string closedPortUrl = server.url("/");
    server.stop();
    result = network().httpGet(get(closedPortUrl));
    EXPECT_FALSE(result.opened);
    EXPECT_NE(0u, result.error);
}

TEST(NetworkWin, OnlyHttpAndHttpsUrlsAreOpened)
{
    TestHttpServer server;
    server.addStatic("/page", "page");
    ASSERT_TRUE(server.start()) << server.lastError();
    HttpGetResult result = network().httpGet(get(server.url("/page")));
    EXPECT_EQ(0u, result.error);
    EXPECT_EQ("page", result.body);

    // None of these schemes may be opened; each must give 12006 and an empty body, and their port
    // 1 has no server behind it anyway.
    for (const char* url : {"file:///C:/windows/win.ini", "ftp://127.0.0.1:1/page", "gopher://127.0.0.1:1/"}) {
        result = network().httpGet(get(url));
        EXPECT_FALSE(result.opened) << url;
        EXPECT_EQ(12006u, result.error) << url;  // ERROR_INTERNET_UNRECOGNIZED_SCHEME
        EXPECT_TRUE(result.body.empty()) << url;
    }
}

TEST(NetworkWin, ProxySettingsCanBeRead)
{
    ProxySettings settings;
    EXPECT_TRUE(network().ieProxy(&settings));
}

// What the console shows is checked against the system's own adapter list: one empty line for
// every adapter before the one whose address is taken, or for all of them when none qualifies.
TEST(NetworkWin, AdapterLookupPrintsALineForEveryAdapterPassedOver)
{
    // With a null buffer, GetAdaptersInfo reports the size it needs through ERROR_BUFFER_OVERFLOW;
    // any other answer leaves no list to compare against.
    ULONG size = 0;
    ASSERT_EQ(static_cast<DWORD>(ERROR_BUFFER_OVERFLOW), ::GetAdaptersInfo(nullptr, &size))
        << "this machine lists no adapter";
    std::vector<unsigned char> buffer(size);
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size));
    size_t passedOver = 0;
    const IP_ADAPTER_INFO* chosen = nullptr;
    // The expected choice is the first adapter whose description contains PCI or whose Type is 71,
    // with a 6-byte address; every adapter before it counts as passed over, and all of them count
    // when none matches.
    for (auto* a = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); a && !chosen; a = a->Next) {
        if ((std::strstr(a->Description, "PCI") || a->Type == 71) && a->AddressLength == 6) {
            chosen = a;
        } else {
            ++passedOver;
        }
    }

    uint8_t mac[6] = {};
    // stdout is captured around the call because the expected output is one newline for each
    // adapter passed over, as counted above.
    testing::internal::CaptureStdout();
    const bool found = network().firstAdapterMac(mac);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(passedOver, '\n'), console);
    ASSERT_EQ(chosen != nullptr, found);
    if (chosen) {
        EXPECT_EQ(0, std::memcmp(mac, chosen->Address, 6));
    }
}
