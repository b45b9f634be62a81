/*
 * Lays out and draws styled text runs. Build flattens the runs into one string with a run index
 * per character, then BuildParagraph handles each paragraph in steps. Uniscribe itemises it into
 * script and bidi items and finds break points, and each item is cut into pieces of one run and
 * one font, with fallback faces where the run's face lacks characters. Pieces are measured by
 * shaping, lines break greedily, and ScriptLayout puts each line's slices in visual order. Draw
 * places the lines in the rectangle, and Render rasterises each slice white on black into a
 * scratch DIB, turning it into coverage that GdiCanvas blends in the run's colour.
 */
#include "GdiText.h"

#include <usp10.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "GdiFonts.h"
#include "uikit/GdiCanvas.h"
#include "uikit/Utf.h"

namespace uikit {

namespace {

bool IsSpace(wchar_t c)
{
    // These are the only blanks for breaking and trimming: space, tab and the ideographic space;
    // other spaces count as letters.
    return c == L' ' || c == L'\t' || c == 0x3000;
}

// Characters that take the font of what they follow: blanks, joiners and combining marks.
bool FollowsNeighbour(char32_t c)
{
    // Such a character keeps the current piece's font during fallback, and a piece that begins
    // with a non-blank one is not shaped.
    auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
    return c == L' ' || c == L'\t' || in(0x0300, 0x036F) || in(0x0483, 0x0489) || in(0x0591, 0x05C7) ||
           in(0x0610, 0x061A) || in(0x064B, 0x065F) || c == 0x0670 || in(0x06D6, 0x06ED) || in(0x0900, 0x0903) ||
           in(0x093A, 0x094F) || in(0x0951, 0x0957) || in(0x0962, 0x0963) || c == 0x0E31 || in(0x0E34, 0x0E3A) ||
           in(0x0E47, 0x0E4E) || in(0x200B, 0x200F) || in(0xFE00, 0xFE0F);
}

bool IsHangul(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

bool IsCjk(char32_t c)
{
    // Used only to decide whether a paragraph is CJK text, which turns off the Latin substitution
    // for wide punctuation.
    return IsHangul(c) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that CJK faces draw a full em wide: outside CJK text it comes from a Latin face.
bool IsWidePunctuation(char32_t c)
{
    return (c >= 0x2018 && c <= 0x201F) || c == 0x2026 || c == 0x00B7;
}

// Letters whose shapes join or stack (Arabic, Syriac, Indic, Thai, Lao, Tibetan, Myanmar): one face
// for the whole word, or the word falls apart.
bool IsShapedScript(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x109F) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

// Joins a high and a following low surrogate and reports length 2; an unpaired surrogate comes
// back as itself with length 1. Example: 0xD83D 0xDE00 gives 0x1F600.
char32_t CodePointAt(const std::wstring& s, std::size_t i, int* length)
{
    *length = 1;
    wchar_t c = s[i];
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
        *length = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
    }
    return static_cast<char32_t>(c);
}

FontSpec RunFont(const TextRun& run)
{
    // Underline can come from the run or its font, and either one underlines. The merged spec is
    // what fonts are cached under.
    FontSpec style = run.font;
    style.underline = style.underline || run.underline;
    return style;
}

}  // namespace

GdiText::GdiText() : dc_(CreateCompatibleDC(nullptr)) {}

GdiText::~GdiText()
{
    // The original bitmap is selected back before the scratch one is deleted, because GDI does not
    // delete an object still selected into a DC.
    if (scratch_) {
        SelectObject(dc_, oldBitmap_);
        DeleteObject(scratch_);
    }
    DeleteDC(dc_);
}

bool GdiText::EnsureScratch(int width, int height)
{
    // The scratch DIB only grows, each side to the larger of the request and the current size, so
    // alternating tall and wide requests settle on one bitmap. On failure the old bitmap stays
    // selected and false is returned. Rows are scratchSize_.cx pixels apart, which can exceed the
    // width drawn.
    if (scratch_ && scratchSize_.cx >= width && scratchSize_.cy >= height) return true;
    Size size{std::max(width, scratchSize_.cx), std::max(height, scratchSize_.cy)};
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size.cx;
    bi.bmiHeader.biHeight = -size.cy;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    if (scratch_) {
        SelectObject(dc_, oldBitmap_);
        DeleteObject(scratch_);
    }
    scratch_ = bitmap;
    oldBitmap_ = SelectObject(dc_, scratch_);
    scratchBits_ = static_cast<std::uint32_t*>(bits);
    scratchSize_ = size;
    return true;
}

// Returns an analysis that the caller must free with ScriptStringFree, or null when there is
// nothing to shape or shaping fails. lead receives the x at which the piece's own text starts.
SCRIPT_STRING_ANALYSIS GdiText::Analyse(const wchar_t* text, int count, int level, int* lead)
{
    *lead = 0;
    // A mark with nothing to sit on (typed on its own): some shapers fail on it, and there is
    // nothing to shape.
    if (count <= 0 || (FollowsNeighbour(text[0]) && !IsSpace(text[0]))) return nullptr;
    // Right to left the shaper lays the glyphs out from the last character, and Wine's
    // mark-to-ligature positioning reads the advance of the glyph before the mark's: for a word
    // that ends with a mark on a ligature (U+0627 U+062D U+0645 U+0650) that is outside the
    // glyphs (a page fault in a 64-bit process, a wrong mark in a 32-bit one). The piece is shaped
    // with a blank after it, as in its sentence, and the blank's width is left out of it.
    const bool rtl = (level & 1) != 0;
    std::wstring shaped(text, static_cast<std::size_t>(count));
    if (rtl) shaped += L' ';
    const int length = static_cast<int>(shaped.size());
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    SCRIPT_STATE state = {};
    // Only the low five bits of the level fit the state's bidi field; odd levels read right to
    // left.
    state.uBidiLevel = static_cast<WORD>(level & 0x1F);
    const DWORD flags = SSA_GLYPHS | (rtl ? SSA_RTL : 0);
    if (FAILED(ScriptStringAnalyse(dc_, shaped.data(), length, length * 3 / 2 + 16, -1, flags, 0, nullptr, &state,
                                   nullptr, nullptr, nullptr, &analysis)))
        return nullptr;
    // The blank reads right to left too: its leading edge, on the right, is where the piece starts.
    int x = 0;
    // Example: a trailing blank 4 pixels wide gives lead = 4, which MeasureShaped subtracts from
    // the width and Render from the drawing x.
    if (rtl && SUCCEEDED(ScriptStringCPtoX(analysis, count, FALSE, &x))) *lead = std::max(0, x);
    return analysis;
}

// Fills advance with the cumulative x after each character, in logical order, and width with the
// shaped width minus lead. It returns false when shaping fails, so the caller measures with GDI
// instead.
bool GdiText::MeasureShaped(const wchar_t* text, int count, int level, std::vector<int>& advance, int& width)
{
    int lead = 0;
    SCRIPT_STRING_ANALYSIS analysis = Analyse(text, count, level, &lead);
    if (!analysis) return false;
    // Room for twice the characters and the blank: Wine's shaper writes an entry per character
    // of a right-to-left cluster each time it meets the cluster again, up to two per character;
    // only the first `count` are read.
    std::vector<int> widths(2 * static_cast<std::size_t>(count) + 2, 0);
    bool ok = SUCCEEDED(ScriptStringGetLogicalWidths(analysis, widths.data()));
    widths.resize(static_cast<std::size_t>(count));
    const SIZE* size = ScriptString_pSize(analysis);
    if (ok && size) {
        const int shapedWidth = std::max(0, static_cast<int>(size->cx) - lead);
        long long total = 0;
        for (int w : widths) total += w;
        // Per-character widths of reordered clusters may not add up to the run (some shapers);
        // the run's width is what is drawn, so the prefixes are scaled to it.
        long long sum = 0;
        // Example: widths 10, 10 and 0 with a shaped width of 18 give advances 9, 18 and 18.
        for (int i = 0; i < count; ++i) {
            sum += widths[static_cast<std::size_t>(i)];
            advance[static_cast<std::size_t>(i)] =
                total > 0 ? static_cast<int>(sum * shapedWidth / total) : shapedWidth * (i + 1) / count;
        }
        width = shapedWidth;
    }
    ScriptStringFree(&analysis);
    return ok && size;
}

// keepTrailingSpace keeps the blanks at line ends in the slices, as caret layouts need. Carriage
// returns are dropped. In single-line mode a line feed becomes a blank; otherwise it ends a
// paragraph. runOf holds the source run of each kept character, in step with text.
void GdiText::Build(const std::vector<TextRun>& runs, int maxWidth, unsigned format, bool keepTrailingSpace,
                    Layout& out)
{
    const bool singleLine = (format & text::SingleLine) != 0;
    // Wrapping needs WordBreak without SingleLine and a positive width, and the ellipsis applies
    // only when not wrapping.
    const bool wrap = (format & text::WordBreak) && !singleLine && maxWidth > 0;
    const bool ellipsis = (format & text::EndEllipsis) && !wrap && maxWidth > 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (wchar_t c : runs[r].text) {
            if (c == L'\r') continue;
            out.text += (singleLine && c == L'\n') ? L' ' : c;
            out.runOf.push_back(static_cast<int>(r));
        }
    }
    if (out.text.empty()) return;
    char cjkHint = 0;
    // One hint serves the whole text: any kana makes it Japanese, otherwise the first hangul makes
    // it Korean. The hint picks the family for Han characters in fallback.
    for (wchar_t c : out.text) {
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF))
            cjkHint = 'j';
        else if (cjkHint == 0 && ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF)))
            cjkHint = 'k';
    }
    int start = 0;
    const int size = static_cast<int>(out.text.size());
    for (int i = 0; i <= size; ++i) {
        if (i == size || out.text[static_cast<std::size_t>(i)] == L'\n') {
            // Each line feed closes a paragraph and belongs to no line. A trailing line feed
            // yields a final empty paragraph, laid out as one empty line.
            BuildParagraph(out, runs, start, i, wrap ? maxWidth : 0, ellipsis ? maxWidth : 0, keepTrailingSpace,
                           cjkHint, (format & text::RtlReading) != 0);
            start = i + 1;
        }
    }
    // Lines stack with no extra spacing; each line's height is its tallest slice's ascent plus
    // descent.
    int top = 0;
    for (Line& line : out.lines) {
        line.top = top;
        top += line.ascent + line.descent;
        out.width = std::max(out.width, line.width);
    }
    out.height = top;
}

