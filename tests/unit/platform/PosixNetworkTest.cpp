// The plain GET against servers on 127.0.0.1: headers, redirects, time-outs, errors, and TLS
// verified against the roots kept in the root's trust folder. Proxy settings from the environment.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "PlatformTestSupport.h"
#include "PosixRoot.h"
#include "platform/files.h"
#include "platform/network.h"

using namespace platform;

namespace {

// One connection at a time; the handler gets the request head and returns the whole response.
class LoopbackServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    explicit LoopbackServer(Handler handler, SSL_CTX* tls = nullptr) : handler_(std::move(handler)), tls_(tls)
    {
        // A client that refused the handshake has gone by the time the server writes.
        signal(SIGPIPE, SIG_IGN);
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback socket";
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~LoopbackServer()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }

    std::string url(const std::string& path) const
    {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::string lastRequest()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            SSL* ssl = nullptr;
            if (tls_) {
                ssl = SSL_new(tls_);
                SSL_set_fd(ssl, connection);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    close(connection);
                    continue;
                }
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int n = ssl ? SSL_read(ssl, buffer, sizeof buffer)
                                  : static_cast<int>(read(connection, buffer, sizeof buffer));
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                last_ = request;
            }
            const std::string response = handler_(request);
            if (ssl) {
                SSL_write(ssl, response.data(), static_cast<int>(response.size()));
                SSL_shutdown(ssl);
                SSL_free(ssl);
            } else if (!response.empty()) {
                (void)!send(connection, response.data(), response.size(), MSG_NOSIGNAL);
            }
            close(connection);
        }
    }

    Handler handler_;
    SSL_CTX* tls_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string last_;
};

std::string response(int status, const std::string& body, const std::string& extra = "")
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

std::string pathOf(const std::string& request)
{
    const size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
}

class PosixNetwork : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loopback requests go straight to the test servers.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }
};

TEST_F(PosixNetwork, GetSendsTheHeadersAndReadsTheAnswer)
{
    LoopbackServer server([](const std::string& request) {
        return pathOf(request) == "/missing" ? response(404, "nope") : response(200, "user-1001");
    });
    HttpGetRequest request;
    request.url = server.url("/QueryUser?guid=X");
    request.headers = "Accept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0)";
    request.timeoutMs = 6000;
    HttpGetResult result = network().httpGet(request);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.status, 200u);
    EXPECT_EQ(result.body, "user-1001");
    EXPECT_EQ(result.error, 0u);
    const std::string sent = server.lastRequest();
    EXPECT_EQ(sent.compare(0, 29, "GET /QueryUser?guid=X HTTP/1."), 0) << sent;
    for (const char* line : {"\r\nAccept: */*\r\n", "\r\nAccept-Language: zh-cn\r\n",
                             "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0)\r\n", "\r\nPragma: no-cache\r\n"}) {
        EXPECT_NE(sent.find(line), std::string::npos) << line;
    }

    request.url = server.url("/missing");
    result = network().httpGet(request);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.status, 404u);
    EXPECT_EQ(result.body, "nope");
}

TEST_F(PosixNetwork, RedirectsAreFollowedFiveTimesAtMost)
{
    LoopbackServer server([](const std::string& request) {
        const int left = std::atoi(pathOf(request).c_str() + 2);  // "/r<n>"
        if (left == 0) return response(200, "done");
        return response(302, "", "Location: /r" + std::to_string(left - 1) + "\r\n");
    });
    HttpGetRequest request;
    request.url = server.url("/r5");
    request.timeoutMs = 6000;
    HttpGetResult result = network().httpGet(request);
    EXPECT_EQ(result.status, 200u);
    EXPECT_EQ(result.body, "done");

    request.url = server.url("/r6");
    result = network().httpGet(request);
    EXPECT_NE(result.error, 0u);
    EXPECT_NE(result.status, 200u);
}

