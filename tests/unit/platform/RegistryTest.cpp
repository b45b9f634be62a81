// The registry with the system's rules: sizes, case, multi-strings, and writers that run at once.
#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UniqueTag.h"
#include "PlatformTestSupport.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/registry.h"

using namespace platform;

namespace {

// All keys of these tests sit under this base, in the current user or local machine store.
const std::wstring Base = L"Software\\KorvanePlatformTests\\";

// A tag on each call keeps the keys of separate runs apart.
std::wstring uniqueKey(const std::wstring& name)
{
    return Base + name + L"-" + testsupport::uniqueTag();
}

// A string value as UTF-16LE bytes; terminator chooses whether a trailing zero unit is stored,
// which adds two bytes.
RegValue text(const std::wstring& s, bool terminator)
{
    RegValue v;
    v.type = RegType::Sz;
    v.data = toUtf16le(s, terminator);
    return v;
}

// Each string with its own zero unit, then one more zero unit that closes the list; an empty
// string adds just a zero unit.
RegValue multiString(const std::vector<std::wstring>& strings)
{
    RegValue v;
    v.type = RegType::MultiSz;
    for (const std::wstring& s : strings) {
        const std::vector<uint8_t> bytes = toUtf16le(s, true);
        v.data.insert(v.data.end(), bytes.begin(), bytes.end());
    }
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
}

TEST(Registry, ReadIntoABufferHonoursItsSizeExactly)
{
    Registry& reg = registry();
    const std::wstring key = uniqueKey(L"Sizing");
    // 130 characters without a terminator and 129 with one are both exactly 260 bytes; 131
    // characters make 262.
    ASSERT_EQ(reg.setValue(RegRoot::CurrentUser, key, L"v130", text(std::wstring(130, L'x'), false)), err::Success);
    ASSERT_EQ(reg.setValue(RegRoot::CurrentUser, key, L"v131", text(std::wstring(131, L'x'), false)), err::Success);
    ASSERT_EQ(reg.setValue(RegRoot::CurrentUser, key, L"v129z", text(std::wstring(129, L'x'), true)), err::Success);

    RegValue out;
    // A buffer of exactly 260 bytes takes the 260-byte value in full.
    ASSERT_EQ(reg.queryValue(RegRoot::CurrentUser, key, L"v130", RegAccess::AllAccess, 260, &out), err::Success);
    EXPECT_EQ(out.data.size(), 260u);
    EXPECT_EQ(regValueText(out), std::wstring(130, L'x'));
    ASSERT_EQ(reg.queryValue(RegRoot::CurrentUser, key, L"v129z", RegAccess::AllAccess, 260, &out), err::Success);
    // The text helper leaves out the stored terminator, giving 129 characters.
    EXPECT_EQ(regValueText(out), std::wstring(129, L'x'));

    // The data is filled first so the check below can see that a too-small buffer clears it, while
    // MoreData still comes with the type.
    out.data.assign(3, 1);
    EXPECT_EQ(reg.queryValue(RegRoot::CurrentUser, key, L"v131", RegAccess::AllAccess, 260, &out), err::MoreData);
    EXPECT_TRUE(out.data.empty());
    EXPECT_EQ(out.type, RegType::Sz);
}

TEST(Registry, NamesCompareWithoutCaseAndMissingThingsAreNotFound)
{
    Registry& reg = registry();
    // Two levels below a key that does not exist yet.
    const std::wstring key = uniqueKey(L"Case") + L"\\Deeper\\Key";
    EXPECT_EQ(reg.openKey(RegRoot::CurrentUser, key, RegAccess::Read), err::FileNotFound);
    ASSERT_EQ(reg.setValue(RegRoot::CurrentUser, key, L"Name", text(L"one", true)), err::Success);
    // setValue made the keys on the way.
    EXPECT_EQ(reg.openKey(RegRoot::CurrentUser, uniqueKey(L"Case") + L"\\Deeper", RegAccess::Read), err::Success);

    // The same path in upper case opens the same key and overwrites the same value, which the
    // lower-case name then reads.
    std::wstring upper = key;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    EXPECT_EQ(reg.openKey(RegRoot::CurrentUser, upper, RegAccess::AllAccess), err::Success);
    ASSERT_EQ(reg.setValue(RegRoot::CurrentUser, upper, L"NAME", text(L"two", true)), err::Success);

    RegValue out;
    ASSERT_EQ(reg.queryValue(RegRoot::CurrentUser, key, L"name", RegAccess::Read, 260, &out), err::Success);
    EXPECT_EQ(regValueText(out), L"two");
    // A missing value and a missing key both answer FileNotFound.
    EXPECT_EQ(reg.queryValue(RegRoot::CurrentUser, key, L"Other", RegAccess::Read, 260, &out), err::FileNotFound);
    EXPECT_EQ(reg.queryValue(RegRoot::CurrentUser, key + L"\\Missing", L"Name", RegAccess::Read, 260, &out),
              err::FileNotFound);

    // Deleting ignores case too; deleting a second time finds nothing.
    EXPECT_EQ(reg.deleteValue(RegRoot::CurrentUser, key, L"nAmE"), err::Success);
    EXPECT_EQ(reg.queryValue(RegRoot::CurrentUser, key, L"Name", RegAccess::Read, 260, &out), err::FileNotFound);
    EXPECT_EQ(reg.deleteValue(RegRoot::CurrentUser, key, L"Name"), err::FileNotFound);
    // The two roots are separate stores.
    EXPECT_EQ(reg.openKey(RegRoot::LocalMachine, key, RegAccess::Read), err::FileNotFound);
}

TEST(Registry, ValuesAreTheStoredBytes)
{
    Registry& reg = registry();
    const std::wstring key = uniqueKey(L"Bytes");
    RegValue binary;
    binary.type = RegType::Binary;
    // All 256 byte values plus a trailing zero, 257 bytes, must come back as stored.
    for (int i = 0; i < 256; ++i) binary.data.push_back(static_cast<uint8_t>(i));
    binary.data.push_back(0);
    RegValue empty;
    empty.type = RegType::Binary;
    ASSERT_EQ(reg.setValue(RegRoot::LocalMachine, key, L"bin", binary), err::Success);
    // The unnamed value with no data; it reads back with a buffer size of 0.
    ASSERT_EQ(reg.setValue(RegRoot::LocalMachine, key, L"", empty), err::Success);
    ASSERT_EQ(reg.setValue(RegRoot::LocalMachine, key, L"name with spaces %41 \x00e9", text(L"\x4e2d", true)),
              err::Success);

    RegValue out;
    ASSERT_EQ(reg.queryValue(RegRoot::LocalMachine, key, L"bin", RegAccess::Read, 4096, &out), err::Success);
    EXPECT_EQ(out.type, RegType::Binary);
    EXPECT_EQ(out.data, binary.data);
    ASSERT_EQ(reg.queryValue(RegRoot::LocalMachine, key, L"", RegAccess::Read, 0, &out), err::Success);
    EXPECT_TRUE(out.data.empty());
    // Case is ignored for the accented letter of the value name as well.
    ASSERT_EQ(reg.queryValue(RegRoot::LocalMachine, key, L"NAME WITH SPACES %41 \x00c9", RegAccess::Read, 260, &out),
              err::Success);
    EXPECT_EQ(regValueText(out), L"\x4e2d");
}

TEST(Registry, MultiStringsReadBackAsTheirList)
{
    const std::wstring key = uniqueKey(L"Multi");
    // A pending delete has an empty target: it stays in the list.
    const std::vector<std::wstring> strings{L"\\??\\C:\\Apps\\Product\\a.dll", L"", L"\\??\\C:\\x.tmp", L"C:\\y"};
    ASSERT_EQ(registry().setValue(RegRoot::LocalMachine, key, L"PendingFileRenameOperations", multiString(strings)),
              err::Success);
    RegValue out;
    ASSERT_EQ(registry().queryValue(RegRoot::LocalMachine, key, L"PendingFileRenameOperations", RegAccess::AllAccess,
                                    65536, &out),
              err::Success);
    EXPECT_EQ(out.type, RegType::MultiSz);
    // The list comes back in full, with the empty entry in the middle, although its zero unit next
    // to the previous terminator forms a double zero.
    EXPECT_EQ(regValueStrings(out), strings);
}

TEST(Registry, ValueStringsTable)
{
    struct Case {
        std::vector<uint16_t> units;
        std::vector<std::wstring> strings;
    };
    // UTF-16 code units: an empty or zero-only value gives no strings, a missing final terminator
    // still ends the last string, and a double zero inside the data keeps an empty string between
    // the others.
    const Case cases[] = {
        {{}, {}},
        {{0}, {}},
        {{0, 0}, {}},
        {{'a', 0, 'b', 0, 0}, {L"a", L"b"}},
        {{'a', 0, 'b'}, {L"a", L"b"}},  // no terminator at the end
        {{'a', 0, 0, 'b', 0, 0}, {L"a", L"", L"b"}},
    };
    for (const Case& c : cases) {
        RegValue v;
        v.type = RegType::MultiSz;
        // Each unit is stored little-endian as two bytes.
        for (uint16_t u : c.units) {
            v.data.push_back(static_cast<uint8_t>(u & 0xFF));
            v.data.push_back(static_cast<uint8_t>(u >> 8));
        }
        EXPECT_EQ(regValueStrings(v), c.strings) << c.units.size();
    }
}

TEST(Registry, WritersInThreadsAndProcessesLoseNothing)
{
    // One fixed key shared by every writer; the unique prefix in each value name keeps runs apart.
    const std::wstring key = L"Software\\KorvanePlatformTests\\Concurrent";
    const std::wstring prefix = L"p" + testsupport::uniqueTag();
    constexpr int PerWriter = 20;
    constexpr int Threads = 4;
    constexpr int Children = 2;

    // Two helper processes write PerWriter values each, under names prefixc0-i and prefixc1-i,
    // while four threads here write prefixtN-i, all to the same key at the same time.
    std::vector<std::unique_ptr<ProcessHandle>> children;
    for (int c = 0; c < Children; ++c) {
        StartRequest request;
        request.commandLine = quoteArgument(platformtest::helperPath()) + L" registry " + prefix + L"c" +
                              std::to_wstring(c) + L" " + std::to_wstring(PerWriter);
        std::unique_ptr<ProcessHandle> child;
        ASSERT_EQ(processes().start(request, &child), err::Success);
        children.push_back(std::move(child));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerWriter; ++i) {
                const std::wstring name = prefix + L"t" + std::to_wstring(t) + L"-" + std::to_wstring(i);
                EXPECT_EQ(registry().setValue(RegRoot::CurrentUser, key, name, text(name, true)), err::Success);
            }
        });
    }
    // The threads finish first; then each child must have exited within 120 s with code 0.
    for (std::thread& t : threads) t.join();
    for (auto& child : children) {
        ASSERT_EQ(child->wait(120000), WaitResult::Exited);
        unsigned long code = 1;
        ASSERT_TRUE(child->exitCode(&code));
        EXPECT_EQ(code, 0u);
    }

    std::vector<std::wstring> names;
    for (int t = 0; t < Threads; ++t) names.push_back(prefix + L"t" + std::to_wstring(t));
    for (int c = 0; c < Children; ++c) names.push_back(prefix + L"c" + std::to_wstring(c));
    // Six writers times 20 values, 120 names, must each read back with their own name as text, so
    // no write was lost to another.
    for (const std::wstring& writer : names) {
        for (int i = 0; i < PerWriter; ++i) {
            const std::wstring name = writer + L"-" + std::to_wstring(i);
            RegValue out;
            ASSERT_EQ(registry().queryValue(RegRoot::CurrentUser, key, name, RegAccess::Read, 260, &out), err::Success)
                << std::string(name.begin(), name.end());
            EXPECT_EQ(regValueText(out), name);
        }
    }
}

}  // namespace
