/*
 * Tests code-page conversion, the configured ANSI code page, system and file version queries, the
 * clock, GUID creation and service lookup in the Windows platform layer. Each conversion case runs
 * in both directions for its code page. The ANSI test changes a process-wide setting, so
 * AnsiCodePageScope puts the saved value back even when an assertion ends the test early.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/guid.h"
#include "platform/services.h"
#include "platform/system.h"
#include "TempFolder.h"
#include "TestPe.h"

using namespace platform;

namespace {

// Restores the ANSI code page setting at the end of a test.
class AnsiCodePageScope {
public:
    // Saves the setting on construction; the destructor writes it back.
    AnsiCodePageScope() : saved_(ansiCodePage()) {}
    ~AnsiCodePageScope() { setAnsiCodePage(saved_); }

private:
    unsigned saved_;
};

}  // namespace

TEST(CodePageWin, TablesOf1252And936ConvertBothWays)
{
    struct Case {
        unsigned codePage;
        std::wstring wide;
        std::string bytes;
    };
    // Each row must convert exactly in both directions; the UTF-8 row includes a character outside
    // the BMP, which needs a surrogate pair in 16-bit wide text and four bytes in UTF-8.
    const Case cases[] = {
        {1252, L"\u20ac\u201e\u0178", "\x80\x84\x9f"},
        {1252, L"caf\u00e9 \u00ff", "caf\xe9 \xff"},
        {936, L"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
        {936, L"A\u00b7\u3001z", "A\xa1\xa4\xa1\xa2z"},
        {CodePageUtf8, L"\u00e9\u4e2d\U0001F600", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(c.bytes, wideToMultiByte(c.wide, c.codePage));
        EXPECT_EQ(c.wide, multiByteToWide(c.bytes, c.codePage));
    }
    EXPECT_EQ("a?b", wideToMultiByte(L"a\u4e2db", 1252)) << "what 1252 cannot hold becomes '?'";
    EXPECT_EQ("", wideToMultiByte(L"", 936));
    // Embedded NULs must survive, so the conversion has to use the given length rather than stop
    // at the first NUL.
    EXPECT_EQ(std::string("a\0b", 3), wideToMultiByte(std::wstring(L"a\0b", 3), 1252));
}

// The "ANSI" code page is the setting, whatever the machine's own is.
TEST(CodePageWin, AnsiMeansTheConfiguredCodePage)
{
    AnsiCodePageScope restore;
    setAnsiCodePage(936);
    EXPECT_EQ("\xd6\xd0", wideToMultiByte(L"\u4e2d", CodePageAnsi));
    EXPECT_EQ(L"\u4e2d", multiByteToWide("\xd6\xd0", CodePageAnsi));
    setAnsiCodePage(1252);
    EXPECT_EQ("\x80", wideToMultiByte(L"\u20ac", CodePageAnsi));
    // The same two bytes decode differently once the setting is 1252, so the conversion follows
    // the setting and not the machine's code page.
    EXPECT_EQ(L"\u00d6\u00d0", multiByteToWide("\xd6\xd0", CodePageAnsi));
}

TEST(SystemWin, VersionNumbersAndMachineFacts)
{
    NtVersion nt;
    ASSERT_TRUE(systemInfo().ntVersion(&nt));
    EXPECT_GE(nt.major, 5u);
    EXPECT_LT(nt.build, 0x10000000u);
    OsVersionInfo os;
    ASSERT_TRUE(systemInfo().osVersion(&os));
    EXPECT_EQ(2u, os.platformId);  // VER_PLATFORM_WIN32_NT

    bool available = false;
    systemInfo().isWow64(&available);
    EXPECT_TRUE(available);

    uint32_t serial = 0;
    EXPECT_TRUE(systemInfo().volumeSerial(L"C:\\", &serial));
    // A folder below the root is not a volume root, so the serial query must fail.
    EXPECT_FALSE(systemInfo().volumeSerial(L"C:\\no such folder\\", &serial));

    uint32_t eax = 0, edx = 0;
    ASSERT_TRUE(systemInfo().cpuidLeaf1(&eax, &edx));
    EXPECT_NE(0u, eax);  // processor signature
}

TEST(SystemWin, FileVersionOfAVersionResource)
{
    TempFolder temp;
    testsupport::TestPeOptions options;
    options.withVersion = true;
    // Version 4.7.3062.65535 packs into two 32-bit words: 4 and 7 give 0x00040007, and 3062 =
    // 0x0BF6 with 65535 = 0xFFFF gives 0x0BF6FFFF.
    options.fileVersion[0] = 4;
    options.fileVersion[1] = 7;
    options.fileVersion[2] = 3062;
    options.fileVersion[3] = 65535;
    ASSERT_TRUE(testsupport::TestPe::write(fileSystem().hostPath(temp / L"versioned.exe"), options));
    ASSERT_TRUE(testsupport::TestPe::write(fileSystem().hostPath(temp / L"plain.exe"), {}));

    FileVersion version;
    ASSERT_TRUE(systemInfo().fileVersion(temp / L"versioned.exe", &version));
    EXPECT_EQ(0x00040007u, version.mostSignificant);
    EXPECT_EQ(0x0BF6FFFFu, version.leastSignificant);
    // A file without a version resource and a file that does not exist must both return false.
    EXPECT_FALSE(systemInfo().fileVersion(temp / L"plain.exe", &version));
    EXPECT_FALSE(systemInfo().fileVersion(temp / L"missing.exe", &version));
}

TEST(SystemWin, ClockAndGuids)
{
    const uint64_t before = platform::clock().tickCount();
    platform::clock().sleep(20);
    // The check only requires that the count did not go backwards, so it does not depend on how
    // precisely sleep(20) is kept.
    EXPECT_GE(platform::clock().tickCount(), before);
    EXPECT_GE(platform::clock().localTime().year, 2020);

    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        Guid g;
        ASSERT_TRUE(createGuid(&g));
        // The top four bits of data3 hold the GUID version, and 4 marks a random GUID.
        EXPECT_EQ(4, g.data3 >> 12) << "a random GUID";
        // The raw bytes of each GUID go into the set, so three distinct GUIDs give three entries.
        seen.insert(std::string(reinterpret_cast<const char*>(&g), sizeof(g)));
    }
    EXPECT_EQ(3u, seen.size());
}

TEST(ServiceControlWin, MissingServiceIsReported)
{
    ServiceState state = ServiceState::Stopped;
    EXPECT_EQ(err::ServiceDoesNotExist, serviceControl().query(L"KorvaneNoSuchService", &state));
    EXPECT_EQ(err::ServiceDoesNotExist, serviceControl().stop(L"KorvaneNoSuchService", &state));
    // A standard system service must query successfully, which shows that the errors above come
    // from the unknown name and not from an unreachable service manager.
    EXPECT_EQ(err::Success, serviceControl().query(L"RpcSs", &state));
}
