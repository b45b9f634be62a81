/*
 * Stands in for a set of HTTP services in tests. One TestHttpServer hands requests to answer,
 * which maps the path to a route name, applies that route's scenario (failures, delays, holds,
 * custom or malformed bodies) and records each request as a SimulatorRecord. Installer downloads
 * are static files that serveInstaller publishes under three folders with throttling and fault
 * settings; fillIn substitutes their URL, MD5 and size into replies. mutex_ guards the scenario,
 * the per-route counters, the installer state and the records, and changed_ wakes waitUntil
 * whenever keep adds a record.
 */
#include "MakerSimulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "TestHttpServer.h"
#include "src/MD5.h"

namespace simulator {
namespace {

// One path rule. With suffix set, the request path only has to end with path; otherwise it must
// equal it. routeOf takes the first matching row, so /x/AddUserLog gives AddUserLog.
struct RouteEntry {
    const char* route;
    const char* path;
    bool suffix;  // the log service may sit below any base path
};

const RouteEntry RouteTable[] = {
    {"AddUserLog", "/AddUserLog", true},
    {"ReportLog", "/ReportLog", true},
    {"QueryDownloader", "/QueryDownloader", true},
    {"QueryTools", "/QueryTools", true},
    {"QueryUser", "/QueryUser", true},
    {"softwarelog", "/downloads/service/softwarelog.txt", false},
    {"csv", "/csv", false},
    {"collect", "/collect", false},
    {"exception", "/api/exception/send", false},
};

// The smallest transparent GIF.
const char GifImage[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

const char DescriptorReply[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Downloader>"
    "<Downloader_id>141</Downloader_id>"
    "<Software_id>6</Software_id>"
    "<Site_id>101</Site_id>"
    "<Software_name>Veskarodin Korvane</Software_name>"
    "<Software_version>1.0.0.0</Software_version>"
    "<Process_name>Ravelmoor.exe</Process_name>"
    "<Downloader_type>3</Downloader_type>"
    "</Downloader>";

// The two brands' setups ask for their own downloader; the reply names the asker's product.
struct BrandRow {
    int downloaderId;
    int siteId;
    const char* softwareName;
};
// installerDescriptor falls back to the first row for any downloader id not listed here.
const BrandRow BrandRows[] = {
    {141, 101, "Veskarodin Korvane"},
    {217, 128, "Mirelda Pellacor"},
};

// The download server's places of one installer file.
constexpr char InstallerFolder[] = "/downloads/";
constexpr char ExtraInstallerFolder[] = "/downloads/extra/";
constexpr char CdnInstallerFolder[] = "/cdn.files/downloads/";

// Reads a whole file as bytes. It returns false only when the file cannot be opened, so an empty
// file counts as read.
bool readHostFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The next search starts after the inserted text, so a replacement that contains from is not
    // expanded again. For example, replacing a by ab in aa gives abab.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// Decodes form encoding: + becomes a space and %XX becomes a byte. A % without two hex digits
// after it is kept as is, so %zz and a trailing %4 stay literal.
std::string urlDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits on & and then on the first =, decoding both halves. Empty pairs, as in a=1&&b, are
// skipped; a pair without = gets an empty value; repeated names are all kept in order.
Fields decodeForm(const std::string& text)
{
    Fields fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            if (equals == std::string::npos) {
                fields.emplace_back(urlDecode(pair), std::string());
            } else {
                fields.emplace_back(urlDecode(pair.substr(0, equals)), urlDecode(pair.substr(equals + 1)));
            }
        }
        start = end + 1;
    }
    return fields;
}

// Returns the first field of that name, so later values of a repeated name are not seen. The
// result is empty when the name is absent.
std::string SimulatorRecord::field(const std::string& name) const
{
    for (const auto& f : fields) {
        if (f.first == name) return f.second;
    }
    return std::string();
}

bool SimulatorRecord::hasField(const std::string& name) const
{
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
}

std::string SimulatorRecord::json() const
{
    std::string out = "{\"seq\":" + std::to_string(seq) + ",\"route\":" + jsonString(route) +
                      ",\"method\":" + jsonString(method) + ",\"target\":" + jsonString(target) +
                      ",\"status\":" + std::to_string(status) + ",\"tls\":" + (tls ? "true" : "false") +
                      ",\"fields\":{";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ",";
        out += jsonString(fields[i].first) + ":" + jsonString(fields[i].second);
    }
    out += "},\"body\":" + jsonString(body) + "}";
    return out;
}

std::string SimulatorRecord::text() const
{
    std::string out = "#" + std::to_string(seq) + " " + route + " " + method + " " + std::to_string(status);
    if (route == "collect") {
        // The event as a person reads it: category / action / label, then the dimensions.
        out += "  " + field("ec") + " / " + field("ea") + " / " + field("el");
        for (const auto& f : fields) {
            if (f.first.compare(0, 2, "cd") == 0) out += "  " + f.first + "=" + f.second;
        }
    } else {
        out += "  " + target;
        if (!body.empty()) out += "  body: " + body;
    }
    return out;
}

MakerSimulator::MakerSimulator() : server_(new testsupport::TestHttpServer()) {}

MakerSimulator::~MakerSimulator()
{
    stop();
}

// TLS settings are copied only when options.tls is set, so a certificate given without it starts
// plain HTTP only. The handler is installed before the server is started.
bool MakerSimulator::start(const SimulatorOptions& options)
{
    options_ = options;
    testsupport::TestHttpServerOptions serverOptions;
    serverOptions.port = options.port;
    if (options.tls) {
        serverOptions.tlsCertificateChainPem = options.tlsCertificateChainPem;
        serverOptions.tlsPrivateKeyPem = options.tlsPrivateKeyPem;
        serverOptions.tlsPort = options.tlsPort;
    }
    server_->setFallbackHandler([this](const testsupport::HttpRequest& request) { return answer(request); });
    return server_->start(serverOptions);
}

void MakerSimulator::stop()
{
    server_->stop();
}

std::string MakerSimulator::lastError() const
{
    return server_->lastError();
}

// server_->url("/") ends with a slash. Dropping it gives a base that paths beginning with / can be
// appended to.
std::string MakerSimulator::httpBaseUrl() const
{
    const std::string url = server_->url("/");
    return url.substr(0, url.size() - 1);
}

std::string MakerSimulator::baseUrl() const
{
    if (!options_.tls) return httpBaseUrl();
    const std::string url = server_->tlsUrl("/");
    return url.substr(0, url.size() - 1);
}

// Replacing the whole scenario clears every route's request counter, so failFirst counts restart
// from the next request. serveInstaller runs after the lock is released because it takes mutex_
// itself.
void MakerSimulator::setScenario(const SimulatorScenario& scenario)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scenario_ = scenario;
        seenPerRoute_.clear();
    }
    serveInstaller(scenario.get("installer"));
}