void GdiText::BuildParagraph(Layout& layout, const std::vector<TextRun>& runs, int start, int end, int wrapWidth,
                             int ellipsisWidth, bool keepTrailingSpace, char cjkHint, bool rtlReading)
{
    // Works on text[start, end) of the layout. Slice and line positions are absolute indices into
    // layout.text, while attrs and widthOf are relative to the paragraph.
    GdiFonts& fonts = GdiFonts::Get();
    const std::wstring& all = layout.text;
    const int n = end - start;
    const wchar_t* text = all.data() + start;
    auto fontOfRun = [&](int run) {
        FontSpec style = RunFont(runs[static_cast<std::size_t>(run)]);
        return fonts.Font(style, fonts.MapFace(style.family));
    };
    auto emptyLine = [&](int at) {
        Line line;
        line.start = line.end = at;
        // An empty paragraph takes its height from the run at its position, or from the last
        // character's run when it sits at the very end.
        int run = layout.runOf[static_cast<std::size_t>(std::min(at, static_cast<int>(layout.runOf.size()) - 1))];
        GdiFonts::Metrics m = fonts.GetMetrics(fontOfRun(run));
        line.ascent = m.ascent;
        line.descent = m.descent;
        layout.lines.push_back(std::move(line));
    };
    if (n == 0) {
        emptyLine(start);
        return;
    }

    // The paragraph's direction is the language's, not the first letter's: a right-to-left message
    // that starts with a Latin name still reads from the right.
    const std::wstring paragraph(text, static_cast<std::size_t>(n));
    const bool rtlBase = rtlReading && HasRightToLeftLetter(paragraph);
    bool cjkText = cjkHint != 0;
    // A single CJK character makes the whole paragraph CJK text.
    for (char32_t c : WideToUtf32(paragraph)) cjkText = cjkText || IsCjk(c);

    // Items: runs of one script and one bidi level.
    std::vector<SCRIPT_ITEM> items(static_cast<std::size_t>(n) + 2);
    int itemCount = 0;
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    state.uBidiLevel = rtlBase ? 1 : 0;
    // items[itemCount].iCharPos is read as the end of the last item, so the array keeps a spare
    // entry beyond the limit given.
    if (FAILED(ScriptItemize(text, n, n + 1, &control, &state, items.data(), &itemCount)) || itemCount <= 0) {
        // If itemising fails, the paragraph becomes one item at the base level, with the entry
        // after it ending at n.
        itemCount = 1;
        items[0] = SCRIPT_ITEM{};
        items[0].a.s.uBidiLevel = rtlBase ? 1 : 0;
        items[1].iCharPos = n;
    }
    std::vector<SCRIPT_LOGATTR> attrs(static_cast<std::size_t>(n));
    for (int it = 0; it < itemCount; ++it) {
        int a = items[static_cast<std::size_t>(it)].iCharPos, b = items[static_cast<std::size_t>(it) + 1].iCharPos;
        if (b <= a) continue;
        // Break attributes are filled item by item. If ScriptBreak fails, every character becomes
        // a caret stop and a soft break is allowed only after a blank.
        if (FAILED(ScriptBreak(text + a, b - a, &items[static_cast<std::size_t>(it)].a, attrs.data() + a))) {
            for (int i = a; i < b; ++i) {
                attrs[static_cast<std::size_t>(i)] = SCRIPT_LOGATTR{};
                attrs[static_cast<std::size_t>(i)].fCharStop = 1;
                attrs[static_cast<std::size_t>(i)].fSoftBreak = i > 0 && IsSpace(text[i - 1]) && !IsSpace(text[i]);
            }
        }
    }

    // Korean breaks between words, never inside one.
    for (int a = 0; a < n;) {
        int b = a;
        bool hangul = false;
        for (; b < n && !IsSpace(text[b]); ++b) hangul = hangul || IsHangul(static_cast<char32_t>(text[b]));
        // In a blank-delimited word holding any hangul, every soft break after its first character
        // is cleared. The word then moves to the next line whole and is split only when it alone
        // overflows.
        for (int i = a + 1; hangul && i < b; ++i) attrs[static_cast<std::size_t>(i)].fSoftBreak = 0;
        a = b + 1;
    }

    // Pieces: one item, one run, one font; measured.
    std::vector<Slice> pieces;
    std::vector<int> widthOf(static_cast<std::size_t>(n), 0);
    for (int it = 0; it < itemCount; ++it) {
        const int itemEnd = items[static_cast<std::size_t>(it) + 1].iCharPos;
        const int level = items[static_cast<std::size_t>(it)].a.s.uBidiLevel;
        int pos = items[static_cast<std::size_t>(it)].iCharPos;
        while (pos < itemEnd) {
            const int run = layout.runOf[static_cast<std::size_t>(start + pos)];
            const FontSpec style = RunFont(runs[static_cast<std::size_t>(run)]);
            const HFONT primary = fonts.Font(style, fonts.MapFace(style.family));
            int runEnd = pos;
            while (runEnd < itemEnd && layout.runOf[static_cast<std::size_t>(start + runEnd)] == run) ++runEnd;
            HFONT current = nullptr;
            int pieceStart = pos;
            // latinPunctuation holds in a non-CJK paragraph whose run face covers U+4E00, a code
            // point ScriptFaces counts as Han. Quotes and ellipses in such a run are moved to a
            // Latin face below.
            const bool latinPunctuation = !cjkText && fonts.HasGlyphs(primary, L"\x4E00", 1);
            bool widePunctuation = false;
            for (int i = pos; latinPunctuation && i < runEnd; ++i)
                widePunctuation = widePunctuation || IsWidePunctuation(static_cast<char32_t>(text[i]));
            // When the run's face has every glyph and no punctuation needs moving, the whole run
            // becomes one piece and the loop below does nothing.
            if (!widePunctuation && fonts.HasGlyphs(primary, text + pos, runEnd - pos)) {
                current = primary;  // the usual case: nothing to fall back for
                pos = runEnd;
            }
            while (pos < runEnd) {
                int len;
                // Otherwise the run is walked one code point at a time, and a piece is closed each
                // time the chosen font changes.
                char32_t cp = CodePointAt(all, static_cast<std::size_t>(start + pos), &len);
                len = std::min(len, runEnd - pos);
                HFONT font = current ? current : primary;
                int wordEnd = pos;
                // A joining-script letter gathers its word, letters and marks up to a blank, so a
                // single fallback face draws all of it when the run's face lacks any of its
                // glyphs.
                if (IsShapedScript(cp) && !FollowsNeighbour(cp)) {
                    while (wordEnd < runEnd && !IsSpace(text[wordEnd]) &&
                           (IsShapedScript(static_cast<char32_t>(text[wordEnd])) ||
                            FollowsNeighbour(static_cast<char32_t>(text[wordEnd]))))
                        ++wordEnd;
                }
                HFONT wordFont = nullptr;
                if (wordEnd > pos && !fonts.HasGlyphs(primary, text + pos, wordEnd - pos)) {
                    std::wstring face = fonts.FallbackFace(style, cp, cjkHint);
                    HFONT candidate = face.empty() ? nullptr : fonts.Font(style, face);
                    if (candidate && fonts.HasGlyphs(candidate, text + pos, wordEnd - pos)) wordFont = candidate;
                }
                // Font choice, in order: the word's fallback face; a Latin face for wide
                // punctuation; a fallback for a character the run's face lacks, unless it is a
                // mark following an already chosen font; then the run's face. A mark the run's
                // face draws stays in the current font.
                if (wordFont) {
                    font = wordFont;
                    len = wordEnd - pos;
                } else if (latinPunctuation && IsWidePunctuation(cp)) {
                    font = fonts.Font(style, fonts.MapFace(L"Tahoma"));
                } else if (!(FollowsNeighbour(cp) && current) && !fonts.HasGlyphs(primary, text + pos, len)) {
                    std::wstring face = fonts.FallbackFace(style, cp, cjkHint);
                    // When no fallback face is found, the character stays in the run's face.
                    font = face.empty() ? primary : fonts.Font(style, face);
                } else if (!FollowsNeighbour(cp)) {
                    font = primary;
                }
                // Closes the open piece when the font changes; the first character only sets
                // current.
                if (current && font != current) {
                    Slice piece;
                    piece.start = start + pieceStart;
                    piece.end = start + pos;
                    piece.run = run;
                    piece.font = current;
                    piece.level = level;
                    pieces.push_back(std::move(piece));
                    pieceStart = pos;
                }
                current = font;
                pos += len;
            }
            // Closes the run's last piece, so pieces never cross a run or an item boundary.
            Slice piece;
            piece.start = start + pieceStart;
            piece.end = start + pos;
            piece.run = run;
            piece.font = current ? current : primary;
            piece.level = level;
            pieces.push_back(std::move(piece));
        }
    }
    // Blanks apart from words: some shapers drop a blank inside a complex-script run, and no
    // script joins across one.
    {
        std::vector<Slice> split;
        for (Slice& piece : pieces) {
            int a = piece.start;
            // Each piece is split wherever blank and non-blank characters meet. 'ab  cd' becomes
            // 'ab', '  ' and 'cd', each keeping the piece's run, font and level.
            for (int i = piece.start + 1; i <= piece.end; ++i) {
                if (i == piece.end ||
                    IsSpace(all[static_cast<std::size_t>(i)]) != IsSpace(all[static_cast<std::size_t>(a)])) {
                    Slice part = piece;
                    part.start = a;
                    part.end = i;
                    split.push_back(std::move(part));
                    a = i;
                }
            }
        }
        pieces.swap(split);
    }
    // A run without right-to-left letters (a number and its percent sign) reads as written inside
    // a right-to-left paragraph.
    if (rtlBase) {
        // Level 2 is even, so left to right, and above the base level 1, so ScriptLayout keeps
        // such a piece in reading order inside the right-to-left line. The test looks at the whole
        // run's text, and blank pieces keep their level.
        for (Slice& piece : pieces) {
            const std::wstring& runText = runs[static_cast<std::size_t>(piece.run)].text;
            if (!HasRightToLeftLetter(runText) && runText.find_first_not_of(L" \t\n") != std::wstring::npos &&
                !IsSpace(all[static_cast<std::size_t>(piece.start)]))
                piece.level = 2;
        }
    }
    for (Slice& piece : pieces) {
        const int count = piece.end - piece.start;
        const bool blank = IsSpace(all[static_cast<std::size_t>(piece.start)]);
        piece.advance.assign(static_cast<std::size_t>(count), 0);
        HGDIOBJ old = SelectObject(dc_, piece.font);
        // Blank pieces, and pieces that fail to shape, are measured with GetTextExtentExPointW,
        // whose partial extents fill advance in the same cumulative way.
        if (blank || !MeasureShaped(all.data() + piece.start, count, piece.level, piece.advance, piece.width)) {
            SIZE extent = {};
            GetTextExtentExPointW(dc_, all.data() + piece.start, count, 0, nullptr, piece.advance.data(), &extent);
            piece.width = extent.cx;
        }
        SelectObject(dc_, old);
        // widthOf gets each character's own advance, the difference of consecutive cumulative
        // advances; a character inside a cluster can get zero.
        for (int k = 0; k < count; ++k)
            widthOf[static_cast<std::size_t>(piece.start - start + k)] =
                piece.advance[static_cast<std::size_t>(k)] -
                (k > 0 ? piece.advance[static_cast<std::size_t>(k) - 1] : 0);
    }

    // Line breaks: greedy at the soft breaks; a word wider than the line breaks between clusters.
    std::vector<std::pair<int, int>> breaks;
    // x is the width since lineStart. A break comes when a non-blank character would pass
    // wrapWidth, so blanks may hang past the edge. The line ends at the last soft break, or at the
    // overflowing character when there is none. Example: width 50 and 'aaa bbb' at 10 each
    // overflow at the second b (50+10 > 50); the last soft break is 4, so the lines are [0,4) and
    // [4,7).
    if (wrapWidth > 0) {
        int lineStart = 0, x = 0, lastBreak = -1;
        for (int i = 0; i < n; ++i) {
            if (i > lineStart && attrs[static_cast<std::size_t>(i)].fSoftBreak) lastBreak = i;
            const int w = widthOf[static_cast<std::size_t>(i)];
            if (!IsSpace(text[i]) && x + w > wrapWidth && i > lineStart) {
                int at = lastBreak > lineStart ? lastBreak : i;
                while (at > lineStart + 1 && !attrs[static_cast<std::size_t>(at)].fCharStop) --at;
                breaks.push_back({lineStart, at});
                lineStart = at;
                lastBreak = -1;
                x = 0;
                for (int k = lineStart; k < i; ++k) {
                    x += widthOf[static_cast<std::size_t>(k)];
                    if (k > lineStart && attrs[static_cast<std::size_t>(k)].fSoftBreak) lastBreak = k;
                }
            }
            x += w;
        }
        breaks.push_back({lineStart, n});
    } else {
        breaks.push_back({0, n});
    }

    for (const auto& br : breaks) {
        Line line;
        line.rtl = rtlBase;
        line.start = start + br.first;
        line.end = start + br.second;
        // A line's trailing blanks stay inside its start and end but are neither drawn nor counted
        // in its width unless keepTrailingSpace is set.
        int visibleEnd = br.second;
        if (!keepTrailingSpace)
            while (visibleEnd > br.first && IsSpace(text[visibleEnd - 1])) --visibleEnd;
        // The line's slices in logical order.
        std::vector<Slice> slices;
        // Copies the parts of the pieces that fall in [from, to), rebasing each slice's advances
        // to start at zero. A piece cut partway keeps its shaped advances and is not reshaped.
        auto cutSlices = [&](int from, int to) {
            slices.clear();
            for (const Slice& piece : pieces) {
                int a = std::max(piece.start, start + from), b = std::min(piece.end, start + to);
                if (a >= b) continue;
                Slice s;
                s.start = a;
                s.end = b;
                s.run = piece.run;
                s.font = piece.font;
                s.level = piece.level;
                const int off = a - piece.start;
                const int base = off > 0 ? piece.advance[static_cast<std::size_t>(off) - 1] : 0;
                for (int k = off; k < b - piece.start; ++k)
                    s.advance.push_back(piece.advance[static_cast<std::size_t>(k)] - base);
                s.width = s.advance.empty() ? 0 : s.advance.back();
                slices.push_back(std::move(s));
            }
        };
        cutSlices(br.first, visibleEnd);
        int width = 0;
        for (const Slice& s : slices) width += s.width;
        // On a line too wide, characters are kept while their widths plus the dots fit, ending
        // only at caret stops. Trailing blanks are dropped and a slice holding only the dots is
        // appended. Example: room 100 with 12-pixel dots leaves 88, so four 20-pixel characters
        // stay.
        if (ellipsisWidth > 0 && width > ellipsisWidth && !slices.empty()) {
            HFONT font = slices.back().font;
            // The dots use the last slice's font, with three periods instead when that font lacks
            // the ellipsis character.
            std::wstring dots = fonts.HasGlyphs(font, L"\x2026", 1) ? L"\x2026" : L"...";
            HGDIOBJ old = SelectObject(dc_, font);
            SIZE dotsSize = {};
            GetTextExtentPoint32W(dc_, dots.c_str(), static_cast<int>(dots.size()), &dotsSize);
            SelectObject(dc_, old);
            int room = ellipsisWidth - dotsSize.cx, used = 0, cut = br.first;
            for (int i = br.first; i < visibleEnd; ++i) {
                used += widthOf[static_cast<std::size_t>(i)];
                if (used > room) break;
                if (i + 1 >= visibleEnd || attrs[static_cast<std::size_t>(i) + 1].fCharStop) cut = i + 1;
            }
            while (cut > br.first && IsSpace(text[cut - 1])) --cut;
            cutSlices(br.first, cut);
            Slice dotsSlice;
            dotsSlice.start = dotsSlice.end = start + cut;
            dotsSlice.run = layout.runOf[static_cast<std::size_t>(std::max(start, start + cut - 1))];
            dotsSlice.font = font;
            // The dots take the paragraph's base level, so they land at the line's trailing side.
            dotsSlice.level = rtlBase ? 1 : 0;
            dotsSlice.width = dotsSize.cx;
            dotsSlice.ellipsis = dots;
            slices.push_back(std::move(dotsSlice));
        }
        // Visual order of the slices from their levels.
        if (slices.size() > 1) {
            // ScriptLayout turns the slices' levels into a visual order; if it fails, the logical
            // order is kept.
            std::vector<BYTE> levels;
            for (const Slice& s : slices) levels.push_back(static_cast<BYTE>(s.level));
            std::vector<int> visualToLogical(slices.size());
            if (SUCCEEDED(
                    ScriptLayout(static_cast<int>(slices.size()), levels.data(), visualToLogical.data(), nullptr))) {
                std::vector<Slice> ordered;
                for (int index : visualToLogical) ordered.push_back(std::move(slices[static_cast<std::size_t>(index)]));
                slices.swap(ordered);
            }
        }
        // Slices are placed left to right in visual order from x = 0, and the line takes the
        // largest ascent and descent among their fonts.
        int x = 0;
        for (Slice& s : slices) {
            s.x = x;
            x += s.width;
            GdiFonts::Metrics m = fonts.GetMetrics(s.font);
            line.ascent = std::max(line.ascent, m.ascent);
            line.descent = std::max(line.descent, m.descent);
        }
        line.width = x;
        // A line of blanks alone has no slices and takes the metrics of its first character's run.
        if (slices.empty()) {
            GdiFonts::Metrics m = fonts.GetMetrics(fontOfRun(layout.runOf[static_cast<std::size_t>(line.start)]));
            line.ascent = m.ascent;
            line.descent = m.descent;
        }
        line.slices = std::move(slices);
        layout.lines.push_back(std::move(line));
    }
}

