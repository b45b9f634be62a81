// The registry file: any name and any bytes survive it, key names keep their first case, and a
// damaged line costs only itself.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PosixRegistryHive.h"
#include "PosixRoot.h"
#include "platform/codepage.h"
#include "platform/registry.h"

using namespace platform;

namespace {

TEST(PosixRegistryFile, AnyNameAndAnyBytesSurviveTheFile)
{
    // Keys are looked up by an upper-case name, while path and each value's name keep the case as
    // written; the test fills both by hand to see both survive.
    PosixRegistryHive::Keys keys;
    // The name holds a backslash, a percent sign before digits, a newline and a non-ASCII
    // character, all of which must come back unchanged through the text format.
    PosixRegistryHive::Key& key = keys[L"SOFTWARE\\ODD KEY %20\n\x4e2d"];
    key.path = L"Software\\Odd Key %20\n\x4e2d";
    RegValue binary;
    binary.type = static_cast<RegType>(11);  // a type this program never writes is kept as well
    // 256 bytes counting down from 255, so every byte value appears once.
    for (int i = 0; i < 256; ++i) binary.data.push_back(static_cast<uint8_t>(255 - i));
    key.values[L""] = {L"", RegValue{RegType::Sz, {}}};
    key.values[L"NAME WITH\tTAB %41"] = {L"name with\tTab %41", binary};
    // A key with an empty name; with the key above, the parse must give two keys.
    keys[L""].path = L"";

    const std::string text = PosixRegistryHive::serialize(keys);
    const PosixRegistryHive::Keys back = PosixRegistryHive::parse(text);
    ASSERT_EQ(back.size(), 2u);
    const auto& k = back.at(L"SOFTWARE\\ODD KEY %20\n\x4e2d");
    EXPECT_EQ(k.path, key.path);
    ASSERT_EQ(k.values.size(), 2u);
    EXPECT_EQ(k.values.at(L"NAME WITH\tTAB %41").name, L"name with\tTab %41");
    EXPECT_EQ(k.values.at(L"NAME WITH\tTAB %41").value.type, binary.type);
    EXPECT_EQ(k.values.at(L"NAME WITH\tTAB %41").value.data, binary.data);
    EXPECT_TRUE(k.values.at(L"").value.data.empty());

    // A broken line is skipped; the rest is read.
    const PosixRegistryHive::Keys damaged = PosixRegistryHive::parse(text + "V 1 zz broken\nK Other\nV 1 4100 A\n");
    // The appended text adds one unreadable value line (zz is not hex), a key Other and a value A;
    // only the broken line is lost, so there are three keys.
    ASSERT_EQ(damaged.size(), 3u);
    // Other is looked up by its upper-case name, and the hex field 4100 reads as the bytes 0x41,
    // 0x00.
    EXPECT_EQ(damaged.at(L"OTHER").values.at(L"A").value.data, (std::vector<uint8_t>{0x41, 0x00}));
}

TEST(PosixRegistryFile, KeysKeepTheCaseTheyWereFirstWrittenWith)
{
    RegValue v{RegType::Sz, toUtf16le(L"x", true)};
    ASSERT_EQ(registry().setValue(RegRoot::CurrentUser, L"Software\\CaseKept\\Sub", L"First", v), err::Success);
    ASSERT_EQ(registry().setValue(RegRoot::CurrentUser, L"SOFTWARE\\casekept\\SUB\\New", L"FIRST", v), err::Success);
    std::ifstream file(PosixRoot::path("registry/HKCU.reg"));
    std::stringstream content;
    content << file.rdbuf();
    // The second write named every level in another case, yet the file shows the first spelling
    // with only the new level New added in its own case.
    EXPECT_NE(content.str().find("K Software\\CaseKept\\Sub\\New\n"), std::string::npos) << content.str();
    EXPECT_NE(content.str().find(" First\n"), std::string::npos);
    EXPECT_EQ(content.str().find("SOFTWARE"), std::string::npos);
}

}  // namespace
