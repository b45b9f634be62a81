/*
 * Reads HTTP response headers for ranged downloads. parseHeaderBlocks splits a raw header dump
 * into one block per status line, so redirects and interim responses each get their own fields.
 * RangeResponse takes header lines one at a time and resets on every status line, so only the last
 * response counts. fits checks that answer against the requested range, and judge caches that
 * result on its first call. fromOtherVersion compares the answer's entity tag or date with a known
 * version.
 */
#include "src/HttpResponse.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace http {

namespace {

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Digits at p read into *out (no sign); false when there is no digit or the number overflows.
bool readDigits(const char*& p, const char* end, int64_t* out)
{
    // A digit is required first because from_chars for a signed type would also accept a leading
    // '-'.
    if (p == end || *p < '0' || *p > '9') return false;
    const std::from_chars_result r = std::from_chars(p, end, *out);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    return true;
}

// An entity tag without its weakness indicator.
std::string opaqueTag(const std::string& tag)
{
    // Strips the weak prefix so that W/"x" and "x" compare equal.
    return tag.compare(0, 2, "W/") == 0 ? tag.substr(2) : tag;
}

}  // namespace

bool equalsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so "abc" against "ab" is false.
    return i == a.size() && b[i] == '\0';
}

bool startsWithNoCase(const char* text, size_t length, const char* prefix)
{
    size_t i = 0;
    // A prefix longer than the text fails as soon as i reaches length.
    for (; prefix[i]; ++i)
        if (i >= length ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string headerValue(const char* line, size_t length, size_t nameLength)
{
    // nameLength includes the colon, so only the value is kept, trimmed of blanks and line ends.
    std::string value(line + nameLength, length - nameLength);
    const size_t first = value.find_first_not_of(" \t");
    const size_t last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

long statusOf(const std::string& statusLine)
{
    const size_t space = statusLine.find(' ');
    // "HTTP/1.1 206 Partial Content" gives 206; a line without a space gives 0.
    return space == std::string::npos ? 0 : std::strtol(statusLine.c_str() + space + 1, nullptr, 10);
}

int64_t leadingNumber(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    int64_t value = 0;
    // "  1234 x" gives 1234, while "-5", "*" or an overflowing number gives 0.
    return readDigits(text, text + std::strlen(text), &value) ? value : 0;
}

bool parseContentRange(const std::string& value, int64_t* first, int64_t* last, int64_t* total)
{
    const char* p = value.c_str();
    const char* const end = p + value.size();
    while (*p == ' ' || *p == '\t') ++p;
    if (!startsWithNoCase(p, static_cast<size_t>(end - p), "bytes")) return false;
    p += 5;
    while (*p == ' ' || *p == '\t') ++p;
    // "bytes 0-499/1234" sets 0, 499 and 1234. A "*" in any place, or a missing '-' or '/', fails.
    if (!readDigits(p, end, first) || p == end || *p++ != '-') return false;
    if (!readDigits(p, end, last) || p == end || *p++ != '/') return false;
    return readDigits(p, end, total);
}

const std::string* HeaderBlock::field(const char* name) const
{
    for (const auto& f : fields)
        if (equalsNoCase(f.first, name)) return &f.second;
    return nullptr;
}

bool HeaderBlock::announcedLength(int64_t* length) const
{
    // Content-Range wins over Content-Length and its total after '/' is used, so "bytes
    // 0-499/1234" gives 1234; a "*" total still returns true, with 0.
    if (const std::string* range = field("Content-Range")) {
        const size_t slash = range->find('/');
        if (slash == std::string::npos) return false;
        *length = leadingNumber(range->c_str() + slash + 1);
        return true;
    }
    if (const std::string* contentLength = field("Content-Length")) {
        *length = leadingNumber(contentLength->c_str());
        return true;
    }
    return false;
}

std::string FileVersion::ifRange() const
{
    // Without a tag the date is used. A weak tag, which does not start with a quote, gives "".
    if (entityTag.empty()) return lastModified;
    return entityTag.front() == '"' ? entityTag : std::string();
}

VersionMatch compareVersions(const FileVersion& known, const FileVersion& answer)
{
    // Tags are compared when both sides have one; dates are used only when a tag is missing on
    // either side.
    if (!known.entityTag.empty() && !answer.entityTag.empty())
        return opaqueTag(known.entityTag) == opaqueTag(answer.entityTag) ? VersionMatch::Same : VersionMatch::Other;
    if (!known.lastModified.empty() && !answer.lastModified.empty())
        return known.lastModified == answer.lastModified ? VersionMatch::Same : VersionMatch::Other;
    return VersionMatch::Unknown;
}

FileVersion HeaderBlock::version() const
{
    FileVersion v;
    if (const std::string* etag = field("ETag")) v.entityTag = *etag;
    if (const std::string* date = field("Last-Modified")) v.lastModified = *date;
    return v;
}

std::vector<HeaderBlock> parseHeaderBlocks(const std::string& text)
{
    std::vector<HeaderBlock> blocks;
    std::istringstream lines(text);
    std::string line;
    // Each status line opens a new block, and fields before the first status line are dropped.
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (startsWithNoCase(line.c_str(), line.size(), "http/")) {
            HeaderBlock block;
            block.status = statusOf(line);
            blocks.push_back(block);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || blocks.empty()) continue;
        blocks.back().fields.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return blocks;
}

void RangeResponse::addHeaderLine(const char* line, size_t length)
{
    // A new status line starts a fresh response, so headers from a redirect cannot leak into the
    // final one.
    if (startsWithNoCase(line, length, "HTTP/")) {
        status_ = statusOf(std::string(line, length));
        contentRange_.clear();
        contentLength_ = -1;
        version_ = FileVersion();
    } else if (startsWithNoCase(line, length, "content-range:")) {
        contentRange_ = headerValue(line, length, 14);
    } else if (startsWithNoCase(line, length, "content-length:")) {
        const std::string value = headerValue(line, length, 15);
        char* end = nullptr;
        const long long parsed = std::strtoll(value.c_str(), &end, 10);
        // Only a whole non-negative number is kept, so "12abc", "" or "-3" all give -1, meaning
        // unknown.
        contentLength_ = !value.empty() && end && *end == '\0' && parsed >= 0 ? parsed : -1;
    } else if (startsWithNoCase(line, length, "etag:")) {
        version_.entityTag = headerValue(line, length, 5);
    } else if (startsWithNoCase(line, length, "last-modified:")) {
        version_.lastModified = headerValue(line, length, 14);
    }
}

bool RangeResponse::fromOtherVersion(const FileVersion& known) const
{
    // No known version, or a status other than 200 or 206, never counts as another version.
    if (known.empty() || (status_ != 200 && status_ != 206)) return false;
    switch (compareVersions(known, version_)) {
    case VersionMatch::Same: return false;
    case VersionMatch::Other: return true;
    // A server answers an If-Range with the whole file when the version it names is gone.
    case VersionMatch::Unknown: return status_ == 200 && !known.ifRange().empty();
    }
    return false;
}

RangeResponse::Verdict RangeResponse::judge(int64_t first, int64_t last, int64_t total)
{
    // The first call fixes the verdict, and later calls return it even when given other arguments.
    if (verdict_ == Verdict::Unchecked) verdict_ = fits(first, last, total) ? Verdict::Accepted : Verdict::Refused;
    return verdict_;
}

bool RangeResponse::fits(int64_t first, int64_t last, int64_t total) const
{
    if (status_ == 206) {
        int64_t from = 0, to = 0, length = 0;
        // A request for bytes 500 to 999 of 2000 needs exactly "bytes 500-999/2000".
        return parseContentRange(contentRange_, &from, &to, &length) && from == first && to == last && length == total;
    }
    // A server that ignores the Range header sends the whole file, which from its first byte is
    // also this range's data.
    if (status_ == 200) return first == 0 && (contentLength_ < 0 || contentLength_ == total);
    return false;
}

}  // namespace http