// x is the slice's left edge and baseline the line's baseline. The text is drawn in white on a
// cleared part of the scratch DIB with pad pixels of margin. The brightest of each pixel's three
// channels becomes its coverage, which is blended at (left, top) in color.
void GdiText::Render(GdiCanvas& canvas, const wchar_t* text, int count, HFONT font, bool rtl, int width, int x,
                     int baseline, Color color)
{
    if (count <= 0 || (color >> 24) == 0) return;
    const GdiFonts::Metrics m = GdiFonts::Get().GetMetrics(font);
    // Room for what draws outside the advance: italics, marks above and below.
    const int pad = std::max(4, (m.ascent + m.descent) / 2);
    const int w = width + 2 * pad, h = m.ascent + m.descent + 2 * pad;
    const int left = x - pad, top = baseline - m.ascent - pad;
    // Pieces outside the clip (the hidden lines of a scrolled text) are not rasterised at all.
    if (w <= 0 || h <= 0 || !canvas.IntersectsClip({left, top, left + w, top + h}) || !EnsureScratch(w, h)) return;
    // Only the w x h corner in use is cleared; its rows are scratchSize_.cx pixels apart.
    for (int j = 0; j < h; ++j)
        std::memset(scratchBits_ + static_cast<std::ptrdiff_t>(j) * scratchSize_.cx, 0,
                    static_cast<std::size_t>(w) * 4);
    HGDIOBJ old = SelectObject(dc_, font);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    // Shaped as it was measured; plain ExtTextOutW (which shapes by itself) if Uniscribe refuses.
    int lead = 0;
    // Blank slices go straight to ExtTextOutW. Other slices are shaped as MeasureShaped shaped
    // them and shifted left by lead, so the piece's own text starts at pad.
    SCRIPT_STRING_ANALYSIS analysis = IsSpace(text[0]) ? nullptr : Analyse(text, count, rtl ? 1 : 0, &lead);
    if (analysis) {
        ScriptStringOut(analysis, pad - lead, pad + m.ascent, 0, nullptr, 0, 0, FALSE);
        ScriptStringFree(&analysis);
    } else {
        ExtTextOutW(dc_, pad, pad + m.ascent, (rtl ? ETO_RTLREADING : 0) | ETO_IGNORELANGUAGE, nullptr, text,
                    static_cast<UINT>(count), nullptr);
    }
    SelectObject(dc_, old);
    // GdiFlush makes GDI finish drawing into the DIB before its bits are read.
    GdiFlush();
    coverage_.resize(static_cast<std::size_t>(w) * h);
    for (int j = 0; j < h; ++j) {
        const std::uint32_t* row = scratchBits_ + static_cast<std::ptrdiff_t>(j) * scratchSize_.cx;
        std::uint8_t* out = coverage_.data() + static_cast<std::ptrdiff_t>(j) * w;
        for (int i = 0; i < w; ++i) {
            std::uint32_t p = row[i];
            out[i] = static_cast<std::uint8_t>(std::max({p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu}));
        }
    }
    canvas.BlendCoverage(left, top, w, h, coverage_.data(), w, color);
}

