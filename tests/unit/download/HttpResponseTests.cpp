// The answer to a ranged GET, judged from its header lines alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/HttpResponse.h"

using Verdict = http::RangeResponse::Verdict;

namespace {

TEST(Transfers, RangeAnswerIsAcceptedOnlyForTheRangeAskedFor)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int64_t first, last;
        Verdict verdict;
    };
    constexpr int64_t Total = 1000;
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
        for (const std::string& line : c.lines) response.addHeaderLine(line.data(), line.size());
        EXPECT_EQ(response.verdict(), Verdict::Unchecked);
        EXPECT_EQ(response.judge(c.first, c.last, Total), c.verdict);
        // Decided once: the verdict holds for the rest of the body.
        EXPECT_EQ(response.judge(0, Total - 1, Total), c.verdict);
    }
}

}  // namespace