void MakerSimulator::setRoute(const std::string& route, const RouteScenario& scenario)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scenario_.set(route, scenario);
        seenPerRoute_.erase(std::remove_if(seenPerRoute_.begin(), seenPerRoute_.end(),
                                           [&](const auto& seen) { return seen.first == route; }),
                            seenPerRoute_.end());
    }
    if (route == "installer") serveInstaller(scenario);
}

// The file is read before locking. If the scenario names no file, or the file cannot be opened,
// the installer state is reset and nothing is published. The previous name is removed from all
// three folders before the new one is added, so renaming the installer leaves no old path behind.
void MakerSimulator::serveInstaller(const RouteScenario& installer)
{
    std::string bytes;
    const bool serve = !installer.file.empty() && readHostFile(installer.file, &bytes);
    std::string oldName;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        oldName = installer_.file.empty() ? std::string() : installer_.name;
        installer_ = serve ? installer : RouteScenario();
        installerSize_ = bytes.size();
        MD5 md5;
        md5.update(bytes.data(), bytes.size());
        installerMd5_ = serve ? md5.hexFinal() : std::string();
    }
    for (const char* folder : {InstallerFolder, ExtraInstallerFolder, CdnInstallerFolder}) {
        if (!oldName.empty()) {
            server_->remove(folder + oldName);
            server_->clearFault(folder + oldName);
        }
        if (!serve) continue;
        const std::string path = folder + installer.name;
        server_->addStatic(path, bytes);
        testsupport::HttpFault fault;
        fault.throttleBytesPerSecond = installer.capBytesPerSecond;
        fault.onlyFirstRequests = installer.failFirst;
        // The error status is set only when failFirst is positive; otherwise the fault's own
        // default stays.
        if (installer.failFirst > 0) fault.errorStatus = installer.failStatus;
        fault.stallBeforeHeaders = std::chrono::milliseconds(installer.delayMs);
        fault.stallAfterHeaders = std::chrono::milliseconds(installer.stallMs);
        // Only the CDN copy drops its body after cdnDropAfter bytes.
        if (folder == std::string(CdnInstallerFolder)) fault.dropAfterBodyBytes = installer.cdnDropAfter;
        server_->setFault(path, fault);
    }
}

