/*
 * Serves the test HTTP server with case-insensitive header lookup, reason phrases for status
 * lines, resolution of one Range header against a resource size, and parsing of a request head
 * into HttpRequest. Lookups scan the ordered header list and stop at the first match, so a
 * repeated header yields its first value.
 */
#include "HttpMessage.h"

#include <cctype>
#include <limits>

namespace testsupport {
namespace {

char lower(char c)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Decimal digits only; saturates instead of overflowing. False when there is no digit or another character.
bool parseNumber(const std::string& s, std::uint64_t& out)
{
    if (s.empty()) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Checked before multiplying: once out*10+d would pass the maximum, out stays at the
        // maximum for the remaining digits, so an over-long range end still parses and is clamped
        // to the resource size later.
        if (out > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            out = std::numeric_limits<std::uint64_t>::max();
        else
            out = out * 10 + d;
    }
    return true;
}

}  // namespace

bool headerNameEquals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool hasHeader(const HttpHeaders& headers, const std::string& name)
{
    for (const auto& h : headers)
        if (headerNameEquals(h.first, name)) return true;
    return false;
}

std::string headerValue(const HttpHeaders& headers, const std::string& name)
{
    for (const auto& h : headers)
        if (headerNameEquals(h.first, name)) return h.second;
    return {};
}

const char* httpReasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
    }
}

HttpByteRange resolveByteRange(const std::string& rangeHeader, std::uint64_t size)
{
    HttpByteRange none;
    const std::string value = trim(rangeHeader);
    const std::size_t eq = value.find('=');
    // The unit is trimmed and compared case-insensitively, so "Bytes = 0-9" is accepted; no '=' or
    // another unit gives None.
    if (eq == std::string::npos || !headerNameEquals(trim(value.substr(0, eq)), "bytes")) return none;
    const std::string ranges = trim(value.substr(eq + 1));
    if (ranges.find(',') != std::string::npos) return none;
    const std::size_t dash = ranges.find('-');
    if (dash == std::string::npos) return none;
    const std::string a = trim(ranges.substr(0, dash));
    const std::string b = trim(ranges.substr(dash + 1));

    HttpByteRange r;
    std::uint64_t first = 0, last = 0;
    // Suffix form "-n" on 1000 bytes: "-100" gives 900..999 and "-5000" gives 0..999; "-0" or an
    // empty resource is Unsatisfiable.
    if (a.empty()) {  // suffix: the last n bytes
        if (!parseNumber(b, last)) return none;
        if (last == 0 || size == 0) {
            r.kind = HttpByteRange::Kind::Unsatisfiable;
            return r;
        }
        r.kind = HttpByteRange::Kind::Satisfiable;
        r.first = last >= size ? 0 : size - last;
        r.last = size - 1;
        return r;
    }
    if (!parseNumber(a, first)) return none;
    // "500-" on 1000 bytes takes the maximum end and is clamped to 500..999; "10-5" or a non-digit
    // is None, not Unsatisfiable.
    if (b.empty()) {
        last = std::numeric_limits<std::uint64_t>::max();
    } else if (!parseNumber(b, last) || last < first) {
        return none;
    }
    // A start at or past the end cannot be served: "1000-" on 1000 bytes is Unsatisfiable.
    if (first >= size) {
        r.kind = HttpByteRange::Kind::Unsatisfiable;
        return r;
    }
    r.kind = HttpByteRange::Kind::Satisfiable;
    r.first = first;
    r.last = last >= size ? size - 1 : last;
    return r;
}

bool parseHttpRequestHead(const std::string& head, HttpRequest& out)
{
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // The method ends at the first space and the target at the second; an empty method or target
    // fails, and the rest must begin with HTTP/.
    const std::size_t s1 = requestLine.find(' ');
    const std::size_t s2 = s1 == std::string::npos ? s1 : requestLine.find(' ', s1 + 1);
    if (s1 == std::string::npos || s2 == std::string::npos || s1 == 0 || s2 == s1 + 1) return false;
    out.method = requestLine.substr(0, s1);
    out.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    out.version = requestLine.substr(s2 + 1);
    if (out.version.compare(0, 5, "HTTP/") != 0 || out.target.find(' ') != std::string::npos) return false;
    // Without '?', substr(0, npos) keeps the whole target as path and query stays empty; "/a?b=1"
    // gives path "/a" and query "b=1".
    const std::size_t q = out.target.find('?');
    out.path = out.target.substr(0, q);
    out.query = q == std::string::npos ? std::string() : out.target.substr(q + 1);

    out.headers.clear();
    // Each pass takes the text from one CRLF to the next or to the end; empty lines, including a
    // trailing one, are skipped rather than ending the loop.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        // A line that starts with space or tab, or has no name before ':', makes the whole head
        // malformed; the name keeps its case, the value is trimmed.
        if (colon == std::string::npos || colon == 0 || line[0] == ' ' || line[0] == '\t') return false;
        out.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return true;
}

}  // namespace testsupport
