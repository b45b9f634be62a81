// The GDI canvas: exact alpha in premultiplied pixels, clips, nine-slice pictures, and text that
// stays in its rectangle, wraps at words, reports its links, reads right to left where the script
// does, finds a font for every script of the language files, and places the caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GdiFonts.h"
#include "uikit/Bitmap.h"
#include "uikit/GdiCanvas.h"

namespace {

using namespace uikit;

constexpr Color White = 0xFFFFFFFF;

Bitmap WhitePicture(int width, int height)
{
    Bitmap picture(width, height);
    auto canvas = GdiCanvas::ForBitmap(picture);
    canvas->FillRect({0, 0, width, height}, White);
    return picture;
}

// Where anything but white was drawn; empty when nothing was.
Rect Ink(const Bitmap& picture)
{
    Rect ink{picture.Width(), picture.Height(), 0, 0};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.PixelAt(x, y) != White) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink.IsEmpty() ? Rect{} : ink;
}

FontSpec Font(const wchar_t* family = L"Tahoma", int size = 13)
{
    FontSpec font;
    font.family = family;
    font.size = size;
    return font;
}

// How dark each column of a picture on white is, left to right.
std::vector<int> ColumnInk(const Bitmap& picture)
{
    std::vector<int> columns(static_cast<std::size_t>(picture.Width()), 0);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            columns[static_cast<std::size_t>(x)] += 255 - static_cast<int>(picture.PixelAt(x, y) & 0xFF);
    return columns;
}

