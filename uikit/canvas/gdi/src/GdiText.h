// Text for the GDI canvas: lays out styled runs (line breaks from the system's ScriptBreak, bidi
// levels from ScriptItemize and visual order from ScriptLayout, fonts per character with
// fallback), then has GDI rasterise each piece (ExtTextOutW shapes Arabic, Indic and Thai through
// Uniscribe) into a scratch DIB whose grey levels become coverage on the canvas.
#pragma once

#include <windows.h>
#include <usp10.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uikit/Canvas.h"

namespace uikit {

class GdiCanvas;

class GdiText {
public:
    GdiText();
    ~GdiText();
    GdiText(const GdiText&) = delete;
    GdiText& operator=(const GdiText&) = delete;

    void Draw(GdiCanvas& canvas, const Rect& rect, const std::vector<TextRun>& runs, unsigned format,
              TextLayoutInfo* info);
    Size Measure(const std::vector<TextRun>& runs, int maxWidth, unsigned format);
    int CaretX(const std::wstring& text, const FontSpec& font, std::size_t index);
    std::size_t HitIndex(const std::wstring& text, const FontSpec& font, int x);

private:
    // Part of one line in one font, one run and one direction.
    struct Slice {
        int start = 0;  // in Layout::text
        int end = 0;
        int run = 0;
        HFONT font = nullptr;
        int level = 0;  // bidi embedding level; odd is right to left
        int width = 0;
        std::vector<int> advance;  // width of the first k+1 characters, logical order
        int x = 0;                 // left edge in the line, after visual ordering
        std::wstring ellipsis;     // set for the "…" that ends a cut line
    };
    struct Line {
        std::vector<Slice> slices;  // visual order, left to right
        int start = 0;
        int end = 0;
        int width = 0;
        int ascent = 0;
        int descent = 0;
        int top = 0;
        bool rtl = false;  // the paragraph reads right to left
    };
    struct Layout {
        std::wstring text;
        std::vector<int> runOf;
        std::vector<Line> lines;
        int width = 0;
        int height = 0;
    };

    void Build(const std::vector<TextRun>& runs, int maxWidth, unsigned format, bool keepTrailingSpace, Layout& out);
    void BuildParagraph(Layout& layout, const std::vector<TextRun>& runs, int start, int end, int wrapWidth,
                        int ellipsisWidth, bool keepTrailingSpace, char cjkHint, bool rtlReading);
    // Caret x of every index 0..text size on the first line.
    std::vector<int> CaretPositions(const Layout& layout);
    void Render(GdiCanvas& canvas, const wchar_t* text, int count, HFONT font, bool rtl, int width, int x, int baseline,
                Color color);
    bool EnsureScratch(int width, int height);
    // Uniscribe's analysis of one piece in the font selected into the DC; nullptr when it fails.
    // `lead` gets the width shaped left of the piece, which drawing starts that far left of its x.
    SCRIPT_STRING_ANALYSIS Analyse(const wchar_t* text, int count, int level, int* lead);
    // The shaped width of each prefix; false when Uniscribe cannot tell.
    bool MeasureShaped(const wchar_t* text, int count, int level, std::vector<int>& advance, int& width);

    HDC dc_;
    HBITMAP scratch_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* scratchBits_ = nullptr;
    Size scratchSize_;
    std::vector<std::uint8_t> coverage_;
};

}  // namespace uikit
