#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests, with optional HTTPS and per-path faults.
//
//   testsupport::TestHttpServer server;
//   server.addGenerated("/big.bin", 5ull << 30, /*seed*/ 7);
//   testsupport::HttpFault slow;
//   slow.throttleBytesPerSecond = 1 << 20;
//   server.setFault("/big.bin", slow);
//   ASSERT_TRUE(server.start());
//   ... a client fetches server.url("/big.bin") and checks bytes with testsupport::generatedByte(7, offset) ...
//
// Every resource, fault and handler can be changed while the server runs. Each connection is served on a
// thread of its own, with keep-alive. stop() (and the destructor) ends every wait, stall and transfer and
// joins every thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HttpGeneratedContent.h"
#include "HttpMessage.h"

namespace testsupport {

// Called on the connection's thread; may block (use TestHttpServer::sleepUnlessStopped to wait).
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// Misbehaviour of one path. Fields combine; the defaults are a well-behaved server.
struct HttpFault {
    // Wait durations: 0 = no stall; TestHttpServer::UntilStop = hold until the server stops.
    static constexpr std::chrono::milliseconds UntilStop{-1};

    int onlyFirstRequests = 0;  // > 0: the fault applies to the first K requests to the path, then it behaves

    int errorStatus = 0;             // e.g. 500, 503, 404: answer this status with errorBody (an HTML page by default)
    std::string errorBody;           // empty: a small HTML page naming the status
    bool ignoreRange = false;        // answer a ranged request with 200 and the whole body
    bool rangeAs200 = false;         // answer a ranged request with 200 but only the asked bytes
    bool wrongContentRange = false;  // 206 with another range than asked (shifted by one byte), bytes to match
    std::chrono::milliseconds stallBeforeHeaders{0};  // after reading the request, before any answer byte
    std::chrono::milliseconds stallAfterHeaders{0};   // after the header block, before the body
    std::int64_t dropAfterBodyBytes = -1;             // >= 0: close the connection after that many body bytes
    bool oneByteShort = false;                        // Content-Length n, n-1 body bytes, then close
    std::uint64_t throttleBytesPerSecond = 0;         // per connection; 0 = unlimited
    bool lowerCaseHeaders = false;                    // header names go out in lower case
    bool noContentLength = false;                     // no Content-Length: the body ends when the connection closes
};

// How content names its version.
struct HttpValidators {
    enum class EntityTag { None, Strong, Weak };
    EntityTag entityTag = EntityTag::None;
    bool lastModified = false;
    // > 1: a farm of that many nodes with the same bytes, each naming them its own way (its own tag
    // and date); the requests to the path go to the nodes in turn.
    int nodes = 1;
};

// One request as received, with what was answered.
struct HttpRecord {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    std::string query;
    HttpHeaders headers;  // case preserved, in order
    std::string body;
    std::string range;  // value of the Range header; empty when none
    bool hasRange = false;
    int status = 0;  // 0 until the header block goes out (e.g. during a stall before it)
    std::uint64_t bodyBytesSent = 0;
    bool faulted = false;  // a fault of the path applied to this request
    // The answer went out as planned (false when the peer went away or the server stopped). The record is
    // updated before the bytes it describes are written: a client that has its answer finds it recorded.
    bool complete = false;
    std::uint64_t connectionId = 0;  // 1, 2, ... in accept order; the same for requests on one kept-alive connection
    bool tls = false;
    bool tlsResumed = false;                     // the connection resumed an earlier TLS session
    std::chrono::steady_clock::time_point time;  // when the request was read
};

struct TestHttpServerOptions {
    std::uint16_t port = 0;  // plain HTTP listener; 0 = ephemeral
    bool plainHttp = true;   // false: only the HTTPS listener
    // Non-empty: also an HTTPS listener. The chain is the server certificate first, then intermediates.
    std::string tlsCertificateChainPem;
    std::string tlsPrivateKeyPem;
    std::uint16_t tlsPort = 0;                       // 0 = ephemeral
    std::chrono::milliseconds keepAliveIdle{30000};  // an idle kept-alive connection is closed after this
};

class TestHttpServer {
public:
    using Options = TestHttpServerOptions;
    static constexpr std::chrono::milliseconds UntilStop = HttpFault::UntilStop;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool start(const Options& options = Options());
    void stop();
    bool running() const;
    std::string lastError() const;  // why start() failed

