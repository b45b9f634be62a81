// Command lines split as the system's splitter does, and quoting that survives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

using platform::quoteArgument;
using platform::splitCommandLine;

namespace {

struct SplitCase {
    std::wstring line;
    std::vector<std::wstring> words;
};

TEST(CommandLine, SplitsAsTheSystemDoes)
{
    const SplitCase cases[] = {
        {L"", {}},
        {L"prog", {L"prog"}},
        {L"prog  a\tb  ", {L"prog", L"a", L"b"}},
        // The program name: quotes group, backslashes and a quote inside an unquoted name are plain.
        {L"\"C:\\Program Files\\App\\app.exe\" /S", {L"C:\\Program Files\\App\\app.exe", L"/S"}},
        {L"\"C:\\dir\\\"x", {L"C:\\dir\\", L"x"}},
        {L"a\\\"b c", {L"a\\\"b", L"c"}},
        {L"\"a b\"c d", {L"a b", L"c", L"d"}},
        {L"  x", {L"", L"x"}},
        // Arguments: backslashes are plain unless a quote follows.
        {L"p a\\\\b", {L"p", L"a\\\\b"}},
        {L"p \"a\\\\\"", {L"p", L"a\\"}},  // 2n backslashes + quote: n backslashes, quote groups
        {L"p a\\\"b", {L"p", L"a\"b"}},    // 2n+1: n backslashes and a literal quote
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        {L"p \"a b\" \"\"", {L"p", L"a b", L""}},
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},  // a doubled quote inside quotes: literal, quotes end
        {L"p \"a\"\"b c\"", {L"p", L"a\"b", L"c"}},
        {L"p \"\"\"\"", {L"p", L"\""}},
        {L"p /DIR=\"C:\\Program Files\\Product\\\"", {L"p", L"/DIR=C:\\Program Files\\Product\""}},
        {L"p /DIR=\"C:\\Program Files\\Product\\\\\"", {L"p", L"/DIR=C:\\Program Files\\Product\\"}},
        {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
        {L"p \x4e2d\x6587 \"\x00e9 \x00fc\"", {L"p", L"\x4e2d\x6587", L"\x00e9 \x00fc"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(splitCommandLine(c.line), c.words) << std::string(c.line.begin(), c.line.end());
    }
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged)
{
    const std::wstring arguments[] = {
        L"",
        L"plain",
        L"two words",
        L"tab\there",
        L"\"",
        L"\"\"",
        L"say \"hi\"",
        L"trailing\\",
        L"trailing\\\\",
        L"C:\\Program Files\\App\\",
        L"\\\"",
        L"a\\\\\"b",
        L" ",
        L"\\",
        L"x\"",
        L"\x4e2d \x6587",
        L"/DIR=C:\\Program Files\\Product\\",
    };
    std::wstring line = L"prog";
    std::vector<std::wstring> expected{L"prog"};
    for (const std::wstring& argument : arguments) {
        EXPECT_EQ(splitCommandLine(L"prog " + quoteArgument(argument)), (std::vector<std::wstring>{L"prog", argument}))
            << std::string(argument.begin(), argument.end());
        line += L" " + quoteArgument(argument);
        expected.push_back(argument);
    }
    EXPECT_EQ(splitCommandLine(line), expected);
    EXPECT_EQ(quoteArgument(L"plain"), L"plain");
    EXPECT_EQ(quoteArgument(L""), L"\"\"");
}

}  // namespace
