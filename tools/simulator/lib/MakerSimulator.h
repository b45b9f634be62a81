// The maker's web services on 127.0.0.1, for tests and for trying the setup by hand: the log
// service, the base-URL file, the geolocation CSV, the analytics collect endpoint, the exception
// report endpoint and the download server with the product installer, on one port (and an HTTPS
// port with a test certificate). Every service request is kept, in arrival order, for tests to read;
// optionally also as JSON lines in a file and as text on stdout. The installer's requests (ranges,
// connections) are kept apart: installerRequests().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SimulatorScenario.h"
#include "TestHttpServer.h"

namespace testsupport {
class TestHttpServer;
struct HttpRecord;
struct HttpRequest;
struct HttpResponse;
}  // namespace testsupport

namespace simulator {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request as received.
struct SimulatorRecord {
    std::uint64_t seq = 0;  // 1, 2, ... in arrival order
    std::string route;      // a route name, or "unknown"
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    int status = 0;  // what was (or is being) answered
    bool tls = false;
    Fields fields;  // decoded query (GET) or form body (POST), in order

    std::string field(const std::string& name) const;  // empty when absent
    bool hasField(const std::string& name) const;
    std::string json() const;  // one line
    std::string text() const;  // one line for a person
};

struct SimulatorOptions {
    std::uint16_t port = 0;  // 0: ephemeral
    bool tls = false;        // also an HTTPS listener; its address becomes baseUrl()
    std::uint16_t tlsPort = 0;
    std::string tlsCertificateChainPem;  // the server's certificate for 127.0.0.1 and localhost
    std::string tlsPrivateKeyPem;
    std::string recordFile;  // non-empty: append each record as a JSON line
    bool echo = false;       // print each record on stdout
};

class MakerSimulator {
public:
    MakerSimulator();
    ~MakerSimulator();
    MakerSimulator(const MakerSimulator&) = delete;
    MakerSimulator& operator=(const MakerSimulator&) = delete;

    bool start(const SimulatorOptions& options = SimulatorOptions());
    void stop();
    std::string lastError() const;

    // "https://127.0.0.1:PORT" in TLS mode, else "http://127.0.0.1:PORT"; no slash at the end.
    std::string baseUrl() const;
    std::string httpBaseUrl() const;
    std::string url(const std::string& path) const { return baseUrl() + path; }

    void setScenario(const SimulatorScenario& scenario);
    void setRoute(const std::string& route, const RouteScenario& scenario);

    // The installer as served: its URLs (kind "main": Download_url, "extra": Extra_download_url, "cdn"),
    // its MD5 as 32 lower-case digits, and every request made for it. Empty before an installer is set.
    std::string installerUrl(const std::string& kind) const;
    std::string installerMd5() const;
    std::uint64_t installerSize() const;
    std::vector<testsupport::HttpRecord> installerRequests() const;
    // The descriptor reply that names the installer, for the setup of that downloader id: the second
    // brand's (217) gets its own ids and product name, any other the first brand's.
    std::string installerDescriptor(int downloaderId = 141) const;

    std::vector<SimulatorRecord> records() const;
    std::vector<SimulatorRecord> recordsFor(const std::string& route) const;
    // Waits until `route` ("" for any) has at least `count` records.
    bool waitForRecords(const std::string& route, std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits until the predicate holds for the records so far.
    bool waitUntil(const std::function<bool(const std::vector<SimulatorRecord>&)>& predicate,
                   std::chrono::milliseconds timeout) const;
    void clearRecords();

    // The route a request path belongs to; "unknown" when none.
    static std::string routeOf(const std::string& path);
    // The usual reply of a route in a well-behaved run, and the one a malformed run gives.
    static std::string usualReply(const std::string& route);
    static std::string malformedReply(const std::string& route);

private:
    testsupport::HttpResponse answer(const testsupport::HttpRequest& request);
    void keep(SimulatorRecord record);
    void serveInstaller(const RouteScenario& installer);
    std::string installerPath(const std::string& kind) const;
    std::string fillIn(std::string body) const;

    std::unique_ptr<testsupport::TestHttpServer> server_;
    SimulatorOptions options_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    SimulatorScenario scenario_;
    std::vector<std::pair<std::string, int>> seenPerRoute_;  // route, requests so far
    std::vector<SimulatorRecord> records_;
    std::uint64_t nextSeq_ = 1;
    RouteScenario installer_;  // file empty: no installer served
    std::string installerMd5_;
    std::uint64_t installerSize_ = 0;
};

// Decodes application/x-www-form-urlencoded text ('+' is a space, %XX a byte) into ordered pairs.
Fields decodeForm(const std::string& text);
std::string urlDecode(const std::string& text);

}  // namespace simulator
