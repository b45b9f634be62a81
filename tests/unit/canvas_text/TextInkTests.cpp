// Text drawn by the build's canvas, judged by where its ink lands: the reading direction of a
// right-to-left language, Korean line breaks, punctuation widths outside CJK text, the vertical
// place of a single line in a fallback script, and joined Arabic letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Bitmap.h"
#include "uikit/Canvas.h"
#include "uikit/Utf.h"
#ifdef _WIN32
#include <windows.h>

#include "uikit/GdiCanvas.h"
#else
#include "uikit/CairoCanvas.h"
#endif

namespace {

using uikit::Bitmap;
using uikit::Color;
using uikit::FontSpec;
using uikit::Rect;
using uikit::TextRun;
namespace text = uikit::text;

constexpr Color Black = 0xFF000000;
constexpr Color Red = 0xFFD00000;
constexpr Color Blue = 0xFF0000D0;
// The skin's text face and its sizes for body text and the install button.
const FontSpec BodyFont{L"Microsoft YaHei", 13};
const FontSpec ButtonFont{L"Microsoft YaHei", 16, true};

std::unique_ptr<uikit::Canvas> CanvasOver(Bitmap& bitmap)
{
#ifdef _WIN32
    return uikit::GdiCanvas::ForBitmap(bitmap);
#else
    return uikit::CairoCanvas::ForBitmap(bitmap);
#endif
}

// The runs drawn on white into a picture of `size`.
Bitmap Draw(uikit::Size size, const Rect& rect, const std::vector<TextRun>& runs, unsigned format)
{
    Bitmap picture(size.cx, size.cy, false);
    auto canvas = CanvasOver(picture);
    canvas->FillRect({0, 0, size.cx, size.cy}, 0xFFFFFFFF);
    canvas->DrawTextRuns(rect, runs, format);
    return picture;
}

using Ink = std::function<bool(Color)>;
bool AnyInk(Color c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return std::min({r, g, b}) < 170;
}
bool RedInk(Color c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r - std::max(g, b) > 60;
}
bool BlueInk(Color c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b - std::max(r, g) > 60;
}
bool GreyInk(Color c)
{
    return AnyInk(c) && !RedInk(c) && !BlueInk(c);
}

// Bounding box of the pixels of one ink; empty when there are none.
Rect InkBox(const Bitmap& picture, const Ink& ink)
{
    Rect box{picture.Width(), picture.Height(), 0, 0};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (ink(picture.ColorAt(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.IsEmpty() ? Rect{} : box;
}

// How much ink each column holds, from the ink's first column on.
std::vector<int> ColumnProfile(const Bitmap& picture, const Ink& ink)
{
    std::vector<int> columns(static_cast<std::size_t>(picture.Width()), 0);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (ink(picture.ColorAt(x, y))) ++columns[static_cast<std::size_t>(x)];
    auto first = std::find_if(columns.begin(), columns.end(), [](int n) { return n > 0; });
    return std::vector<int>(first, columns.end());
}

int Distance(const std::vector<int>& a, const std::vector<int>& b)
{
    int d = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        d += std::abs((i < a.size() ? a[i] : 0) - (i < b.size() ? b[i] : 0));
    return d;
}

// Pieces of ink that touch (8 neighbours).
int InkPieces(const Bitmap& picture, const Ink& ink)
{
    const int w = picture.Width(), h = picture.Height();
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    int pieces = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<std::size_t>(y0) * w + x0] || !ink(picture.ColorAt(x0, y0))) continue;
            ++pieces;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[static_cast<std::size_t>(y0) * w + x0] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[static_cast<std::size_t>(ny) * w + nx] ||
                            !ink(picture.ColorAt(nx, ny)))
                            continue;
                        seen[static_cast<std::size_t>(ny) * w + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return pieces;
}

TEST(TextInk, ANumberWithItsPercentSignReadsAsWrittenInARightToLeftParagraph)
{
    const std::vector<TextRun> line = {
        {L"\x062C\x0627\x0631\x064D \x0627\x0644\x062A\x062B\x0628\x064A\x062A... ", BodyFont, Black, false, -1},
        {L"45%", BodyFont, Blue, false, -1},
        {L" \x0645\x0643\x062A\x0645\x0644.", BodyFont, Black, false, -1}};
    const Bitmap arabic =
        Draw({400, 30}, {0, 0, 400, 30}, line, text::SingleLine | text::VCenter | text::Right | text::RtlReading);
    auto alone = [](const std::wstring& s) {
        return ColumnProfile(
            Draw({400, 30}, {0, 0, 400, 30}, {{s, BodyFont, Blue, false, -1}}, text::SingleLine | text::VCenter),
            BlueInk);
    };
    const std::vector<int> number = ColumnProfile(arabic, BlueInk);
    ASSERT_FALSE(number.empty());
    EXPECT_LT(Distance(number, alone(L"45%")), Distance(number, alone(L"%45")));
    // The paragraph reads from the right: the words before the number stand to its right.
    const Rect words = InkBox(arabic, GreyInk), percent = InkBox(arabic, BlueInk);
    EXPECT_GT(words.right, percent.right);
    EXPECT_LT(words.left, percent.left);
}

TEST(TextInk, ARightToLeftMessageThatStartsWithALatinNameStartsAtTheRight)
{
    const std::vector<TextRun> message = {
        {L"Veskarodin Korvane", BodyFont, Red, false, -1},
        {L" \x0642\x064A\x062F \x0627\x0644\x062A\x0634\x063A\x064A\x0644 \x0627\x0644\x0622\x0646.", BodyFont, Black,
         false, -1}};
    const Rect rect{10, 0, 390, 60};
    const unsigned rtl = text::WordBreak | text::Right | text::RtlReading;
    const Bitmap picture = Draw({400, 60}, rect, message, rtl);
    const Rect name = InkBox(picture, RedInk), words = InkBox(picture, GreyInk);
    ASSERT_FALSE(name.IsEmpty());
    ASSERT_FALSE(words.IsEmpty());
    EXPECT_GT(name.left, words.right) << "the name comes first, at the right";
    EXPECT_GE(name.right, rect.right - 4);

    // Without the language's direction (and with a left alignment) the same text keeps to the left.
    const Bitmap ltr = Draw({400, 60}, rect, message, text::WordBreak);
    EXPECT_LT(InkBox(ltr, RedInk).right, InkBox(ltr, GreyInk).left);
    EXPECT_LE(InkBox(ltr, RedInk).left, rect.left + 4);
}

TEST(TextInk, KoreanBreaksBetweenWordsNotInsideThem)
{
    const std::wstring first = L"\xC774 \xACC4\xC57D\xC744 \xC8FC\xC758 ";  // "이 계약을 주의 "
    const std::wstring second = L"\xC18C\xD504\xD2B8\xC6E8\xC5B4\xB97C";    // "소프트웨어를"
    Bitmap scratch(10, 10, false);
    int firstWidth = 0, secondWidth = 0;
    {
        auto canvas = CanvasOver(scratch);
        firstWidth = canvas->MeasureTextRuns({{first, BodyFont, Black, false, -1}}, 0, text::SingleLine).cx;
        secondWidth = canvas->MeasureTextRuns({{second, BodyFont, Black, false, -1}}, 0, text::SingleLine).cx;
    }
    ASSERT_GT(secondWidth, 0);
    // Room for the first words and half of the long one.
    const Rect rect{4, 0, 4 + firstWidth + secondWidth / 2, 80};
    const Bitmap picture = Draw(
        {400, 80}, rect, {{first, BodyFont, Black, false, -1}, {second, BodyFont, Red, false, -1}}, text::WordBreak);
    const Rect words = InkBox(picture, GreyInk), broken = InkBox(picture, RedInk);
    ASSERT_FALSE(broken.IsEmpty());
    EXPECT_GE(broken.top, words.bottom - 2) << "the long word moves to the next line whole";
    EXPECT_LE(broken.left, rect.left + 3);
    EXPECT_GE(broken.Width(), secondWidth - 4);
}

TEST(TextInk, CurlyQuotesOutsideCjkTextTakeTheirOwnWidth)
{
    Bitmap scratch(10, 10, false);
    auto canvas = CanvasOver(scratch);
    struct Case {
        const wchar_t* quoted;
        const wchar_t* bare;
    };
    const Case cases[] = {
        {L"(die \x201ESoftware\x201C)", L"(die Software)"},                      // German
        {L"(d\x00E1le jen \x201ESoftware\x201C)", L"(d\x00E1le jen Software)"},  // Czech
        {L"(\x201DProgramvaran\x201D)", L"(Programvaran)"},                      // Swedish
    };
    for (const Case& c : cases) {
        const int quoted = canvas->MeasureTextRuns({{c.quoted, BodyFont, Black, false, -1}}, 0, text::SingleLine).cx;
        const int bare = canvas->MeasureTextRuns({{c.bare, BodyFont, Black, false, -1}}, 0, text::SingleLine).cx;
        // Two quotes a full em wide each would add 26 pixels.
        EXPECT_LT(quoted - bare, BodyFont.size) << quoted << " vs " << bare;
        EXPECT_GT(quoted - bare, 0);
    }
    // In CJK text the same marks keep the width of their neighbours.
    const int cjkQuoted =
        canvas
            ->MeasureTextRuns({{L"\x672C\x8F6F\x4EF6\x201C\x73B0\x72B6\x201D", BodyFont, Black, false, -1}}, 0,
                              text::SingleLine)
            .cx;
    const int cjkBare =
        canvas->MeasureTextRuns({{L"\x672C\x8F6F\x4EF6\x73B0\x72B6", BodyFont, Black, false, -1}}, 0, text::SingleLine)
            .cx;
    EXPECT_GE(cjkQuoted - cjkBare, BodyFont.size);
}

TEST(TextInk, ButtonLabelsInFallbackScriptsSitOnTheLatinBaseline)
{
    const Rect button{0, 0, 200, 46};
    auto inkOf = [&](const std::wstring& label) {
        return InkBox(Draw({200, 46}, button, {{label, ButtonFont, Black, false, -1}},
                           text::SingleLine | text::VCenter | text::Center),
                      AnyInk);
    };
    const Rect latin = inkOf(L"Install");
    ASSERT_FALSE(latin.IsEmpty());
    struct Case {
        const char* script;
        const wchar_t* label;  // letters that sit on the baseline, nothing below it
    };
    const Case cases[] = {
        {"Thai", L"\x0E15\x0E34\x0E14\x0E15\x0E31\x0E49\x0E07"},  // ติดตั้ง
        {"Devanagari", L"\x0907\x0902\x0938\x094D\x091F\x0949\x0932 \x0915\x0930\x0947\x0902"},  // इंस्टॉल करें
    };
    for (const Case& c : cases) {
        const Rect ink = inkOf(c.label);
        ASSERT_FALSE(ink.IsEmpty()) << c.script;
        EXPECT_NEAR(ink.bottom, latin.bottom, 2) << c.script;
        // And the label is still about the middle of the button.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, button.Height() / 2.0, 4) << c.script;
    }
}

TEST(TextInk, ArabicLettersJoinWithoutStrayMarks)
{
    // Joined letters, their dots and hamza: one piece of ink each; a final form drawn apart or a
    // stray mark adds one.
    struct Case {
        const wchar_t* word;
        int pieces;
    };
    const Case cases[] = {
        {L"\x0648\x0623\x0648\x0627\x0641\x0642", 8},  // وأوافق: و أ+hamza و ا فق and its dots
        {L"\x062A\x0631\x062E\x064A\x0635 ", 5},       // ترخيص: ت and its dots, ر, خيص and its dots
    };
    for (const Case& c : cases) {
        const Bitmap picture = Draw({300, 40}, {0, 0, 300, 40}, {{c.word, BodyFont, Black, false, -1}},
                                    text::SingleLine | text::VCenter | text::Right | text::RtlReading);
        EXPECT_LE(InkPieces(picture, AnyInk), c.pieces) << uikit::WideToUtf8(c.word);
    }
}

}  // namespace

#ifndef _WIN32
// Fontconfig keeps its cache for the life of the process, and Pango, GLib and Cairo are not
// instrumented: what the sanitizers see inside them is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libpangocairo-1.0.so\n"
           "race:libcairo.so\n"
           "race:libharfbuzz.so\n"
           "race:libfreetype.so\n"
           "called_from_lib:libfontconfig.so\n";
}
#endif

#ifdef _WIN32
namespace {

bool EveryHeapIsIntact()
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

}  // namespace

// Letters with their marks make clusters in a right-to-left run; the shaper once wrote past the widths
// it was given for them, and the heap was found broken only when the process ended, far from the cause.
TEST(TextInk, RightToLeftClustersLeaveTheHeapIntact)
{
    // Eight letters each with a mark (kasratan): sixteen characters in eight clusters.
    std::wstring word;
    for (int i = 0; i < 8; ++i) word += L"\x0631\x064D";
    ASSERT_TRUE(EveryHeapIsIntact());
    Draw({400, 30}, {0, 0, 400, 30},
         {{word + L" \x0627\x0644\x062A\x062B\x0628\x064A\x062A", BodyFont, Black, false, -1}},
         text::SingleLine | text::VCenter | text::Right | text::RtlReading);
    EXPECT_TRUE(EveryHeapIsIntact());
}
#endif