// Reads installer_ without locking; in this file it is called only from installerUrl, which holds
// mutex_. Kind main gives the CDN folder when installer_.cdn is set, extra and cdn give their own
// folders, and any other kind gives the plain folder.
std::string MakerSimulator::installerPath(const std::string& kind) const
{
    const char* folder = kind == "extra" ? ExtraInstallerFolder : InstallerFolder;
    if (kind == "main" && installer_.cdn) folder = CdnInstallerFolder;
    if (kind == "cdn") folder = CdnInstallerFolder;
    return folder + installer_.name;
}

std::string MakerSimulator::installerUrl(const std::string& kind) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (installer_.file.empty()) return std::string();
    // The main URL takes the scheme asked for; the extra one the TLS listener whenever there is one.
    const bool tls = options_.tls && (kind == "main" ? installer_.scheme == "https" : kind == "extra");
    const std::string base = tls ? baseUrl() : httpBaseUrl();
    return base + installerPath(kind);
}

std::string MakerSimulator::installerMd5() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A scenario's own MD5 (hasMd5) overrides the computed one, so the reply can name a checksum
    // that does not match the served bytes.
    return installer_.hasMd5 ? installer_.md5 : installerMd5_;
}

std::uint64_t MakerSimulator::installerSize() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return installerSize_;
}

// Collects the installer requests from all three folders, appended plain, extra, then CDN, and
// orders them by time. stable_sort keeps that folder order for equal times.
std::vector<testsupport::HttpRecord> MakerSimulator::installerRequests() const
{
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (installer_.file.empty()) return {};
        name = installer_.name;
    }
    std::vector<testsupport::HttpRecord> all;
    for (const char* folder : {InstallerFolder, ExtraInstallerFolder, CdnInstallerFolder}) {
        const std::vector<testsupport::HttpRecord> some = server_->requestsFor(folder + name);
        all.insert(all.end(), some.begin(), some.end());
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return all;
}