void GdiText::Draw(GdiCanvas& canvas, const Rect& rect, const std::vector<TextRun>& runs, unsigned format,
                   TextLayoutInfo* info)
{
    // info is reset first, so any early return leaves it empty.
    if (info) *info = TextLayoutInfo{};
    if (runs.empty() || rect.Width() <= 0) return;
    Layout layout;
    Build(runs, rect.Width(), format, false, layout);
    if (layout.text.empty()) return;
    // With wrapping or an ellipsis, lines are aligned within the rectangle's width. Otherwise the
    // block is as wide as its widest line and is placed by Center or Right first, then lines are
    // aligned within it. Example: a 200-wide rect with Center and layout width 120 gives blockLeft
    // = left + 40, and a 100-wide line moves a further 10.
    const bool widthSet = ((format & text::WordBreak) && !(format & text::SingleLine)) || (format & text::EndEllipsis);
    const int room = widthSet ? rect.Width() : layout.width;
    int blockLeft = rect.left;
    if (!widthSet) {
        if (format & text::Center)
            blockLeft = rect.left + (rect.Width() - layout.width) / 2;
        else if (format & text::Right)
            blockLeft = rect.right - layout.width;
    }
    int top = rect.top;
    if ((format & text::VCenter) && layout.lines.size() == 1) {
        // One line sits on the baseline its own font would give it: a fallback face's taller
        // line (Devanagari, Thai) must not lift the text.
        GdiFonts& fonts = GdiFonts::Get();
        const FontSpec style = RunFont(runs.front());
        const GdiFonts::Metrics m = fonts.GetMetrics(fonts.Font(style, fonts.MapFace(style.family)));
        // Example: rect height 30, run font ascent 12 and descent 4, and line ascent 16 from a
        // taller fallback face give top = 7 + 12 - 16 = 3. The baseline then lands at 3 + 16 = 19,
        // as it would with the run's font alone.
        top = rect.top + (rect.Height() - m.ascent - m.descent) / 2 + m.ascent - layout.lines.front().ascent;
    } else if (format & text::VCenter) {
        top = rect.top + (rect.Height() - layout.height) / 2;
    } else if (format & text::Bottom) {
        top = rect.bottom - layout.height;
    }
    // Unless NoClip is set, drawing is clipped to the rectangle, and the clip is popped
    // afterwards.
    const bool clip = !(format & text::NoClip);
    if (clip) canvas.PushClip(rect);
    for (const Line& line : layout.lines) {
        const bool right = (format & text::Right) != 0;
        const int lineX = blockLeft + ((format & text::Center) ? (room - line.width) / 2
                                       : right                 ? room - line.width
                                                               : 0);
        const int lineTop = top + line.top;
        const int baseline = lineTop + line.ascent;
        for (const Slice& s : line.slices) {
            const TextRun& run = runs[static_cast<std::size_t>(s.run)];
            const bool rtl = (s.level & 1) != 0;
            if (!s.ellipsis.empty())
                Render(canvas, s.ellipsis.c_str(), static_cast<int>(s.ellipsis.size()), s.font, rtl, s.width,
                       lineX + s.x, baseline, run.color);
            else
                Render(canvas, layout.text.data() + s.start, s.end - s.start, s.font, rtl, s.width, lineX + s.x,
                       baseline, run.color);
            // Each visible slice of a linked run adds one rectangle, so a link split across lines
            // or fonts reports several.
            if (info && run.link >= 0 && s.width > 0)
                info->links.push_back(LinkRect{
                    run.link, Rect{lineX + s.x, lineTop, lineX + s.x + s.width, lineTop + line.ascent + line.descent}});
        }
    }
    if (clip) canvas.PopClip();
    if (info) info->size = {layout.width, layout.height};
}

