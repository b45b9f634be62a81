// korvane-testserver: serves a folder and generated files on 127.0.0.1 until SIGINT/SIGTERM (Ctrl-C).
#include <atomic>
#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestHttpServer.h"

namespace {

using testsupport::HttpFault;
using testsupport::TestHttpServer;

// Set by the signal handler and polled by main's wait loop every 100 ms; volatile sig_atomic_t
// lets the handler's plain store reach that loop.
volatile std::sig_atomic_t g_stop = 0;

// Only raises the flag; main stops the server itself once its loop sees the flag, so no server
// call is made from inside the handler.
extern "C" void onSignal(int)
{
    g_stop = 1;
}

// Printed to stdout by --help, and by fail to stderr after the error message.
const char Usage[] =
    "usage: korvane-testserver [options]\n"
    "  --port N               plain HTTP port (default: any free port)\n"
    "  --no-http              only the HTTPS listener\n"
    "  --root DIR             serve the files under DIR as /relative/path\n"
    "  --generated PATH=SIZE[:SEED]\n"
    "                         generated content at PATH; SIZE takes K, M, G (binary); byte i is a\n"
    "                         function of (SEED, i), SEED defaults to 1\n"
    "  --tls-cert FILE        PEM certificate chain (server certificate first); with --tls-key\n"
    "  --tls-key FILE         PEM private key\n"
    "  --tls-port N           HTTPS port (default: any free port)\n"
    "  --throttle RATE        bytes per second per connection for every path (K, M, G)\n"
    "  --fault PATH:FAULTS    FAULTS is a comma list of: status=CODE, ignore-range, range-200,\n"
    "                         wrong-range, stall-before=MS|stop, stall-after=MS|stop, drop-after=N,\n"
    "                         short, throttle=RATE, lowercase, no-length, first=K\n"
    "  --validators PATH=etag|date|both\n"
    "                         the content at PATH names its version (ETag, Last-Modified); a ranged GET\n"
    "                         whose If-Range names another gets the whole body\n"
    "  --replace-after PATH=BYTES\n"
    "                         the generated content at PATH is replaced by another of the same length\n"
    "                         once BYTES of its body have gone out (once)\n"
    "  --quiet                do not log requests\n";

// Parses a decimal count with an optional binary suffix K, M or G in either case: "4K" gives 4096,
// "3m" gives 3145728, "12" gives 12. Empty text, text without a leading number, and anything after
// the number other than one suffix letter (such as "4KB") are refused.
bool parseSize(const std::string& text, std::uint64_t& out)
{
    if (text.empty()) return false;
    std::size_t used = 0;
    unsigned long long value = 0;
    try {
        // stoull throws when there is no leading number or the value is out of range; `used` marks
        // where the digits end, so the rest of the text is the suffix.
        value = std::stoull(text, &used);
    } catch (...) {
        return false;
    }
    std::uint64_t unit = 1;
    const std::string suffix = text.substr(used);
    if (suffix == "K" || suffix == "k")
        unit = 1ull << 10;
    else if (suffix == "M" || suffix == "m")
        unit = 1ull << 20;
    else if (suffix == "G" || suffix == "g")
        unit = 1ull << 30;
    else if (!suffix.empty())
        return false;
    out = value * unit;
    return true;
}

// A stall duration: the word "stop" selects HttpFault::UntilStop, and anything else is a
// millisecond count read by parseSize, so "2K" means 2048 ms.
bool parseWait(const std::string& text, std::chrono::milliseconds& out)
{
    if (text == "stop") {
        out = HttpFault::UntilStop;
        return true;
    }
    std::uint64_t ms = 0;
    if (!parseSize(text, ms)) return false;
    out = std::chrono::milliseconds(static_cast<std::int64_t>(ms));
    return true;
}

// Applies a comma-separated list to `fault` one item at a time, so a repeated key overwrites the
// earlier item. Each item is KEY or KEY=VALUE, and flag keys ignore any value.
// "status=503,first=2" sets errorStatus 503 and onlyFirstRequests 2. An empty list yields no items
// and succeeds with the defaults. An empty item, as in "short,,lowercase", an unknown key or an
// unparsable value fails the whole list.
bool parseFault(const std::string& list, HttpFault& fault)
{
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        const std::size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        std::uint64_t n = 0;
        // When a key matches but its value does not parse, the && makes the test fail and the
        // chain falls through to the final else, which refuses the list. The stall keys use
        // continue because parseWait has already written the field.
        if (key == "status" && parseSize(value, n))
            fault.errorStatus = static_cast<int>(n);
        else if (key == "ignore-range")
            fault.ignoreRange = true;
        else if (key == "range-200")
            fault.rangeAs200 = true;
        else if (key == "wrong-range")
            fault.wrongContentRange = true;
        else if (key == "stall-before" && parseWait(value, fault.stallBeforeHeaders))
            continue;
        else if (key == "stall-after" && parseWait(value, fault.stallAfterHeaders))
            continue;
        else if (key == "drop-after" && parseSize(value, n))
            fault.dropAfterBodyBytes = static_cast<std::int64_t>(n);
        else if (key == "short")
            fault.oneByteShort = true;
        else if (key == "throttle" && parseSize(value, n))
            fault.throttleBytesPerSecond = n;
        else if (key == "lowercase")
            fault.lowerCaseHeaders = true;
        else if (key == "no-length")
            fault.noContentLength = true;
        else if (key == "first" && parseSize(value, n))
            fault.onlyFirstRequests = static_cast<int>(n);
        else
            return false;
    }
    return true;
}

