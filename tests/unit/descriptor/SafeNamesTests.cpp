// One safe file-name component, and the http(s) gate for URLs from outside.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SafeNames.h"
#include "platform/codepage.h"

namespace {

struct NameCase {
    std::wstring name;
    std::wstring fallback;
    std::wstring safe;
};

std::string Show(const std::wstring& text)
{
    return platform::wideToMultiByte(text, platform::CodePageUtf8);
}

TEST(SafeFileNameComponent, GivesOneComponentThatStaysUnderItsParent)
{
    const std::wstring fallback = L"Veskarodin Korvane";
    const std::vector<NameCase> cases = {
        {L"Veskarodin Korvane", fallback, L"Veskarodin Korvane"},
        // traversal and separators
        {L"..", fallback, fallback},
        {L"...", fallback, fallback},
        {L". .", fallback, fallback},
        {L"..\\..\\Windows", fallback, L".._.._Windows"},
        {L"../../etc/passwd", fallback, L".._.._etc_passwd"},
        {L"\\\\server\\share", fallback, L"__server_share"},
        {L"C:\\Windows", fallback, L"C__Windows"},
        {L"C:", fallback, L"C_"},
        {L"name:stream", fallback, L"name_stream"},
        {L"a<b>c|d?e*f\"g", fallback, L"a_b_c_d_e_f_g"},
        // device names, whatever their case and extension
        {L"CON", fallback, L"_CON"},
        {L"com1.txt", fallback, L"_com1.txt"},
        {L"Lpt9.tar.gz", fallback, L"_Lpt9.tar.gz"},
        {L"nul .exe", fallback, L"_nul .exe"},
        {L"aux.", fallback, L"_aux"},
        {L"COM\u00B9", fallback, L"_COM\u00B9"},
        {L"lpt\u00B3.log", fallback, L"_lpt\u00B3.log"},
        {L"COM0", fallback, L"COM0"},
        {L"CONSOLE", fallback, L"CONSOLE"},
        {L"COM10", fallback, L"COM10"},
        // trailing dots and blanks go; leading ones stay
        {L"name. . .", fallback, L"name"},
        {L"  name", fallback, L"  name"},
        {L".hidden", fallback, L".hidden"},
        // control characters, C0 and C1
        {L"a\r\nb\tc", fallback, L"a__b_c"},
        {std::wstring(L"a\0b", 3), fallback, L"a_b"},
        {L"a\x7F\x85\x9F"
         L"b",
         fallback, L"a___b"},
        // empty results fall back, made safe the same way
        {L"", fallback, fallback},
        {L" ", fallback, fallback},
        {L"..", L"../x", L".._x"},
        {L"", L"", L""},
        // letters beyond ASCII are kept
        {L"Καλή 日本 \U0001F4E6 Ünïcødé", fallback, L"Καλή 日本 \U0001F4E6 Ünïcødé"},
        {L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", fallback, L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(Show(SafeFileNameComponent(c.name, c.fallback)), Show(c.safe)) << "name " << Show(c.name);
}

// File systems hold at most 255 UTF-16 units in one component.
TEST(SafeFileNameComponent, ALongNameIsCutToOneComponentsLength)
{
    EXPECT_EQ(SafeFileNameComponent(std::wstring(10000, L'n'), L"x"), std::wstring(255, L'n'));
    // The cut may leave a trailing dot or blank, which goes too.
    EXPECT_EQ(SafeFileNameComponent(std::wstring(254, L'n') + L". tail", L"x"), std::wstring(254, L'n'));
    // A character outside the basic plane is two units and is not split.
    EXPECT_EQ(SafeFileNameComponent(std::wstring(254, L'n') + L"\U0001F4E6", L"x"), std::wstring(254, L'n'));
}

TEST(IsHttpUrl, OnlyHttpAndHttpsCount)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1/a.exe", true},
        {"https://127.0.0.1/a.exe", true},
        {"HTTPS://Host/A.EXE", true},
        {"hTtP://host", true},
        {"file:///C:/Windows/win.ini", false},
        {"FILE://host/share/a.exe", false},
        {"ftp://127.0.0.1/a.exe", false},
        {"javascript:alert(1)", false},
        {"httpx://host/", false},
        {"http:/host/a.exe", false},
        {"http:\\\\host\\a.exe", false},
        {"//host/a.exe", false},
        {"\\\\host\\share\\a.exe", false},
        {"C:\\setup.exe", false},
        {" http://host/", false},
        {"", false},
        {"http", false},
    };
    for (const auto& [url, http] : cases) {
        EXPECT_EQ(IsHttpUrl(url), http) << url;
        EXPECT_EQ(IsHttpUrl(std::wstring(url.begin(), url.end())), http) << url;
    }
}

}  // namespace