Size GdiText::Measure(const std::vector<TextRun>& runs, int maxWidth, unsigned format)
{
    Layout layout;
    // Measure builds the same layout as Draw, with maxWidth in place of the rectangle's width.
    Build(runs, maxWidth, format, false, layout);
    return {layout.width, layout.height};
}

// Only the first line is used. Each index gets the leading edge of its character: the left edge in
// a left-to-right slice, and the slice's right edge minus the preceding advance in a right-to-left
// one. The end index sits at the line's width, or at 0 in a right-to-left line. An index no slice
// covers stays 0.
std::vector<int> GdiText::CaretPositions(const Layout& layout)
{
    const std::size_t size = layout.text.size();
    std::vector<int> xs(size + 1, 0);
    if (layout.lines.empty()) return xs;
    const Line& line = layout.lines.front();
    xs[size] = line.rtl ? 0 : line.width;
    for (const Slice& s : line.slices) {
        const bool rtl = (s.level & 1) != 0;
        for (int i = s.start; i < s.end && static_cast<std::size_t>(i) < size; ++i) {
            int k = i - s.start;
            int before = k > 0 ? s.advance[static_cast<std::size_t>(k) - 1] : 0;
            xs[static_cast<std::size_t>(i)] = rtl ? s.x + s.width - before : s.x + before;
        }
    }
    return xs;
}

int GdiText::CaretX(const std::wstring& text, const FontSpec& font, std::size_t index)
{
    if (text.empty()) return 0;
    Layout layout;
    // The layout is a single line that keeps trailing blanks, so a caret after typed spaces still
    // moves. An index past the end clamps to the end position.
    Build({TextRun{text, font, 0xFF000000, false, -1}}, 0, text::SingleLine, true, layout);
    std::vector<int> xs = CaretPositions(layout);
    return xs[std::min(index, xs.size() - 1)];
}

std::size_t GdiText::HitIndex(const std::wstring& text, const FontSpec& font, int x)
{
    // x at or before 0 gives index 0. Otherwise the result is the index whose caret position is
    // nearest, the earliest on ties.
    if (text.empty() || x <= 0) return 0;
    Layout layout;
    Build({TextRun{text, font, 0xFF000000, false, -1}}, 0, text::SingleLine, true, layout);
    std::vector<int> xs = CaretPositions(layout);
    std::size_t best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i < xs.size() && i <= text.size(); ++i) {
        int d = std::abs(xs[i] - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace uikit
