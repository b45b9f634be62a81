/*
 * Text helpers for the service client: form-style percent-encoding, zero-padded ids, a
 * query-string builder that encodes every value, parsing of the geo CSV line, checking of the
 * base-URL file's text, and GUID formatting.
 */
#include "weblog/WebLogText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool isUnreserved(unsigned char c)
{
    // Letters, digits and "-_.~" pass through unchanged; every other byte is escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::string UrlEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            // A space becomes '+' in form style, so "a b/c" becomes "a+b%2Fc".
            out += '+';
        } else {
            out += '%';
            // The high nibble comes first: '/' (0x2F) becomes "%2F".
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string FormatId(int id)
{
    char text[16];
    // Zero-padded to width 8, so 42 gives "00000042" and -5 gives "-0000005".
    std::snprintf(text, sizeof text, "%08d", id);
    return text;
}

QueryUrl::QueryUrl(const std::string& base, const char* path) : url_(base + path) {}

QueryUrl& QueryUrl::add(const char* name, const std::string& value)
{
    // The first parameter gets '?' and every later one '&', so base and path must not already
    // carry a query.
    url_ += first_ ? '?' : '&';
    first_ = false;
    url_ += name;
    url_ += '=';
    url_ += UrlEncode(value);
    return *this;
}

QueryUrl& QueryUrl::add(const char* name, const char* value)
{
    // A null value becomes an empty one, so the parameter name is still sent.
    return add(name, std::string(value ? value : ""));
}

QueryUrl& QueryUrl::addId(const char* name, int id)
{
    return add(name, FormatId(id));
}

bool ParseGeoCsv(const std::string& answer, GeoFields* fields)
{
    std::vector<size_t> commas;
    for (size_t i = 0; i < answer.size(); ++i) {
        if (answer[i] == ',') commas.push_back(i);
    }
    // At least six commas are needed. Country is the second field, city the sixth, and the public
    // IP is everything after the last comma, each cut to GeoFieldMaxChars. For "s,A,b,c,d,E,F"
    // this gives A, E and F.
    if (commas.size() < 6) return false;
    auto between = [&](size_t from, size_t to) { return answer.substr(from, std::min(to - from, GeoFieldMaxChars)); };
    fields->country = between(commas[0] + 1, commas[1]);
    fields->city = between(commas[4] + 1, commas[5]);
    fields->publicIp = between(commas.back() + 1, answer.size());
    return true;
}

std::string AcceptedBaseUrl(const std::string& fileText)
{
    size_t begin = 0;
    size_t end = fileText.size();
    while (begin < end && isBlank(static_cast<unsigned char>(fileText[begin]))) ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(fileText[end - 1]))) --end;
    const std::string url = fileText.substr(begin, end - begin);

    static const char scheme[] = "https://";
    const size_t schemeLength = sizeof scheme - 1;
    if (url.size() <= schemeLength) return std::string();
    for (size_t i = 0; i < schemeLength; ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return std::string();
    }
    // One URL on one line: a text with blanks or control bytes inside is not an address.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return std::string();
    }
    return url;
}

std::string FormatGuid(const platform::Guid& g)
{
    char text[40];
    // Upper-case 8-4-4-4-12 layout: the first two bytes of data4 form the fourth group and the
    // other six form the last.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.data1),
                  g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return text;
}
