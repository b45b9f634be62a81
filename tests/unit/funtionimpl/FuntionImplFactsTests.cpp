// Machine facts, URL and name tests, and conversions, with the OS facts injected.
#include <gtest/gtest.h>

#include <string>

#include "src/FuntionImpl.h"
#include "FuntionImplFakes.h"
#include "platform/codepage.h"

using platform::RegRoot;
using platform::ScopedService;

namespace {

// Registry path under WOW6432Node. The Windows 11 rows show that IsWindows11 opens this key before
// NativeKey, and that once this key opens, its values alone decide the answer.
const wchar_t* const WowKey = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion";
// Native CurrentVersion key. GetOSName reads CurrentBuild from it in the decision table, and
// IsWindows11 turns to it only when the WOW6432Node key does not open.
const wchar_t* const NativeKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Each URL goes through both the narrow and the wide check, so the two must agree row by row.
// Lower-case "cdn" or "dl" counts anywhere in the text, label or path alike. Upper-case forms,
// "download" and the empty string do not count.
TEST(FuntionImplUrl, CdnTestLooksForCdnOrDlAnywhereCaseSensitive)
{
    struct Row {
        const char* url;
        bool cdn;
    };
    const Row rows[] = {
        {"https://dl.example.com/setup.exe", true},        {"https://files.cdn.example.com/setup.exe", true},
        {"https://mirrordl.example.com/setup.exe", true},  // "dl." inside a longer label
        {"https://example.com/cdn.setup.exe", true},       // the path counts too
        {"https://CDN.example.com/setup.exe", false},      {"https://DL.example.com/setup.exe", false},
        {"https://download.example.com/setup.exe", false}, {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FuntionImpl::IsCdnUrl(row.url), row.cdn) << row.url;
        // Each byte is widened to one wchar_t. That is exact only because every URL in the table
        // is ASCII.
        const std::wstring wide(row.url, row.url + std::string(row.url).size());
        EXPECT_EQ(FuntionImpl::IsCdnUrlW(wide), row.cdn) << row.url;
    }
}

// The rows show that only a lower-case ".exe" as the very last four characters counts. A bare
// ".exe" passes. A trailing space, a further extension or any upper-case letter fails.
TEST(FuntionImplNames, EndsWithExeIsExactAndCaseSensitive)
{
    struct Row {
        const wchar_t* text;
        bool exe;
    };
    const Row rows[] = {
        {L"C:\\App\\setup.exe", true}, {L".exe", true},        {L"SETUP.EXE", false},
        {L"setup.Exe", false},         {L"exe", false},        {L"", false},
        {L"setup.exe.zip", false},     {L"setup.exe ", false},
    };
    for (const Row& row : rows) {
        // WideToUtf8 makes the wide text printable in the gtest failure message.
        EXPECT_EQ(FuntionImpl::EndsWithExe(row.text), row.exe) << FuntionImpl::WideToUtf8(row.text);
    }
}

TEST(FuntionImplText, ConversionsAreWholeStringsAndNullSafe)
{
    const std::wstring longPath = L"C:\\" + std::wstring(600, L'a') + L"\\setup.exe";  // beyond any fixed buffer
    // The result must be the whole string, not a prefix cut to some buffer size. ASCII input lets
    // the expected narrow text be a plain copy.
    EXPECT_EQ(FuntionImpl::WideToAnsi(longPath.c_str()), "C:\\" + std::string(600, 'a') + "\\setup.exe");
    // A null pointer must give an empty string, for both WideToAnsi and MultiByteToWide.
    EXPECT_EQ(FuntionImpl::WideToAnsi(nullptr), "");
    EXPECT_EQ(FuntionImpl::MultiByteToWide(nullptr, platform::CodePageUtf8), L"");
    // The literal is split because a hex escape is greedy: written together, the "e" would be read
    // as part of the last escape. The two-byte sequences must decode to the two wide characters on
    // the right.
    EXPECT_EQ(FuntionImpl::MultiByteToWide("Gr\xC3\xBC\xC3\x9F"
                                           "e",
                                           platform::CodePageUtf8),
              L"Gr\u00FC\u00DFe");
    // The emoji lies outside the 16-bit range, so it may be one wchar_t or a surrogate pair
    // depending on the platform. Either way it must come out as one four-byte UTF-8 sequence.
    EXPECT_EQ(FuntionImpl::WideToUtf8(L"Gr\u00FC\u00DFe \U0001F600"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x98\x80");
}

// --- OS name -------------------------------------------------------------------------------

struct OsRow {
    // Row label printed when the row fails.
    const char* what;
    const wchar_t* currentBuild;  // HKLM CurrentVersion\CurrentBuild, or none
    // When false, the fake's ntVersion fails and nt is never copied out.
    bool hasNt;
    platform::NtVersion nt;
    // When false, the fake's osVersion fails and os is ignored.
    bool hasOs;
    // In these rows, the fourth field separates the 95/98/Me rows (1) from the NT-family rows (2).
    // The row with 0 there names nothing. The fifth field holds Ws or Srv.
    platform::OsVersionInfo os;
    // Decides between "XP Professional x64 Edition" (X64) and "Server 2003" (X86) for a 5.2
    // workstation.
    unsigned short architecture;
    // Answered by the fake only for SmServerR2. The value 1 turns "Server 2003" into "Server 2003
    // R2".
    int serverR2;
    // "" where a major version matches but no minor or platform fits; "Error" for majors with no
    // branch at all.
    const char* expected;
};

constexpr unsigned short X86 = platform::ProcessorArchitectureIntel;
constexpr unsigned short X64 = platform::ProcessorArchitectureAmd64;
constexpr unsigned char Ws = 1;   // VER_NT_WORKSTATION
constexpr unsigned char Srv = 3;  // VER_NT_SERVER

// The rows show NT numbers win when present. 10.0 with CurrentBuild 22000 or above gives Windows
// 11, while 20348 stays Windows 10. 6.3 gives 8.1. Other NT numbers such as 6.1 fall through to
// the record. CurrentBuild alone yields Windows 11 even without NT numbers. A record with major 10
// gives "Error", so Windows 10 and 11 are reached only through NT numbers or the build.
const OsRow OsRows[] = {
    {"Windows 11 by build", L"22000", true, {10, 0, 22000}, true, {6, 2, 9200, 2, Ws}, X64, 0, "Windows 11"},
    {"Windows 11 with the NT numbers missing", L"22631", false, {}, true, {6, 2, 9200, 2, Ws}, X64, 0, "Windows 11"},
    {"Server 2022 is 10.0 below 22000",
     L"20348",
     true,
     {10, 0, 20348},
     true,
     {6, 2, 9200, 2, Srv},
     X64,
     0,
     "Windows 10"},
    {"Windows 10", L"19045", true, {10, 0, 19045}, true, {6, 2, 9200, 2, Ws}, X64, 0, "Windows 10"},
    {"Windows 8.1", nullptr, true, {6, 3, 9600}, true, {6, 2, 9200, 2, Ws}, X86, 0, "Windows 8.1"},
    {"NT numbers of 6.1 fall through to the record",
     nullptr,
     true,
     {6, 1, 7601},
     true,
     {6, 1, 7601, 2, Ws},
     X86,
     0,
     "Windows 7"},
    {"no NT numbers: the record decides", nullptr, false, {}, true, {6, 2, 9200, 2, Ws}, X86, 0, "Windows 8"},
    {"no NT numbers and no record", nullptr, false, {}, false, {}, X86, 0, ""},
    {"NT 4.0", nullptr, false, {}, true, {4, 0, 1381, 2, Ws}, X86, 0, "Windows NT 4.0"},
    {"95", nullptr, false, {}, true, {4, 0, 950, 1, 0}, X86, 0, "Windows 95"},
    {"4.0 on another platform", nullptr, false, {}, true, {4, 0, 950, 0, 0}, X86, 0, ""},
    {"98", nullptr, false, {}, true, {4, 10, 1998, 1, 0}, X86, 0, "Windows 98"},
    {"Me", nullptr, false, {}, true, {4, 90, 3000, 1, 0}, X86, 0, "Microsoft Windows Me"},
    {"4.x other", nullptr, false, {}, true, {4, 20, 0, 1, 0}, X86, 0, ""},
    {"2000", nullptr, false, {}, true, {5, 0, 2195, 2, Ws}, X86, 0, "Windows 2000"},
    {"XP", nullptr, false, {}, true, {5, 1, 2600, 2, Ws}, X86, 0, "Windows XP"},
    {"XP x64", nullptr, false, {}, true, {5, 2, 3790, 2, Ws}, X64, 0, "Windows XP Professional x64 Edition"},
    {"5.2 workstation on x86 is Server 2003",
     nullptr,
     false,
     {},
     true,
     {5, 2, 3790, 2, Ws},
     X86,
     0,
     "Windows Server 2003"},
    {"Server 2003", nullptr, false, {}, true, {5, 2, 3790, 2, Srv}, X64, 0, "Windows Server 2003"},
    {"Server 2003 R2", nullptr, false, {}, true, {5, 2, 3790, 2, Srv}, X86, 1, "Windows Server 2003 R2"},
    {"5.x other", nullptr, false, {}, true, {5, 3, 0, 2, Ws}, X86, 0, ""},
    {"Vista", nullptr, false, {}, true, {6, 0, 6002, 2, Ws}, X86, 0, "Windows Vista"},
    {"Server 2008", nullptr, false, {}, true, {6, 0, 6002, 2, Srv}, X86, 0, "Windows Server 2008"},
    {"7", nullptr, false, {}, true, {6, 1, 7601, 2, Ws}, X86, 0, "Windows 7"},
    {"Server 2008 R2", nullptr, false, {}, true, {6, 1, 7601, 2, Srv}, X64, 0, "Windows Server 2008 R2"},
    {"8", nullptr, false, {}, true, {6, 2, 9200, 2, Ws}, X86, 0, "Windows 8"},
    {"Server 2012", nullptr, false, {}, true, {6, 2, 9200, 2, Srv}, X64, 0, "Windows Server 2012"},
    {"6.x other", nullptr, false, {}, true, {6, 3, 9600, 2, Ws}, X86, 0, ""},
    {"major 3", nullptr, false, {}, true, {3, 51, 1057, 2, Ws}, X86, 0, "Error"},
    {"major 10 from the record", nullptr, false, {}, true, {10, 0, 19045, 2, Ws}, X64, 0, "Error"},
    {"major 11 from both", nullptr, true, {11, 0, 30000}, true, {11, 0, 30000, 2, Ws}, X64, 0, "Error"},
};

TEST(FuntionImplOsName, DecisionTable)
{
    for (const OsRow& row : OsRows) {
        // A fresh fake and registry per row, so no fact from an earlier row leaks in.
        fitest::FakeSystemInfo system;
        system.hasNtVersion = row.hasNt;
        system.nt = row.nt;
        system.hasOsVersion = row.hasOs;
        system.os = row.os;
        system.architecture = row.architecture;
        system.serverR2 = row.serverR2;
        fitest::FakeRegistry registry;
        // A null build leaves the key absent, so the registry cannot lead to Windows 11 for that
        // row.
        if (row.currentBuild != nullptr) {
            registry.setString(RegRoot::LocalMachine, NativeKey, L"CurrentBuild", row.currentBuild);
        }
        // GetOSName reaches the fakes only through these scoped services, which are set for this
        // loop body.
        ScopedService<platform::SystemInfo> useSystem(system);
        ScopedService<platform::Registry> useRegistry(registry);
        EXPECT_EQ(FuntionImpl::GetOSName(), row.expected) << row.what;
    }
}

// --- Windows 11 ----------------------------------------------------------------------------

TEST(FuntionImplWindows11, BuildFromTheFirstKeyThatOpens)
{
    struct Value {
        const wchar_t* key;
        const wchar_t* name;
        const wchar_t* text;
    };
    struct Row {
        const char* what;
        std::vector<Value> values;
        // Creates the WOW6432Node key with no values. This shows that opening it ends the search
        // even though the native key holds a Windows 11 build.
        bool emptyWowKey;
        bool windows11;
    };
    // The build text is read as a number up to the first non-digit: "22000.1" reads as 22000, and
    // "21999.9" stays below. Text with no leading digits is not Windows 11. Within one key,
    // CurrentBuild is preferred to CurrentBuildNumber. The threshold 22000 is inclusive.
    const Row rows[] = {
        {"native key, CurrentBuild", {{NativeKey, L"CurrentBuild", L"22000"}}, false, true},
        {"just below", {{NativeKey, L"CurrentBuild", L"21999"}}, false, false},
        {"decimal text truncated", {{NativeKey, L"CurrentBuild", L"22000.1"}}, false, true},
        {"fraction below is not rounded up", {{NativeKey, L"CurrentBuild", L"21999.9"}}, false, false},
        {"CurrentBuildNumber when CurrentBuild is missing",
         {{NativeKey, L"CurrentBuildNumber", L"22621"}},
         false,
         true},
        {"CurrentBuild wins over CurrentBuildNumber",
         {{NativeKey, L"CurrentBuild", L"19045"}, {NativeKey, L"CurrentBuildNumber", L"22621"}},
         false,
         false},
        {"WOW6432Node key first",
         {{WowKey, L"CurrentBuild", L"22631"}, {NativeKey, L"CurrentBuild", L"19045"}},
         false,
         true},
        {"WOW6432Node key first, older build there",
         {{WowKey, L"CurrentBuild", L"19045"}, {NativeKey, L"CurrentBuild", L"22631"}},
         false,
         false},
        {"an opened key without the values is not left for the other",
         {{NativeKey, L"CurrentBuild", L"22631"}},
         true,
         false},
        {"no key", {}, false, false},
        {"not a number", {{NativeKey, L"CurrentBuild", L"abc"}}, false, false},
    };
    for (const Row& row : rows) {
        fitest::FakeRegistry registry;
        // The empty key must exist before any values are set, or the row would not test the
        // stop-on-open rule.
        if (row.emptyWowKey) registry.createKey(RegRoot::LocalMachine, WowKey);
        // setString creates the key on demand, so every row with values also makes that key
        // openable.
        for (const Value& v : row.values) registry.setString(RegRoot::LocalMachine, v.key, v.name, v.text);
        ScopedService<platform::Registry> useRegistry(registry);
        EXPECT_EQ(FuntionImpl::IsWindows11(), row.windows11) << row.what;
    }
}

// --- Locale, bitness, file version, display ----------------------------------------------------

TEST(FuntionImplLocale, TableAndHexadecimalFallback)
{
    struct Row {
        uint16_t langId;
        const char* name;
    };
    // Known language ids map to "Language_Country" names. Any other id falls back to its four
    // lower-case hex digits on both sides of the underscore, e.g. 0x0C0B gives "0x0c0b_0x0c0b".
    const Row rows[] = {
        {0x0000, "Neutral_Neutral"},
        {0x0400, "Default_Default"},
        {0x0409, "English_United States"},
        {0x0414, "Norwegian_Norway (Bokm?l)"},
        {0x042F, "Macedonian (FYROM)_Macedonian (FYROM)"},
        {0x0804, "Chinese_PRC"},
        {0x3801, "Arabic_U.A.E."},
        {0x500A, "Spanish_Puerto Rico"},
        {0x0C0B, "0x0c0b_0x0c0b"},
        {0x0417, "0x0417_0x0417"},
        {0xFFFF, "0xffff_0xffff"},
    };
    for (const Row& row : rows) {
        fitest::FakeSystemInfo system;
        // The language comes from the fake's userDefaultUILanguage, so the result does not depend
        // on the machine running the test.
        system.uiLanguage = row.langId;
        ScopedService<platform::SystemInfo> use(system);
        // std::hex makes a failing id print in the same hex form as the table.
        EXPECT_EQ(FuntionImpl::GetLocaleName(), row.name) << std::hex << row.langId;
    }
}

// The fake starts with wow64Available true and wow64 false. The three steps show IsWow64 is true
// only when the system can tell and also says yes.
TEST(FuntionImplBitness, Wow64OnlyWhenTheSystemCanTell)
{
    fitest::FakeSystemInfo system;
    ScopedService<platform::SystemInfo> use(system);
    system.wow64 = true;
    EXPECT_TRUE(FuntionImpl::IsWow64());
    // wow64 is still true here, so this step proves the availability flag is checked and not just
    // the answer.
    system.wow64Available = false;
    EXPECT_FALSE(FuntionImpl::IsWow64());
    system.wow64Available = true;
    system.wow64 = false;
    EXPECT_FALSE(FuntionImpl::IsWow64());
}

TEST(FuntionImplFileVersion, FourWordsInOrderOrEmpty)
{
    fitest::FakeSystemInfo system;
    ScopedService<platform::SystemInfo> use(system);
    // hasFileVersion starts false, so the fake reports no version and the result must be empty.
    EXPECT_EQ(FuntionImpl::GetFileVersion(L"C:\\none.exe"), "");
    system.hasFileVersion = true;
    system.version = {0x00020007, 0x00020000};
    EXPECT_EQ(FuntionImpl::GetFileVersion(L"C:\\setup.exe"), "2.7.2.0");
    // 0xFFFF0001 splits into 65535 and 1, and 0x8000FFFE into 32768 and 65534. A word with its top
    // bit set must not print as negative.
    system.version = {0xFFFF0001, 0x8000FFFE};  // words are unsigned
    EXPECT_EQ(FuntionImpl::GetFileVersion(L"C:\\setup.exe"), "65535.1.32768.65534");
}

TEST(FuntionImplDisplay, ScaleIsModeOverMonitorWidth)
{
    fitest::FakeSystemInfo system;
    ScopedService<platform::SystemInfo> use(system);
    system.hasDisplayMode = true;
    // The scale is the mode width over the caller's width, 1920 / 1536 = 1.25. The caller's size
    // is then replaced by 1920 x 1080.
    system.display = {1536, 864, 1920, 1080};  // 125 %
    int width = 1536, height = 864;
    EXPECT_DOUBLE_EQ(FuntionImpl::GetDisplayScale(&width, &height), 1.25);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);

    system.hasDisplayMode = false;  // no display: the caller's size stays, unscaled
    width = 800, height = 600;
    EXPECT_DOUBLE_EQ(FuntionImpl::GetDisplayScale(&width, &height), 1.0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

}  // namespace
