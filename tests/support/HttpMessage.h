#pragma once
// Requests and answers as the test HTTP server and its handlers see them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Header lines in the order they were sent, names with their case as sent.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

bool headerNameEquals(const std::string& a, const std::string& b);
bool hasHeader(const HttpHeaders& headers, const std::string& name);
// Value of the first header of that name (case-insensitive); empty when absent.
std::string headerValue(const HttpHeaders& headers, const std::string& name);

struct HttpRequest {
    std::string method;
    std::string target;   // as sent: path and query
    std::string path;     // target up to '?'
    std::string query;    // after '?', without it; not decoded
    std::string version;  // "HTTP/1.1"
    HttpHeaders headers;
    std::string body;
    std::uint64_t connectionId = 0;
    bool tls = false;
    bool tlsResumed = false;

    std::string header(const std::string& name) const { return headerValue(headers, name); }
};

struct HttpResponse {
    int status = 200;
    // Sent in this order. Content-Length is added when absent (and the path has no fault that drops it).
    HttpHeaders headers;
    std::string body;
    bool closeConnection = false;
};

const char* httpReasonPhrase(int status);

// A single byte range asked by a "Range" header, resolved against a resource of `size` bytes.
// Several ranges, other units and malformed values resolve to None: the whole resource is served.
struct HttpByteRange {
    enum class Kind { None, Satisfiable, Unsatisfiable };
    Kind kind = Kind::None;
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive
};
HttpByteRange resolveByteRange(const std::string& rangeHeader, std::uint64_t size);

// Parses the request line and header lines (the text before the empty line). False when malformed.
bool parseHttpRequestHead(const std::string& head, HttpRequest& out);

}  // namespace testsupport
