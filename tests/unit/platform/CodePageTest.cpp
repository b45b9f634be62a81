// Code pages and the UTF-16 form of wide text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

using namespace platform;

namespace {

// Sets the process's ANSI code page for one test.
class AnsiCodePage {
public:
    // The current page is kept and put back by the destructor, so nested scopes restore in reverse
    // order and later tests see the process's setting.
    explicit AnsiCodePage(unsigned codePage) : previous_(ansiCodePage()) { setAnsiCodePage(codePage); }
    ~AnsiCodePage() { setAnsiCodePage(previous_); }

private:
    unsigned previous_;
};

// Each 16-bit unit is split low byte first, so 0xD83D becomes 0x3D, 0xD8, and then decoded like
// any UTF-16LE buffer.
std::wstring fromUnits(const std::vector<uint16_t>& units)
{
    std::vector<uint8_t> bytes;
    for (uint16_t u : units) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    return fromUtf16le(bytes.data(), bytes.size());
}

TEST(Utf16, SurrogatePairsAndTerminators)
{
    const std::wstring text = fromUnits({0x0041, 0xD83D, 0xDE00, 0x4E2D});  // A, U+1F600, a CJK character
    // The length counts UTF-16 units, not characters: the surrogate pair counts two, making 4 for
    // three characters.
    EXPECT_EQ(utf16Length(text), 4u);
    EXPECT_EQ(toUtf16le(text, false), (std::vector<uint8_t>{0x41, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x2D, 0x4E}));
    // The terminator adds one zero unit, so 8 bytes become 10.
    EXPECT_EQ(toUtf16le(text, true).size(), 10u);
    EXPECT_EQ(fromUnits({0x0041, 0x0000, 0x0042}), L"A");  // stops at the first 0 unit
    const std::vector<uint8_t> odd{0x41, 0x00, 0x42};      // a half unit at the end is dropped
    EXPECT_EQ(fromUtf16le(odd.data(), odd.size()), L"A");
    EXPECT_EQ(fromUtf16le(nullptr, 0), L"");
}

TEST(CodePage, Utf8RoundTripsAndReplacesInvalidBytes)
{
    const std::wstring text = L"Gr\x00fc\x00df \x4e2d\x6587 " + fromUnits({0xD83D, 0xDE00});
    const std::string utf8 = wideToMultiByte(text, CodePageUtf8);
    // In UTF-8, u-umlaut and sharp s take two bytes each, the CJK characters three each, and the
    // surrogate pair becomes one four-byte sequence.
    EXPECT_EQ(utf8, "Gr\xc3\xbc\xc3\x9f \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80");
    EXPECT_EQ(multiByteToWide(utf8, CodePageUtf8), text);
    // A byte that cannot start a UTF-8 sequence becomes U+FFFD, and the text after it is still
    // decoded.
    EXPECT_EQ(multiByteToWide("a\xff"
                              "b",
                              CodePageUtf8),
              L"a\xfffd"
              L"b");
}

TEST(CodePage, Cp1252RoundTripsEveryByteAndMarksWhatItLacks)
{
    std::string all;
    // Byte 0 is left out so that the string has all 255 others and the character for byte b sits
    // at index b - 1.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::wstring wide = multiByteToWide(all, CodePage1252);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0x80 - 1], L'\x20ac');
    EXPECT_EQ(wide[0x9F - 1], L'\x0178');
    EXPECT_EQ(wide[0xE9 - 1], L'\x00e9');
    EXPECT_EQ(wideToMultiByte(wide, CodePage1252), all);
    // Characters not in the code page become '?', one per character, while the euro sign maps back
    // to 0x80.
    EXPECT_EQ(wideToMultiByte(L"caf\x00e9 \x4e2d \x20ac", CodePage1252), "caf\xe9 ? \x80");
}

TEST(CodePage, Cp936KnownBytesAndUnmappableCharacters)
{
    EXPECT_EQ(wideToMultiByte(L"\x4e2d\x6587", CodePage936), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(multiByteToWide("\xD6\xD0\xCE\xC4", CodePage936), L"\x4e2d\x6587");
    EXPECT_EQ(wideToMultiByte(L"a\xd55c"
                              L"b",
                              CodePage936),
              "a?b");  // Hangul is not in GBK
    EXPECT_EQ(multiByteToWide("abc", CodePage936), L"abc");
}

TEST(CodePage, AnsiFollowsTheProcessSetting)
{
    {
        AnsiCodePage ansi(CodePage936);
        EXPECT_EQ(ansiCodePage(), CodePage936);
        EXPECT_EQ(wideToMultiByte(L"\x4e2d", CodePageAnsi), "\xD6\xD0");
    }
    AnsiCodePage ansi(CodePage1252);
    // Code page 1252 has e-acute but not the CJK character, which turns into '?'.
    EXPECT_EQ(wideToMultiByte(L"\x00e9\x4e2d", CodePageAnsi), "\xe9?");
    EXPECT_EQ(multiByteToWide("\xe9", CodePageAnsi), L"\x00e9");
}

}  // namespace