// The widest run of blank columns between the first and the last inked one.
int WidestGap(const std::vector<int>& columns)
{
    int widest = 0, run = 0;
    bool inked = false;
    for (int ink : columns) {
        if (ink > 0) {
            if (inked) widest = std::max(widest, run);
            inked = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return widest;
}

Bitmap Drawn(const std::wstring& text, const FontSpec& font, int width = 300)
{
    Bitmap picture = WhitePicture(width, 40);
    GdiCanvas::ForBitmap(picture)->DrawString({5, 0, width, 40}, text, font, 0xFF000000, text::SingleLine);
    return picture;
}

bool Near(unsigned a, unsigned b)
{
    return (a > b ? a - b : b - a) <= 2;
}

TEST(GdiCanvas, FillsBlendInPremultipliedPixelsAndKeepToTheirClip)
{
    Bitmap picture = WhitePicture(40, 40);
    {
        auto canvas = GdiCanvas::ForBitmap(picture);
        canvas->FillRect({0, 0, 10, 10}, 0x80FF0000);  // half red over white
        canvas->PushRoundClip({10, 10, 40, 40}, 8, 8);
        canvas->FillRect({0, 0, 40, 40}, 0xFF0000FF);
        canvas->PopClip();
        canvas->FillRect({30, 0, 40, 10}, 0xFF00FF00);  // after the pop: the whole canvas again
    }
    const Color half = picture.ColorAt(5, 5);
    EXPECT_EQ(half >> 24, 0xFFu);
    EXPECT_TRUE(Near((half >> 16) & 0xFF, 0xFF));
    EXPECT_TRUE(Near((half >> 8) & 0xFF, 0x7F));
    EXPECT_EQ(picture.ColorAt(25, 25), 0xFF0000FFu);  // inside the rounded clip
    EXPECT_EQ(picture.ColorAt(10, 10), White);        // its cut corner
    EXPECT_EQ(picture.ColorAt(5, 25), White);         // outside it
    EXPECT_EQ(picture.ColorAt(35, 5), 0xFF00FF00u);
}

TEST(GdiCanvas, NineSliceKeepsTheCornersAndStretchesTheRest)
{
    // A 3x3 picture: one colour per slice.
    Bitmap source(3, 3);
    for (int i = 0; i < 9; ++i) source.Pixels()[i] = 0xFF000000u | static_cast<std::uint32_t>(0x101010 * (i + 1));
    source.Touch();
    for (bool hole : {false, true}) {
        Bitmap picture = WhitePicture(30, 30);
        GdiCanvas::ForBitmap(picture)->DrawBitmap(source, {0, 0, 30, 30}, {0, 0, 3, 3}, {1, 1, 1, 1}, 255, hole);
        EXPECT_EQ(picture.PixelAt(0, 0), source.PixelAt(0, 0));
        EXPECT_EQ(picture.PixelAt(29, 0), source.PixelAt(2, 0));
        EXPECT_EQ(picture.PixelAt(0, 29), source.PixelAt(0, 2));
        EXPECT_EQ(picture.PixelAt(29, 29), source.PixelAt(2, 2));
        EXPECT_EQ(picture.PixelAt(15, 0), source.PixelAt(1, 0));
        EXPECT_EQ(picture.PixelAt(15, 15), hole ? 0xFFFFFFFFu : source.PixelAt(1, 1)) << "hole " << hole;
    }
}

TEST(GdiCanvas, TextStaysInItsRectangleWrapsAtWordsAndReportsItsLinks)
{
    Bitmap picture = WhitePicture(200, 120);
    auto canvas = GdiCanvas::ForBitmap(picture);
    const Size oneLine = canvas->MeasureTextRuns({TextRun{L"Read the", Font()}}, 0, text::SingleLine);
    ASSERT_GT(oneLine.cx, 0);
    std::vector<TextRun> runs{TextRun{L"Read the ", Font()},
                              TextRun{L"licence agreement", Font(), 0xFF0B6CDE, true, 0}};
    const Rect box{10, 10, 110, 100};
    TextLayoutInfo info;
    canvas->DrawTextRuns(box, runs, text::WordBreak, &info);
    canvas.reset();

    const Rect ink = Ink(picture);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_EQ(ink.Intersect(box), ink);
    EXPECT_GE(info.size.cy, 2 * oneLine.cy);  // "licence agreement" does not fit after "Read the"
    EXPECT_LE(info.size.cx, box.Width());
    ASSERT_FALSE(info.links.empty());
    for (const LinkRect& link : info.links) {
        EXPECT_EQ(link.link, 0);
        EXPECT_FALSE(link.rect.IsEmpty());
        EXPECT_EQ(link.rect.Intersect(box), link.rect);
    }
}

TEST(GdiCanvas, EveryScriptOfTheLanguageFilesFindsAFontWithItsGlyphs)
{
    GdiFonts& fonts = GdiFonts::Get();
    const struct {
        const char* script;
        std::wstring text;
    } samples[] = {
        {"Arabic", L"\x062A\x062B\x0628\x064A\x062A"},
        {"Devanagari", L"\x0907\x0902\x0938\x094D\x091F\x0949\x0932"},
        {"Thai", L"\x0E15\x0E34\x0E14\x0E15\x0E31\x0E49\x0E07"},
        {"Han", L"\x5B89\x88DD"},
        {"Kana", L"\x30A4\x30F3\x30B9\x30C8\x30FC\x30EB"},
        {"Hangul", L"\xC124\xCE58"},
        {"Cyrillic", L"\x0423\x0441\x0442\x0430\x043D\x043E\x0432\x0438\x0442\x044C"},
    };
    for (const auto& sample : samples) {
        const FontSpec font = Font(L"Microsoft YaHei");
        HFONT primary = fonts.Font(font, fonts.MapFace(font.family));
        if (fonts.HasGlyphs(primary, sample.text.c_str(), static_cast<int>(sample.text.size())))
            continue;  // the layout's font has them itself
        const std::wstring face = fonts.FallbackFace(font, sample.text[0], 0);
        ASSERT_FALSE(face.empty()) << sample.script << ": no installed font has it";
        EXPECT_TRUE(fonts.HasGlyphs(fonts.Font(font, face), sample.text.c_str(), static_cast<int>(sample.text.size())))
            << sample.script;

        Bitmap picture = WhitePicture(200, 40);
        GdiCanvas::ForBitmap(picture)->DrawString({0, 0, 200, 40}, sample.text, font, 0xFF000000, text::SingleLine);
        EXPECT_FALSE(Ink(picture).IsEmpty()) << sample.script;
    }
}

TEST(GdiCanvas, ARightToLeftParagraphStartsAtTheRightEdge)
{
    const Rect box{0, 0, 300, 40};
    Bitmap arabic = WhitePicture(300, 40), english = WhitePicture(300, 40);
    // What a label of a right-to-left language asks for: its reading direction and its start side.
    const unsigned rtl = text::WordBreak | text::RtlReading | text::Right;
    GdiCanvas::ForBitmap(arabic)->DrawString(box, L"\x0627\x062E\x062A\x0631 \x0627\x0644\x0644\x063A\x0629", Font(),
                                             0xFF000000, rtl);
    GdiCanvas::ForBitmap(english)->DrawString(box, L"Select language", Font(), 0xFF000000, text::WordBreak);
    const Rect a = Ink(arabic), e = Ink(english);
    ASSERT_FALSE(a.IsEmpty());
    ASSERT_FALSE(e.IsEmpty());
    EXPECT_GE(a.right, box.right - 4);
    EXPECT_GT(a.left, box.left + 100);
    EXPECT_LE(e.left, box.left + 4);
}

// The Japanese and Korean slide captions name their language's faces, which a system may lack: the
// Latin words inside them stay bold, whole, and a blank apart from the words around them.
TEST(GdiCanvas, LatinWordsInABoldCjkCaptionKeepTheirWeightSpacesAndLetters)
{
    const struct {
        const char* language;
        const wchar_t* face;
        std::wstring word;   // a word of its script
        std::wstring other;  // another one
    } captions[] = {
        {"Korean", L"batang", L"\xAD00\xB9AC\xD558\xC5EC", L"\xC18D\xB3C4\xB97C"},
        {"Japanese", L"Meiryo UI", L"\x78BA\x4FDD\x3059\x308B", L"\x4E0D\x8981\x306A"},
    };
    for (const auto& caption : captions) {
        FontSpec bold = Font(caption.face, 15);
        bold.bold = true;
        FontSpec regular = bold;
        regular.bold = false;
        auto ink = [](const Bitmap& picture) {
            long long sum = 0;
            for (int column : ColumnInk(picture)) sum += column;
            return sum;
        };
        const long long boldInk = ink(Drawn(L"PC Windows", bold)), regularInk = ink(Drawn(L"PC Windows", regular));
        EXPECT_GT(boldInk * 10, regularInk * 12)
            << caption.language << ": bold " << boldInk << ", regular " << regularInk;

        // No letter of a Latin word stands apart: every gap inside it is narrower than the gap
        // between two words of the caption's own script.
        const int wordGap = WidestGap(ColumnInk(Drawn(caption.word + L" " + caption.other, bold)));
        const int insideLatin = WidestGap(ColumnInk(Drawn(L"Windows", bold)));
        EXPECT_LT(insideLatin, wordGap) << caption.language;
        // The blank between a word of the caption's script and a Latin one is as wide as between two
        // of its own words.
        const int beforeLatin = WidestGap(ColumnInk(Drawn(caption.word + L" PC", bold)));
        EXPECT_GE(beforeLatin, wordGap - 1) << caption.language;
    }
}

TEST(GdiCanvas, TheCaretFollowsTheCharactersOfAPath)
{
    Bitmap picture(4, 4);
    auto canvas = GdiCanvas::ForBitmap(picture);
    const std::wstring path = L"C:\\Program Files\\Veskarodin";
    int previous = -1;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        const int x = canvas->TextCaretX(path, Font(), i);
        EXPECT_GT(x, previous) << "before character " << i;
        EXPECT_EQ(canvas->TextHitIndex(path, Font(), x), i);
        previous = x;
    }
    EXPECT_EQ(canvas->TextHitIndex(path, Font(), -5), 0u);
    EXPECT_EQ(canvas->TextHitIndex(path, Font(), 10000), path.size());
}

}  // namespace