// Picks the brand row for the id, or the first row when none matches. For example, answer passes
// atoi of a missing SoftWareID, which is 0, and gets the first row. The placeholders are filled by
// fillIn.
std::string MakerSimulator::installerDescriptor(int downloaderId) const
{
    const BrandRow* brand = &BrandRows[0];
    for (const BrandRow& row : BrandRows) {
        if (row.downloaderId == downloaderId) brand = &row;
    }
    return fillIn(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Downloader>"
        "<Downloader_id>" +
        std::to_string(brand->downloaderId) +
        "</Downloader_id>"
        "<Software_id>6</Software_id>"
        "<Site_id>" +
        std::to_string(brand->siteId) +
        "</Site_id>"
        "<Software_name>" +
        brand->softwareName +
        "</Software_name>"
        "<Software_version>1.0.0.0</Software_version>"
        "<Process_name>Ravelmoor.exe</Process_name>"
        "<Download_url>{installer_url}</Download_url>"
        "<Extra_download_url>{installer_extra_url}</Extra_download_url>"
        "<Md5>{installer_md5}</Md5>"
        "<Filesize>{installer_size}</Filesize>"
        "<Downloader_type>{downloader_type}</Downloader_type>"
        "</Downloader>");
}

// Each placeholder is replaced wherever it occurs. The installer values take mutex_ one call at a
// time, so fillIn must not be called with mutex_ held. With no installer served, both URLs become
// empty.
std::string MakerSimulator::fillIn(std::string body) const
{
    body = replaceAll(body, "{installer_url}", installerUrl("main"));
    body = replaceAll(body, "{installer_extra_url}", installerUrl("extra"));
    body = replaceAll(body, "{installer_cdn_url}", installerUrl("cdn"));
    body = replaceAll(body, "{installer_md5}", installerMd5());
    body = replaceAll(body, "{installer_size}", std::to_string(installerSize()));
    int downloaderType = 3;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        downloaderType = installer_.downloaderType;
    }
    body = replaceAll(body, "{downloader_type}", std::to_string(downloaderType));
    return replaceAll(body, "{base}", baseUrl());
}

// Returns unknown for paths that match no row, and answer replies 404 to those.
std::string MakerSimulator::routeOf(const std::string& path)
{
    for (const RouteEntry& entry : RouteTable) {
        if (entry.suffix ? endsWith(path, entry.path) : path == entry.path) return entry.route;
    }
    return "unknown";
}

std::string MakerSimulator::usualReply(const std::string& route)
{
    if (route == "AddUserLog" || route == "ReportLog") return "OK";
    if (route == "QueryDownloader") return DescriptorReply;
    if (route == "QueryTools") return "<Tools></Tools>";
    if (route == "QueryUser") return "58213";
    if (route == "softwarelog") return "{base}\r\n";
    if (route == "csv") {
        return "success,Testland,TL,01,Loopback Region,Testville,00000,0.0,0.0,UTC,Loopback ISP,Loopback Org,"
               "AS0 Loopback,127.0.0.1";
    }
    if (route == "collect") return std::string(GifImage, sizeof GifImage - 1);
    if (route == "exception") return "{\"code\":0}";
    return std::string();
}

// Bodies that do not parse as the route's usual reply, used for scenarios with malformed set.
// Routes not listed get two control bytes.
std::string MakerSimulator::malformedReply(const std::string& route)
{
    if (route == "QueryDownloader") return "<Downloader><Download_url>";
    if (route == "softwarelog") return "maintenance";
    if (route == "csv") return "success,Testland";
    if (route == "collect") return "<html><body>not an image</body></html>";
    if (route == "exception") return "<html>";
    return "\x01\x02";
}

