/*
 * Reads a scenario text line by line into per-route settings. Each line is split at its first dot
 * and first equals sign, and the route is checked against a fixed list. The key's value is then
 * parsed into that route's RouteScenario. load reads a whole file and hands its text to parse, and
 * get returns a default RouteScenario for any route never named.
 */
#include "SimulatorScenario.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace simulator {
namespace {

// The only route names parse accepts; knownRoute compares against each one by exact,
// case-sensitive match.
const char* const Routes[] = {"AddUserLog",  "ReportLog", "QueryDownloader", "QueryTools", "QueryUser",
                              "softwarelog", "csv",       "collect",         "exception",  "installer"};

std::string trim(const std::string& text)
{
    // A line of only blanks becomes empty, which parse then skips like a blank line.
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool toInt(const std::string& text, int* value)
{
    // Empty text and any trailing characters are rejected, so "12ms" fails while "12" gives 12.
    if (text.empty()) return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool toBool(const std::string& text, bool* value)
{
    // Only these six exact spellings are accepted; "True" or "on" makes the value bad.
    if (text == "true" || text == "1" || text == "yes") {
        *value = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "no") {
        *value = false;
        return true;
    }
    return false;
}

}  // namespace

bool SimulatorScenario::knownRoute(const std::string& route)
{
    for (const char* known : Routes) {
        if (route == known) return true;
    }
    return false;
}

RouteScenario SimulatorScenario::get(const std::string& route) const
{
    const auto found = routes_.find(route);
    return found == routes_.end() ? RouteScenario() : found->second;
}

bool SimulatorScenario::parse(const std::string& text, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        const size_t equals = content.find('=');
        const size_t dot = content.find('.');
        auto fail = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        // The dot must come before the equals sign. "collect.hold_if = ea=Close" splits at the
        // first '=', giving key hold_if and value "ea=Close", while a line whose only dot is after
        // the '=' fails.
        if (equals == std::string::npos || dot == std::string::npos || dot > equals) {
            return fail("expected route.key = value");
        }
        const std::string route = trim(content.substr(0, dot));
        const std::string key = trim(content.substr(dot + 1, equals - dot - 1));
        const std::string value = trim(content.substr(equals + 1));
        if (!knownRoute(route)) return fail("unknown route \"" + route + "\"");
        // Lines for one route accumulate into the same entry, and a later line with the same key
        // overwrites the earlier one; settings parsed before a failing line stay in routes_.
        RouteScenario& scenario = routes_[route];
        bool ok = true;
        if (key == "fail_first") {
            ok = toInt(value, &scenario.failFirst);
        } else if (key == "fail_status") {
            ok = toInt(value, &scenario.failStatus);
        } else if (key == "malformed") {
            ok = toBool(value, &scenario.malformed);
        } else if (key == "delay_ms") {
            ok = toInt(value, &scenario.delayMs);
        } else if (key == "status") {
            ok = toInt(value, &scenario.status);
        } else if (key == "file") {
            scenario.file = value;
        } else if (key == "name") {
            scenario.name = value;
        } else if (key == "scheme") {
            ok = value == "http" || value == "https";
            scenario.scheme = value;
        } else if (key == "cdn") {
            ok = toBool(value, &scenario.cdn);
        } else if (key == "md5") {
            scenario.hasMd5 = true;
            scenario.md5 = value;
        } else if (key == "cap") {
            int cap = 0;
            // A negative cap makes the line fail; 0 means no cap.
            ok = toInt(value, &cap) && cap >= 0;
            scenario.capBytesPerSecond = static_cast<std::uint64_t>(cap);
        } else if (key == "stall_ms") {
            ok = toInt(value, &scenario.stallMs) && scenario.stallMs >= 0;
        } else if (key == "cdn_drop_after") {
            ok = toInt(value, &scenario.cdnDropAfter);
        } else if (key == "downloader_type") {
            ok = toInt(value, &scenario.downloaderType);
        } else if (key == "hold_if") {
            // The first '=' in the value splits the field from the value to match, so "ea=Close"
            // holds requests whose field ea is Close; a value with no '=' or starting with '='
            // fails.
            const size_t is = value.find('=');
            ok = is != std::string::npos && is > 0;
            scenario.hasHold = ok;
            if (ok) {
                scenario.holdField = value.substr(0, is);
                scenario.holdValue = value.substr(is + 1);
            }
        } else if (key == "body") {
            scenario.hasBody = true;
            scenario.body = value;
        } else {
            return fail("unknown key \"" + key + "\"");
        }
        if (!ok) return fail("bad value \"" + value + "\" for " + key);
    }
    return true;
}

bool SimulatorScenario::load(const std::string& file, std::string* error)
{
    // Binary mode keeps the text as stored; trim in parse removes any carriage return left at a
    // line's end.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

}  // namespace simulator
