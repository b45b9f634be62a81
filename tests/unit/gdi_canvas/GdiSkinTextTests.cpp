// The brands' own right-to-left texts through the GDI canvas: every Arabic caption, label, message,
// list item and licence of both skins, in every font their layouts name and the slide captions'
// font, is shaped, measured and drawn (lines wrapped at words, so words also end lines).
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "uikit/Bitmap.h"
#include "uikit/GdiCanvas.h"
#include "uikit/Markup.h"
#include "uikit/Utf.h"

namespace {

using namespace uikit;

// Source paths are host paths; Wine sees the host's root as drive Z.
std::filesystem::path HostPath(const std::string& path)
{
    std::wstring wine = L"Z:";
    for (char c : path) wine += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return std::filesystem::path(wine);
}

struct SkinTexts {
    std::vector<std::wstring> rightToLeft;  // with their markup
    std::vector<FontSpec> fonts;
};

void Collect(const tinyxml2::XMLElement* element, SkinTexts& skin, std::set<std::tuple<std::wstring, int, bool>>& fonts)
{
    for (; element != nullptr; element = element->NextSiblingElement()) {
        if (const char* text = element->Attribute("text")) {
            const std::wstring wide = Utf8ToWide(text);
            if (HasRightToLeftLetter(wide)) skin.rightToLeft.push_back(wide);
        }
        if (std::string(element->Name()) == "Font" && element->Attribute("name") != nullptr) {
            FontSpec font;
            font.family = Utf8ToWide(element->Attribute("name"));
            font.size = element->IntAttribute("size", 12);
            font.bold = element->BoolAttribute("bold", false);
            if (fonts.insert({font.family, font.size, font.bold}).second) skin.fonts.push_back(font);
        }
        Collect(element->FirstChildElement(), skin, fonts);
    }
}

// Every layout, language file and licence of a skin folder.
SkinTexts Read(const std::string& folder)
{
    SkinTexts skin;
    std::set<std::tuple<std::wstring, int, bool>> fonts;
    // The slide captions' font for this language: 15 pixels, bold, and regular for the second lines.
    for (bool bold : {true, false}) {
        FontSpec caption;
        caption.family = L"Microsoft YaHei";
        caption.size = 15;
        caption.bold = bold;
        fonts.insert({caption.family, caption.size, caption.bold});
        skin.fonts.push_back(caption);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath(folder))) {
        if (entry.path().extension() != L".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        tinyxml2::XMLDocument document;
        const std::string content = bytes.str();
        EXPECT_EQ(document.Parse(content.data(), content.size()), tinyxml2::XML_SUCCESS) << entry.path().string();
        Collect(document.RootElement(), skin, fonts);
    }
    return skin;
}

std::vector<TextRun> Runs(const std::wstring& text, const FontSpec& font)
{
    std::vector<TextRun> runs;
    for (const MarkupSpan& span : ParseMarkup(text).spans)
        runs.push_back(TextRun{span.text, font, 0xFF000000, span.underline, span.link});
    return runs;
}

bool HasInk(const Bitmap& picture)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.PixelAt(x, y) != 0xFFFFFFFFu) return true;
    return false;
}

TEST(GdiSkinText, EveryArabicTextOfBothBrandsShapesAndDrawsInEachOfItsFonts)
{
    constexpr int Width = 200;
    const unsigned format = text::WordBreak | text::RtlReading | text::Right;
    for (const char* folder : {KORVANE_SKIN_DIR, MIRELDA_SKIN_DIR}) {
        const SkinTexts skin = Read(folder);
        // The language file's captions, labels and messages, the language's list item, its licence.
        EXPECT_GE(skin.rightToLeft.size(), 40u) << folder;
        ASSERT_GT(skin.fonts.size(), 5u) << folder;
        for (const std::wstring& text : skin.rightToLeft) {
            for (const FontSpec& font : skin.fonts) {
                const std::vector<TextRun> runs = Runs(text, font);
                const std::string where = std::string(folder) + ": " + WideToUtf8(font.family) + " " +
                                          std::to_string(font.size) + (font.bold ? " bold: " : ": ") +
                                          WideToUtf8(text.substr(0, 60));
                Bitmap probe(4, 4);
                const Size size = GdiCanvas::ForBitmap(probe)->MeasureTextRuns(runs, Width, format);
                ASSERT_GT(size.cx, 0) << where;
                ASSERT_LE(size.cx, Width) << where;
                Bitmap picture(Width, size.cy + 8);
                {
                    auto canvas = GdiCanvas::ForBitmap(picture);
                    canvas->FillRect({0, 0, picture.Width(), picture.Height()}, 0xFFFFFFFF);
                    canvas->DrawTextRuns({0, 4, Width, 4 + size.cy}, runs, format, nullptr);
                }
                EXPECT_TRUE(HasInk(picture)) << where;
            }
        }
    }
}

}  // namespace