testsupport::HttpResponse MakerSimulator::answer(const testsupport::HttpRequest& request)
{
    SimulatorRecord record;
    record.route = routeOf(request.path);
    record.method = request.method;
    record.target = request.target;
    record.body = request.body;
    record.tls = request.tls;
    // Form fields come from the body for POST and from the query string for every other method.
    record.fields = decodeForm(request.method == "POST" ? request.body : request.query);

    testsupport::HttpResponse response;
    std::chrono::milliseconds delay{0};
    // Unknown routes are answered 404 but still recorded, with route unknown.
    if (record.route == "unknown") {
        response.status = 404;
        response.body = "not found";
    } else {
        RouteScenario scenario;
        int seen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            scenario = scenario_.get(record.route);
            auto it = std::find_if(seenPerRoute_.begin(), seenPerRoute_.end(),
                                   [&](const auto& s) { return s.first == record.route; });
            if (it == seenPerRoute_.end()) it = seenPerRoute_.insert(seenPerRoute_.end(), {record.route, 0});
            // The per-route counter is raised under the lock, so concurrent requests each get a
            // distinct number, starting at 1.
            seen = ++it->second;
        }
        if (scenario.delayMs > 0) delay = std::chrono::milliseconds(scenario.delayMs);
        // When the named request field equals the hold value, the reply is delayed until the
        // server stops; this overrides delayMs.
        if (scenario.hasHold && record.field(scenario.holdField) == scenario.holdValue)
            delay = testsupport::HttpFault::UntilStop;
        // With failFirst 2, the first two requests get failStatus and the third gets the normal
        // reply.
        if (seen <= scenario.failFirst) {
            response.status = scenario.failStatus;
            response.body = "<html><body>failure " + std::to_string(seen) + "</body></html>";
        } else {
            response.status = scenario.status;
            const bool namesInstaller = record.route == "QueryDownloader" && !installerUrl("main").empty();
            // The body is chosen in this order: the scenario's own body, a malformed one, the
            // descriptor when QueryDownloader meets a served installer, then the usual reply.
            // fillIn runs on all of them, scenario bodies included.
            response.body = scenario.hasBody     ? scenario.body
                            : scenario.malformed ? malformedReply(record.route)
                            : namesInstaller     ? installerDescriptor(std::atoi(record.field("SoftWareID").c_str()))
                                                 : usualReply(record.route);
            response.body = fillIn(response.body);
            const bool image = record.route == "collect" && !scenario.malformed && !scenario.hasBody;
            response.headers.emplace_back("Content-Type", image ? "image/gif" : "text/plain; charset=utf-8");
        }
    }
    record.status = response.status;
    // The record is kept before the delay, so a test waiting on records sees a held request while
    // its reply is still pending.
    keep(std::move(record));
    if (delay.count() != 0) server_->sleepUnlessStopped(delay);
    return response;
}

void MakerSimulator::keep(SimulatorRecord record)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sequence numbers are given under the same lock that appends to records_, so seq order
        // matches the order of records_.
        record.seq = nextSeq_++;
        if (!options_.recordFile.empty()) {
            // The record file is opened in append mode for each record and closed at the end of
            // the block, so every line is written as soon as the request is handled.
            std::ofstream out(options_.recordFile, std::ios::app | std::ios::binary);
            out << record.json() << '\n';
        }
        if (options_.echo) {
            std::printf("%s\n", record.text().c_str());
            std::fflush(stdout);
        }
        records_.push_back(std::move(record));
    }
    changed_.notify_all();
}

std::vector<SimulatorRecord> MakerSimulator::records() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

std::vector<SimulatorRecord> MakerSimulator::recordsFor(const std::string& route) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SimulatorRecord> selected;
    for (const SimulatorRecord& record : records_) {
        if (record.route == route) selected.push_back(record);
    }
    return selected;
}

// The predicate runs with mutex_ held, so it must not call records() or any other method that
// locks. On timeout, the result is the predicate's last value.
bool MakerSimulator::waitUntil(const std::function<bool(const std::vector<SimulatorRecord>&)>& predicate,
                               std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return predicate(records_); });
}

// An empty route counts records of every route.
bool MakerSimulator::waitForRecords(const std::string& route, std::size_t count,
                                    std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&](const std::vector<SimulatorRecord>& records) {
            return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const auto& r) {
                       return route.empty() || r.route == route;
                   })) >= count;
        },
        timeout);
}

// Neither nextSeq_ nor the per-route counters are reset, so seq keeps rising and failFirst counts
// carry on.
void MakerSimulator::clearRecords()
{
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
}

}  // namespace simulator
