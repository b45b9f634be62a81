// HTTP response headers as the engine reads them: single header lines, the header blocks that a
// length probe collects over a redirect path, Content-Range values, and the check that the answer
// to a ranged GET is the range asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace http {

bool equalsNoCase(const std::string& a, const char* b);
bool startsWithNoCase(const char* text, size_t length, const char* prefix);
// What follows the first nameLength characters of a header line, without the blanks around it
// and the line end.
std::string headerValue(const char* line, size_t length, size_t nameLength);
// The status code of a status line ("HTTP/1.1 206 Partial Content"); 0 when it has none.
long statusOf(const std::string& statusLine);

// The decimal number at the start of text (leading blanks skipped, read up to the first
// non-digit); 0 when there is none or it does not fit in 64 bits.
int64_t leadingNumber(const char* text);

// "bytes first-last/total"; false for anything else (also "*" totals).
bool parseContentRange(const std::string& value, int64_t* first, int64_t* last, int64_t* total);

// What names one version of the file: its entity tag (weak or strong, as the server sent it) and
// its Last-Modified date; either may be empty.
struct FileVersion {
    std::string entityTag;
    std::string lastModified;

    bool empty() const { return entityTag.empty() && lastModified.empty(); }
    // The If-Range value that asks for ranges of this version only: a strong entity tag, else the
    // date when the server gave no entity tag at all (a weak tag cannot go there, and a date must
    // not stand in for a tag); empty when there is none.
    std::string ifRange() const;
};

enum class VersionMatch { Same, Other, Unknown };
// Whether `answer` names the same version as `known`: by entity tag when both have one, compared
// weakly (equal opaque tags, W/ or not), else by date when both have one.
VersionMatch compareVersions(const FileVersion& known, const FileVersion& answer);

// One response of a header text: its status and its fields in order.
struct HeaderBlock {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> fields;

    const std::string* field(const char* name) const;
    // The length of the file the response describes: the total of its Content-Range, else its
    // Content-Length (0 when not a number); false when it names none.
    bool announcedLength(int64_t* length) const;
    // The version of the file the response names.
    FileVersion version() const;
};

// The header blocks of every response on a redirect path, in order.
std::vector<HeaderBlock> parseHeaderBlocks(const std::string& text);

// The final response of one ranged GET, fed its header lines as they arrive, and whether its body
// may go into the file.
class RangeResponse {
public:
    enum class Verdict { Unchecked, Accepted, Refused };

    // A status line (of a redirect hop too) starts the record again.
    void addHeaderLine(const char* line, size_t length);
    // Bytes go into the file only from a response that answers exactly bytes first..last of the
    // file of total bytes. Decided at the first call; later calls keep that verdict.
    Verdict judge(int64_t first, int64_t last, int64_t total);
    Verdict verdict() const { return verdict_; }
    // Whether the answer comes from another version of the file than `known` (as the length probe
    // saw it): it names another, or it is a 200 to an If-Range and does not name the same one. A
    // 206 that names none is not known to be another.
    bool fromOtherVersion(const FileVersion& known) const;

    long status() const { return status_; }
    const std::string& contentRange() const { return contentRange_; }

private:
    bool fits(int64_t first, int64_t last, int64_t total) const;

    long status_ = 0;
    std::string contentRange_;
    int64_t contentLength_ = -1;  // -1: none, or not a number
    FileVersion version_;
    Verdict verdict_ = Verdict::Unchecked;
};

}  // namespace http