TEST_F(PosixNetwork, SilentServersAndClosedPortsFail)
{
    LoopbackServer silent([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return std::string();
    });
    HttpGetRequest request;
    request.url = silent.url("/");
    request.timeoutMs = 1000;
    HttpGetResult result = network().httpGet(request);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.error, 12002u);  // timed out

    int closedPort = 0;
    {
        LoopbackServer gone([](const std::string&) { return std::string(); });
        closedPort = std::atoi(gone.url("").substr(17).c_str());
    }
    request.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    result = network().httpGet(request);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.error, 12029u);  // cannot connect

    request.url = "ftp://127.0.0.1/";
    EXPECT_EQ(network().httpGet(request).error, 12006u);
}

// A test CA and two server certificates made with the openssl tool: one for 127.0.0.1, one for
// another name.
class TestCertificates {
public:
    TestCertificates()
    {
        folder_ = fileSystem().hostPath(platformtest::freshFolder());
        const std::string f = folder_;
        const std::string script =
            "cd '" + f +
            "' && "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem "
            "-days 2 -subj '/CN=Korvane Test CA' 2>/dev/null && "
            "for n in ip name; do "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout $n.key -out $n.csr "
            "-subj /CN=$n 2>/dev/null || exit 1; done && "
            "printf 'subjectAltName=IP:127.0.0.1\\n' > ip.ext && printf 'subjectAltName=DNS:elsewhere.test\\n' > "
            "name.ext && "
            "for n in ip name; do "
            "openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile $n.ext "
            "-out $n.pem 2>/dev/null || exit 1; done";
        ok_ = std::system(script.c_str()) == 0;
    }
    bool ok() const { return ok_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    SSL_CTX* server(const std::string& name) const
    {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(ctx, path(name + ".pem").c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, path(name + ".key").c_str(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(ctx);
            return nullptr;
        }
        return ctx;
    }

private:
    std::string folder_;
    bool ok_ = false;
};

TEST_F(PosixNetwork, TlsPeersAreVerifiedAgainstTheKeptRoots)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok());
    SSL_CTX* ip = certificates.server("ip");
    SSL_CTX* name = certificates.server("name");
    ASSERT_TRUE(ip && name);
    {
        LoopbackServer good([](const std::string&) { return response(200, "secure"); }, ip);
        LoopbackServer wrongName([](const std::string&) { return response(200, "secure"); }, name);
        HttpGetRequest request;
        request.timeoutMs = 6000;

        request.url = good.url("/");
        HttpGetResult result = network().httpGet(request);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.error, 12175u);  // unknown CA

        // The trust service keeps added roots here.
        std::ifstream ca(certificates.path("ca.pem"), std::ios::binary);
        std::ofstream kept(PosixRoot::path("trust/test-ca.pem"), std::ios::binary);
        kept << ca.rdbuf();
        kept.close();
        ASSERT_TRUE(kept);
        result = network().httpGet(request);
        EXPECT_TRUE(result.opened);
        EXPECT_EQ(result.status, 200u);
        EXPECT_EQ(result.body, "secure");

        request.url = wrongName.url("/");
        result = network().httpGet(request);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.error, 12175u);  // the name does not match
    }
    SSL_CTX_free(ip);
    SSL_CTX_free(name);
}

TEST_F(PosixNetwork, ProxySettingsComeFromTheEnvironment)
{
    ProxySettings settings;
    ASSERT_TRUE(network().ieProxy(&settings));
    EXPECT_TRUE(settings.proxy.empty());
    EXPECT_FALSE(network().connectedThroughProxy());

    setenv("http_proxy", "http://user:secret@proxy.test:3128/", 1);
    setenv("https_proxy", "http://proxy.test:3128", 1);
    setenv("no_proxy", "localhost,127.0.0.1", 1);
    ASSERT_TRUE(network().ieProxy(&settings));
    EXPECT_EQ(settings.proxy, L"proxy.test:3128");
    EXPECT_EQ(settings.proxyBypass, L"localhost;127.0.0.1");
    EXPECT_FALSE(settings.autoDetect);
    EXPECT_TRUE(network().connectedThroughProxy());

    setenv("https_proxy", "http://secure.test:8443", 1);
    ASSERT_TRUE(network().ieProxy(&settings));
    EXPECT_EQ(settings.proxy, L"http=proxy.test:3128;https=secure.test:8443");
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy"}) unsetenv(name);
}

}  // namespace
