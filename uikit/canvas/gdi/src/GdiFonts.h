// The GDI fonts of the process: one HFONT per face, size and style (kept until exit), which
// installed face stands for a layout's face name, and which face draws a character the layout's
// font lacks (CJK, Arabic, Devanagari, Thai ... on systems where the layout's face has no glyphs
// for them). Thread-safe.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "uikit/Canvas.h"

namespace uikit {

class GdiFonts {
public:
    struct Metrics {
        int ascent = 0;
        int descent = 0;
    };

    static GdiFonts& Get();

    // The font of `style` drawn with `face`.
    HFONT Font(const FontSpec& style, const std::wstring& face);
    // The installed face that draws a layout's face name.
    std::wstring MapFace(const std::wstring& layoutFace);
    // Which face draws code point `cp` when the run's own face lacks it; empty when none does.
    // `cjkHint` picks the CJK family: 'j' Japanese, 'k' Korean, 0 Chinese.
    std::wstring FallbackFace(const FontSpec& style, char32_t cp, char cjkHint);
    // Whether `font` has glyphs for every character of text[0..count).
    bool HasGlyphs(HFONT font, const wchar_t* text, int count);
    Metrics GetMetrics(HFONT font);

private:
    GdiFonts();
    ~GdiFonts();
    bool IsInstalled(const std::wstring& face);  // mutex held
    HFONT FontLocked(const FontSpec& style, const std::wstring& face);
    bool HasGlyphsLocked(HFONT font, const wchar_t* text, int count);

    std::mutex mutex_;
    HDC dc_;
    std::map<std::tuple<std::wstring, int, bool, bool, bool>, HFONT> fonts_;
    std::map<std::wstring, bool> installed_;
    std::map<std::wstring, std::wstring> mapped_;
    std::map<HFONT, Metrics> metrics_;
    // FallbackFace's answers by code point, CJK hint, size, bold and italic: asked per character
    // of every text drawn that the layout's face cannot show.
    std::map<std::tuple<char32_t, char, int, bool, bool>, std::wstring> fallback_;
};

}  // namespace uikit
