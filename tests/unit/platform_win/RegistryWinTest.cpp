/*
 * Checks the registry wrapper under both LocalMachine and CurrentUser through one parameterised
 * suite, writing values below a fixed test key and deleting them afterwards. The tests cover the
 * 260-byte read limit, that type and raw bytes survive a write and read, that key and value names
 * match without regard to case, and that missing keys and values report FileNotFound.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/registry.h"

using namespace platform;

namespace {

const std::wstring Key = L"Software\\KorvaneTest\\platform_win";

// Makes a REG_SZ holding text as UTF-16LE bytes, with or without a two-byte terminator.
RegValue sz(const std::wstring& text, bool terminated)
{
    return RegValue{RegType::Sz, toUtf16le(text, terminated)};
}

// Every test writes value names of its own and removes them: ctest runs the tests side by side.
using RegistryWin = ::testing::TestWithParam<RegRoot>;

}  // namespace

// The 260-byte read the setup makes: stored data of up to 260 bytes comes back whole, larger data is
// refused with ERROR_MORE_DATA and nothing read.
TEST_P(RegistryWin, ValuesUpTo260BytesReadWholeLargerAreMoreData)
{
    struct Case {
        size_t units;
        bool terminated;
        Win32Error expected;
    };
    // Each U+00E9 is one UTF-16 unit of 2 bytes. So 130 units make 260 bytes, and 129 units plus a
    // terminator make 258 + 2 = 260. The two MoreData rows reach 262, just past the 260-byte read.
    const Case cases[] = {
        {130, false, err::Success},   // 260 bytes, no terminator
        {129, true, err::Success},    // 258 + 2
        {130, true, err::MoreData},   // 262
        {131, false, err::MoreData},  // 262
        {0, false, err::Success},     // empty data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units, terminated " << c.terminated);
        const std::wstring text(c.units, L'\u00e9');
        const RegValue written = sz(text, c.terminated);
        ASSERT_EQ(err::Success, registry().setValue(GetParam(), Key, L"sizing", written));
        RegValue read;
        // read starts with junk bytes, so the MoreData cases show that the call empties data
        // rather than leaving old bytes behind.
        read.data = {1, 2, 3};
        EXPECT_EQ(c.expected, registry().queryValue(GetParam(), Key, L"sizing", RegAccess::AllAccess, 260, &read));
        if (c.expected == err::Success) {
            EXPECT_EQ(RegType::Sz, read.type);
            EXPECT_EQ(written.data, read.data);
            EXPECT_EQ(text, regValueText(read));
        } else {
            EXPECT_TRUE(read.data.empty());
        }
    }
    EXPECT_EQ(err::Success, registry().deleteValue(GetParam(), Key, L"sizing"));
}

TEST_P(RegistryWin, KeepsTypeAndBytesAndComparesKeyNamesWithoutCase)
{
    // The explicit length of 16 keeps the trailing double NUL that ends a MULTI_SZ list, which a
    // plain C-string literal would cut off.
    RegValue multi{RegType::MultiSz, toUtf16le(std::wstring(L"\\??\\C:\\A\\x.dll\0\0", 16), false)};
    // These are four raw little-endian bytes; the read compares bytes, not a number.
    RegValue dword{RegType::Dword, {0x78, 0x56, 0x34, 0x12}};
    ASSERT_EQ(err::Success, registry().setValue(GetParam(), Key, L"multi", multi));
    ASSERT_EQ(err::Success, registry().setValue(GetParam(), Key, L"dword", dword));

    const std::wstring otherCase = L"SOFTWARE\\korvanetest\\PLATFORM_WIN";
    // The key and value names are given in other cases, so each lookup below only succeeds if
    // names match without regard to case.
    EXPECT_EQ(err::Success, registry().openKey(GetParam(), otherCase, RegAccess::Read));
    RegValue read;
    ASSERT_EQ(err::Success, registry().queryValue(GetParam(), otherCase, L"MULTI", RegAccess::Read, 4096, &read));
    EXPECT_EQ(RegType::MultiSz, read.type);
    EXPECT_EQ(multi.data, read.data);
    // A 4-byte limit is exactly enough for a DWORD.
    ASSERT_EQ(err::Success, registry().queryValue(GetParam(), Key, L"dword", RegAccess::Read, 4, &read));
    EXPECT_EQ(RegType::Dword, read.type);
    EXPECT_EQ(dword.data, read.data);
    registry().deleteValue(GetParam(), Key, L"multi");
    registry().deleteValue(GetParam(), Key, L"dword");
}

TEST_P(RegistryWin, MissingKeysAndValuesAreFileNotFound)
{
    RegValue read;
    EXPECT_EQ(err::FileNotFound, registry().openKey(GetParam(), Key + L"\\nothing", RegAccess::Read));
    EXPECT_EQ(err::FileNotFound,
              registry().queryValue(GetParam(), Key + L"\\nothing", L"gone", RegAccess::AllAccess, 260, &read));

    // A value that was written and then deleted must read as FileNotFound, and deleting it again
    // must fail the same way.
    ASSERT_EQ(err::Success, registry().setValue(GetParam(), Key, L"gone", sz(L"x", true)));
    ASSERT_EQ(err::Success, registry().deleteValue(GetParam(), Key, L"gone"));
    EXPECT_EQ(err::FileNotFound, registry().queryValue(GetParam(), Key, L"gone", RegAccess::AllAccess, 260, &read));
    EXPECT_EQ(err::FileNotFound, registry().deleteValue(GetParam(), Key, L"gone"));
}

INSTANTIATE_TEST_SUITE_P(Roots, RegistryWin, ::testing::Values(RegRoot::LocalMachine, RegRoot::CurrentUser),
                         [](const ::testing::TestParamInfo<RegRoot>& info) {
                             // The instances are named after the root, so test output shows which
                             // hive failed.
                             return info.param == RegRoot::LocalMachine ? "LocalMachine" : "CurrentUser";
                         });