    std::uint16_t port() const;                            // 0 when there is no plain listener
    std::uint16_t tlsPort() const;                         // 0 when there is no HTTPS listener
    std::string url(const std::string& path = "/") const;  // "http://127.0.0.1:PORT" + path
    std::string tlsUrl(const std::string& path = "/", const std::string& host = "127.0.0.1") const;

    // Resources. Registering a path again replaces it. Unknown paths answer 404 (or the fallback handler).
    // Content (static, generated, file) answers GET and HEAD, with single byte ranges; its header lines
    // go out in this order: extraHeaders, Content-Type (unless among them), Accept-Ranges, Content-Range,
    // Content-Length, Connection. Paths match the request target up to '?', exactly.
    void addStatic(const std::string& path, std::string body, std::string contentType = "application/octet-stream",
                   HttpHeaders extraHeaders = {});
    // size bytes; byte i is generatedByte(seed + generation, i) (see bumpGeneration).
    void addGenerated(const std::string& path, std::uint64_t size, std::uint64_t seed, HttpHeaders extraHeaders = {});
    // A file on disk (path in UTF-8), read at each request.
    void addFile(const std::string& path, const std::string& filePath,
                 std::string contentType = "application/octet-stream", HttpHeaders extraHeaders = {});
    void addHandler(const std::string& path, HttpHandler handler);
    void setFallbackHandler(HttpHandler handler);  // for every path without a resource
    // location goes out verbatim: absolute ("http://..."), "/other", "../x", ...
    void addRedirect(const std::string& path, const std::string& location, int status = 302);
    // hops redirects: path -> path/1 -> path/2 -> ... -> path/(hops-1) -> finalLocation.
    void addRedirectChain(const std::string& path, int hops, const std::string& finalLocation, int status = 302);
    void remove(const std::string& path);

    // Content changed (between runs, or during one): the generated resource at path now serves other
    // bytes of the same length. Returns the seed it serves from now on (what generatedByte needs); 0
    // when path is not generated.
    std::uint64_t bumpGeneration(const std::string& path);
    // The content at path names its version: an ETag and a Last-Modified date (as asked) that change
    // with bumpGeneration. A ranged GET whose If-Range names another version (or any version, when
    // the content names none; or a weak tag) gets the whole body with 200, as HTTP has it.
    void setValidators(const std::string& path, bool etag, bool lastModified);  // a strong ETag
    void setValidators(const std::string& path, const HttpValidators& validators);
    std::uint64_t contentSeed(const std::string& path) const;

    // Faults, per path (any path, also redirects and handlers). setFault restarts the onlyFirstRequests count.
    void setFault(const std::string& path, HttpFault fault);
    void clearFault(const std::string& path);
    void clearFaults();

    // Record of requests, oldest first.
    std::vector<HttpRecord> requests() const;
    std::vector<HttpRecord> requestsFor(const std::string& path) const;
    std::size_t requestCount() const;
    // Waits until at least count requests have been read (not necessarily answered); false on time-out or stop.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();
    std::uint64_t connectionsAccepted() const;
    std::size_t openConnections() const;

    // Called on the connection's thread after each request has been answered (or given up).
    void setRequestLogger(std::function<void(const HttpRecord&)> logger);

    // Sleeps for the duration (UntilStop: until stop); false when the server is stopping.
    bool sleepUnlessStopped(std::chrono::milliseconds duration) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
