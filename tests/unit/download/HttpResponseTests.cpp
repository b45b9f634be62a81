// The answer to a ranged GET, judged from its header lines alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/HttpResponse.h"

using Verdict = http::RangeResponse::Verdict;

namespace {

// Each case feeds header lines to a fresh RangeResponse and judges them against bytes 100-199 (or
// 0-199) of a 1000-byte file. A 206 passes only when its Content-Range names exactly that range
// and that total. A 200 passes only when the range starts at 0 and any Content-Length equals the
// total.
TEST(Transfers, RangeAnswerIsAcceptedOnlyForTheRangeAskedFor)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int64_t first, last;
        Verdict verdict;
    };
    // The length the downloader expects. A Content-Range total or a 200's Content-Length that
    // differs from it, such as 999, means another file.
    constexpr int64_t Total = 1000;
    // The last two cases show that header lines before the final status line are dropped, so a
    // redirect's Content-Range neither spoils nor supplies the final answer's.
    const Case cases[] = {
        {"the range asked for",
         {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 100-199/1000\r\n"},
         100,
         199,
         Verdict::Accepted},
        {"names in any case",
         {"HTTP/1.1 206 Partial Content\r\n", "content-range:  BYTES 100-199/1000 \r\n"},
         100,
         199,
         Verdict::Accepted},
        {"shifted by a byte",
         {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 101-200/1000\r\n"},
         100,
         199,
         Verdict::Refused},
        {"of another file",
         {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 100-199/999\r\n"},
         100,
         199,
         Verdict::Refused},
        {"an unknown total",
         {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 100-199/*\r\n"},
         100,
         199,
         Verdict::Refused},
        {"a total beyond 64 bits",
         {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 100-199/99999999999999999999\r\n"},
         100,
         199,
         Verdict::Refused},
        {"no Content-Range", {"HTTP/1.1 206 Partial Content\r\n"}, 100, 199, Verdict::Refused},
        {"the whole file from its start",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n"},
         0,
         199,
         Verdict::Accepted},
        {"the whole file without a length", {"HTTP/1.1 200 OK\r\n"}, 0, 199, Verdict::Accepted},
        {"the whole file for a later range",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n"},
         100,
         199,
         Verdict::Refused},
        {"another file whole", {"HTTP/1.1 200 OK\r\n", "Content-Length: 999\r\n"}, 0, 199, Verdict::Refused},
        {"an error",
         {"HTTP/1.1 416 Range Not Satisfiable\r\n", "Content-Range: bytes */1000\r\n"},
         100,
         199,
         Verdict::Refused},
        {"the final hop of a redirect",
         {"HTTP/1.1 302 Found\r\n", "Content-Range: bytes 0-0/1\r\n", "HTTP/1.1 206 Partial Content\r\n",
          "Content-Range: bytes 100-199/1000\r\n"},
         100,
         199,
         Verdict::Accepted},
        {"a redirect's headers are not the final answer's",
         {"HTTP/1.1 302 Found\r\n", "Content-Range: bytes 100-199/1000\r\n", "HTTP/1.1 206 Partial Content\r\n"},
         100,
         199,
         Verdict::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        http::RangeResponse response;
        // Lines go in as received, each with its CRLF, so the response must strip the line ending
        // and put up with any letter case and extra spaces, as the second case shows.
        for (const std::string& line : c.lines) response.addHeaderLine(line.data(), line.size());
        // Collecting header lines never sets a verdict by itself; only judge does.
        EXPECT_EQ(response.verdict(), Verdict::Unchecked);
        EXPECT_EQ(response.judge(c.first, c.last, Total), c.verdict);
        // Decided once: the verdict holds for the rest of the body.
        EXPECT_EQ(response.judge(0, Total - 1, Total), c.verdict);
    }
}

// The probed version asks for ranges of itself only where HTTP lets it, and an answer that names
// another version (or a 200 to that request) gives the change away.
TEST(Transfers, AnswerFromAnotherVersionIsToldByItsNamesOrByA200ToIfRange)
{
    // What the downloader probed earlier, the If-Range value it is expected to derive from that,
    // the final answer's header lines, and whether those lines betray another version.
    struct Case {
        const char* what;
        http::FileVersion probed;
        std::string ifRange;
        std::vector<std::string> lines;
        bool other;
    };
    // Two dates a second apart, so a Last-Modified that differs by even one second still counts as
    // another version.
    const std::string date = "Mon, 01 Jan 2024 00:00:21 GMT";
    const std::string later = "Mon, 01 Jan 2024 00:00:22 GMT";
    const Case cases[] = {
        {"the same strong tag", {"\"a\"", ""}, "\"a\"", {"HTTP/1.1 206 Partial Content\r\n", "ETag: \"a\"\r\n"}, false},
        {"another strong tag", {"\"a\"", ""}, "\"a\"", {"HTTP/1.1 206 Partial Content\r\n", "ETag: \"b\"\r\n"}, true},
        {"the tag decides before the date",
         {"\"a\"", date},
         "\"a\"",
         {"HTTP/1.1 206 Partial Content\r\n", "ETag: \"a\"\r\n", "Last-Modified: " + later + "\r\n"},
         false},
        {"the same tag made weak",
         {"\"a\"", ""},
         "\"a\"",
         {"HTTP/1.1 206 Partial Content\r\n", "ETag: W/\"a\"\r\n"},
         false},
        {"another weak tag", {"W/\"a\"", ""}, "", {"HTTP/1.1 206 Partial Content\r\n", "etag: W/\"b\"\r\n"}, true},
        {"a weak tag keeps the date out of If-Range",
         {"W/\"a\"", date},
         "",
         {"HTTP/1.1 206 Partial Content\r\n", "ETag: W/\"a\"\r\n", "Last-Modified: " + date + "\r\n"},
         false},
        {"another date",
         {"", date},
         date,
         {"HTTP/1.1 206 Partial Content\r\n", "Last-Modified: " + later + "\r\n"},
         true},
        {"no names", {"", date}, date, {"HTTP/1.1 206 Partial Content\r\n"}, false},
        {"a 200 to If-Range without names", {"\"a\"", ""}, "\"a\"", {"HTTP/1.1 200 OK\r\n"}, true},
        {"a 200 naming the same version", {"\"a\"", ""}, "\"a\"", {"HTTP/1.1 200 OK\r\n", "ETag: \"a\"\r\n"}, false},
        {"a 200 without If-Range", {"W/\"a\"", ""}, "", {"HTTP/1.1 200 OK\r\n"}, false},
        {"nothing probed", {"", ""}, "", {"HTTP/1.1 206 Partial Content\r\n", "ETag: \"b\"\r\n"}, false},
        {"an error", {"\"a\"", ""}, "\"a\"", {"HTTP/1.1 416 Range Not Satisfiable\r\n", "ETag: \"b\"\r\n"}, false},
        {"a redirect's names are not the final answer's",
         {"\"a\"", ""},
         "\"a\"",
         {"HTTP/1.1 302 Found\r\n", "ETag: \"b\"\r\n", "HTTP/1.1 206 Partial Content\r\n", "ETag: \"a\"\r\n"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ifRange gives the strong tag when there is one. A weak tag gives an empty value even
        // beside a date, since HTTP allows only strong validators in If-Range. A date is used only
        // when no tag was probed.
        EXPECT_EQ(c.probed.ifRange(), c.ifRange);
        http::RangeResponse response;
        for (const std::string& line : c.lines) response.addHeaderLine(line.data(), line.size());
        // The tag is compared first, and when it is present a different date is ignored; a weak
        // form of the same tag still matches. A 200 counts as another version only when If-Range
        // was sent and the answer names no matching version. Errors, redirect hops and a probe
        // with nothing to compare never count.
        EXPECT_EQ(response.fromOtherVersion(c.probed), c.other);
    }
}

}  // namespace
