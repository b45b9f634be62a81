// How each of the maker's services behaves in a simulator run: well, failing the first N requests,
// with a reply the client cannot use, or slowly. Read from a small "route.key = value" file.
#pragma once

#include <map>
#include <string>

namespace simulator {

// Route names: AddUserLog, ReportLog, QueryDownloader, QueryTools, QueryUser (the log service, at any
// path prefix), softwarelog (/downloads/service/softwarelog.txt), csv (/csv), collect (/collect),
// exception (/api/exception/send).
struct RouteScenario {
    int failFirst = 0;  // answer failStatus to the first N requests of the route
    int failStatus = 500;
    bool malformed = false;  // a reply the client cannot use (not XML, too few fields, not an image, ...)
    int delayMs = 0;         // wait this long before answering
    int status = 200;        // status of a normal answer
    bool hasBody = false;    // body replaces the route's usual reply (it may be empty)
    std::string body;        // "{base}" stands for the simulator's own base URL
};

class SimulatorScenario {
public:
    // Lines "route.key = value"; keys fail_first, fail_status, malformed, delay_ms, status, body.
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