// Reads the whole file as raw bytes; u8path treats the argument as UTF-8. It returns false only
// when the file cannot be opened.
bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes each byte outside ASCII letters, digits and / - . _ ~ as %XX in upper-case hex, so "/a
// b.txt" becomes "/a%20b.txt". Passing unsigned char to isalnum keeps the argument non-negative.
// The program never sets a locale, so every byte of a multi-byte UTF-8 character is encoded.
std::string percentEncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Prints the message and the usage text to stderr and returns 2, which main returns as its exit
// code.
int fail(const std::string& message)
{
    std::fprintf(stderr, "korvane-testserver: %s\n%s", message.c_str(), Usage);
    return 2;
}

}  // namespace

// Parses all options first, then registers files, generated content, validators and faults with
// the server. It then installs the logger and signal handlers, starts the listeners and waits for
// the stop flag.
int main(int argc, char** argv)
{
    TestHttpServer::Options options;
    std::string root, certFile, keyFile;
    std::uint64_t throttle = 0;
    bool quiet = false;
    struct Generated {
        std::string path;
        std::uint64_t size;
        std::uint64_t seed;
    };
    std::vector<Generated> generated;
    std::map<std::string, HttpFault> faults;
    std::map<std::string, std::pair<bool, bool>> validators;  // path: ETag, Last-Modified
    std::map<std::string, std::uint64_t> replaceAfter;        // path: body bytes before the swap

    // An option whose value is missing or bad falls through to the final else and is reported as a
    // bad argument. The branches with empty bodies do all their work in the condition, where value
    // or parseSize writes straight into root, certFile, keyFile or throttle.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i past the option's value so the loop continues after it. It returns false at
        // the end of argv.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        std::uint64_t n = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--port" && value(v) && parseSize(v, n) && n < 65536) {
            options.port = static_cast<std::uint16_t>(n);
        } else if (arg == "--tls-port" && value(v) && parseSize(v, n) && n < 65536) {
            options.tlsPort = static_cast<std::uint16_t>(n);
        } else if (arg == "--no-http") {
            options.plainHttp = false;
        } else if (arg == "--root" && value(root)) {
        } else if (arg == "--tls-cert" && value(certFile)) {
        } else if (arg == "--tls-key" && value(keyFile)) {
        } else if (arg == "--throttle" && value(v) && parseSize(v, throttle)) {
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--generated" && value(v)) {
            // The colon is searched for only from the '=' on, so the path part may itself contain
            // ':'. "/big.bin=1G:7" gives path "/big.bin", size 1073741824 and seed 7. Without
            // ":SEED" the seed stays 1. The path must start with '/'.
            const std::size_t eq = v.find('=');
            const std::size_t colon = v.find(':', eq == std::string::npos ? 0 : eq);
            Generated g{v.substr(0, eq), 0, 1};
            if (eq == std::string::npos || g.path.empty() || g.path[0] != '/' ||
                !parseSize(v.substr(eq + 1, colon == std::string::npos ? std::string::npos : colon - eq - 1), g.size) ||
                (colon != std::string::npos && !parseSize(v.substr(colon + 1), g.seed)))
                return fail("bad --generated " + v);
            generated.push_back(g);
        } else if (arg == "--validators" && value(v)) {
            // Maps the word onto the (ETag, Last-Modified) pair: "etag" gives (true, false),
            // "date" gives (false, true) and "both" gives (true, true). A repeated path keeps the
            // last setting.
            const std::size_t eq = v.find('=');
            const std::string which = eq == std::string::npos ? std::string() : v.substr(eq + 1);
            if (eq == std::string::npos || v[0] != '/' || (which != "etag" && which != "date" && which != "both"))
                return fail("bad --validators " + v);
            validators[v.substr(0, eq)] = {which != "date", which != "etag"};
        } else if (arg == "--replace-after" && value(v)) {
            const std::size_t eq = v.find('=');
            // BYTES counts the body bytes sent for this path across all requests, summed in the
            // request logger below.
            if (eq == std::string::npos || v[0] != '/' || !parseSize(v.substr(eq + 1), n))
                return fail("bad --replace-after " + v);
            replaceAfter[v.substr(0, eq)] = n;
        } else if (arg == "--fault" && value(v)) {
            // Splits at the first ':', so a path given to --fault cannot contain one. A second
            // --fault for the same path replaces the first.
            const std::size_t colon = v.find(':');
            HttpFault fault;
            if (colon == std::string::npos || v[0] != '/' || !parseFault(v.substr(colon + 1), fault))
                return fail("bad --fault " + v);
            faults[v.substr(0, colon)] = fault;
        } else {
            return fail("bad argument " + arg);
        }
    }
    // Passing only one of certificate and key is an error. With both given, their PEM text goes
    // into the options.
    if (certFile.empty() != keyFile.empty()) return fail("--tls-cert and --tls-key go together");
    if (!certFile.empty() &&
        (!readFile(certFile, options.tlsCertificateChainPem) || !readFile(keyFile, options.tlsPrivateKeyPem)))
        return fail("cannot read the TLS certificate or key");

    TestHttpServer server;
    std::vector<std::string> paths;
    // Registers each regular file under DIR as "/" plus its relative path with '/' separators, so
    // DIR/sub/a b.txt answers to both "/sub/a b.txt" and "/sub/a%20b.txt". Any listing or path
    // error sets ec, which ends the loop and fails the run below.
    if (!root.empty()) {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::u8path(root);
        for (auto it = std::filesystem::recursive_directory_iterator(base, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string rel = "/" + std::filesystem::relative(it->path(), base, ec).generic_u8string();
            const std::string file = it->path().u8string();
            server.addFile(rel, file);
            paths.push_back(rel);
            const std::string encoded = percentEncodePath(rel);
            if (encoded != rel) {
                server.addFile(encoded, file);
                paths.push_back(encoded);
            }
        }
        if (ec) return fail("cannot list " + root);
    }
    for (const auto& g : generated) {
        server.addGenerated(g.path, g.size, g.seed);
        paths.push_back(g.path);
    }
    for (const auto& v : validators) server.setValidators(v.first, v.second.first, v.second.second);
    // Gives every served path a faults entry; emplace leaves explicit --fault entries untouched.
    // The loop below then applies the global --throttle to every path whose fault sets no throttle
    // of its own. With "--throttle 64K --fault /a:short", /a gets 65536 bytes per second plus the
    // short fault, and "throttle=1K" in a fault keeps 1024.
    for (const auto& p : paths) faults.emplace(p, HttpFault());
    for (auto& f : faults) {
        if (throttle != 0 && f.second.throttleBytesPerSecond == 0) f.second.throttleBytesPerSecond = throttle;
        server.setFault(f.first, f.second);
    }

    // `out` serialises printing between logger calls and main's own output. `sent` holds each
    // path's running total of body bytes for --replace-after.
    std::mutex out;
    std::map<std::string, std::uint64_t> sent;
    // The logger is also needed under --quiet while a replacement is pending, because the swap is
    // driven by the logged records.
    if (!quiet || !replaceAfter.empty())
        server.setRequestLogger([&](const testsupport::HttpRecord& r) {
            std::lock_guard<std::mutex> lock(out);
            const auto swap = replaceAfter.find(r.path);
            // The total grows only while the path still has a pending swap. With "/f=1000" and two
            // requests sending 600 bytes each, the total goes 600 then 1200, and bumpGeneration
            // runs after the second. Erasing the entry makes each path swap at most once.
            if (swap != replaceAfter.end() && (sent[r.path] += r.bodyBytesSent) >= swap->second) {
                const std::uint64_t seed = server.bumpGeneration(r.path);
                replaceAfter.erase(swap);
                if (!quiet)
                    std::printf("replaced %s: seed %llu\n", r.path.c_str(), static_cast<unsigned long long>(seed));
            }
            if (!quiet) {
                // One line per request: method, target, status, body bytes sent and connection id.
                // It also shows the range when one was asked for, and markers for faulted and
                // incomplete responses. The flush lets a test reading the pipe see the line at
                // once.
                std::printf("%s %s %d sent=%llu conn=%llu%s%s%s%s\n", r.method.c_str(), r.target.c_str(), r.status,
                            static_cast<unsigned long long>(r.bodyBytesSent),
                            static_cast<unsigned long long>(r.connectionId), r.hasRange ? " range=" : "",
                            r.range.c_str(), r.faulted ? " fault" : "", r.complete ? "" : " incomplete");
                std::fflush(stdout);
            }
        });

    // The handlers are installed before start, so Ctrl-C during startup already sets the flag.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // A start failure prints lastError and exits with 1, unlike the 2 returned for bad arguments.
    if (!server.start(options)) {
        std::fprintf(stderr, "korvane-testserver: %s\n", server.lastError().c_str());
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(out);
        // The printed URLs tell a test which ports were chosen when none were given. A port of 0
        // skips its line.
        if (server.port() != 0) std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
        if (server.tlsPort() != 0)
            std::printf("listening on https://127.0.0.1:%u\n", static_cast<unsigned>(server.tlsPort()));
        std::fflush(stdout);
    }
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    // Takes the logger's lock so "stopped" is not mixed into a request line.
    std::lock_guard<std::mutex> lock(out);
    std::printf("stopped\n");
    return 0;
}
