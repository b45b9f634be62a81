// How each of the maker's services behaves in a simulator run: well, failing the first N requests,
// with a reply the client cannot use, or slowly. Read from a small "route.key = value" file.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace simulator {

// Route names: AddUserLog, ReportLog, QueryDownloader, QueryTools, QueryUser (the log service, at any
// path prefix), softwarelog (/downloads/service/softwarelog.txt), csv (/csv), collect (/collect),
// exception (/api/exception/send), installer (the product installer, see below).
struct RouteScenario {
    int failFirst = 0;  // answer failStatus to the first N requests of the route
    int failStatus = 500;
    bool malformed = false;  // a reply the client cannot use (not XML, too few fields, not an image, ...)
    int delayMs = 0;         // wait this long before answering
    int status = 200;        // status of a normal answer
    bool hasBody = false;    // body replaces the route's usual reply (it may be empty)
    std::string body;        // "{base}" stands for the simulator's own base URL
    // A request whose field holdField (of its query or form body) is holdValue is kept, then held
    // open without an answer until the simulator stops; the route's other requests are answered.
    bool hasHold = false;
    std::string holdField;
    std::string holdValue;

    // The installer route only. With a file, the simulator serves it with ranges at
    // /downloads/NAME, /downloads/extra/NAME and /cdn.files/downloads/NAME, and the descriptor reply
    // names it (unless that route has a body of its own).
    std::string file;  // host path of the installer
    std::string name = "korvane_setup.exe";
    std::string scheme = "http";  // of Download_url: http, or https on the TLS listener
    bool cdn = false;             // Download_url on the CDN path (a URL the setup takes for a CDN)
    bool hasMd5 = false;          // md5 replaces the file's own MD5 in the descriptor
    std::string md5;
    std::uint64_t capBytesPerSecond = 0;  // per connection; 0: no cap
    int stallMs = 0;                      // a body waits this long after its headers (a transfer that hangs)
    int cdnDropAfter = -1;                // >= 0: the CDN copy ends each answer after that many body bytes
    int downloaderType = 3;               // Downloader_type of the descriptor reply
};

class SimulatorScenario {
public:
    // Lines "route.key = value"; keys fail_first, fail_status, malformed, delay_ms, status, body,
    // hold_if (FIELD=VALUE, e.g. "collect.hold_if = ea=Close": the closing event is never answered),
    // and for the installer file, name, scheme, cdn, md5, cap, stall_ms, cdn_drop_after,
    // downloader_type.
    // '#' starts a comment line. False with a message naming the line on an unknown route or key.
    bool parse(const std::string& text, std::string* error);
    bool load(const std::string& file, std::string* error);

    void set(const std::string& route, const RouteScenario& scenario) { routes_[route] = scenario; }
    RouteScenario get(const std::string& route) const;

    static bool knownRoute(const std::string& route);

private:
    std::map<std::string, RouteScenario> routes_;
};

}  // namespace simulator
