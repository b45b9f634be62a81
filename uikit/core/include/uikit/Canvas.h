// Drawing surface interface: implemented by the Cairo+Pango canvas (Linux, headless) and the GDI
// canvas (Windows). The kit's core draws only through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uikit/Bitmap.h"
#include "uikit/Types.h"

namespace uikit {

struct FontSpec {
    std::wstring family;  // as the layout names it ("Tahoma", "Microsoft YaHei"); canvases map it to
                          // an installed family with fallback for scripts it lacks
    int size = 12;        // pixel height of the em (the layout's "size"; LOGFONT lfHeight = -size)
    bool bold = false;
    bool underline = false;
    bool italic = false;

    friend bool operator==(const FontSpec& a, const FontSpec& b)
    {
        return a.family == b.family && a.size == b.size && a.bold == b.bold && a.underline == b.underline &&
               a.italic == b.italic;
    }
    friend bool operator!=(const FontSpec& a, const FontSpec& b) { return !(a == b); }
};

// One piece of text in one style. A '\n' in `text` breaks the line.
struct TextRun {
    std::wstring text;
    FontSpec font;
    Color color = 0xFF000000;
    bool underline = false;  // in addition to font.underline
    int link = -1;           // index of the link this run belongs to, -1 for none
};

struct LinkRect {
    int link = -1;
    Rect rect;  // in the canvas's coordinates, the area of one line's part of the link
};

struct TextLayoutInfo {
    Size size;                    // extent of the laid-out text
    std::vector<LinkRect> links;  // where each link's text landed (several rects when it wraps)
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual Size GetSize() const = 0;

    // Clipping: Push intersects with the current clip; Pop restores the previous one.
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PushRoundClip(const Rect& rect, int radiusX, int radiusY) = 0;
    virtual void PopClip() = 0;

    // Colours with an alpha below 0xFF blend; colours with alpha 0 draw nothing. Round corners are
    // given as radii (half of GDI's RoundRect ellipse size).
    virtual void FillRect(const Rect& rect, Color color) = 0;
    virtual void FillRoundRect(const Rect& rect, int radiusX, int radiusY, Color color) = 0;
    // From `from` at the top (or left) to `to` at the bottom (or right).
    virtual void FillGradient(const Rect& rect, Color from, Color to, bool vertical) = 0;
    // Outline inside `rect`, `thickness` pixels wide.
    virtual void DrawRect(const Rect& rect, int thickness, Color color) = 0;
    virtual void DrawRoundRect(const Rect& rect, int radiusX, int radiusY, int thickness, Color color) = 0;
    virtual void DrawLine(Point from, Point to, int thickness, Color color) = 0;

    // Draws `source` (a part of the bitmap) into `dest`, scaling. `corners` (left, top, right,
    // bottom widths) are kept unscaled: nine-slice scaling. `fade` 255 is opaque. With `hole` the
    // middle slice is left out. A bitmap without alpha is drawn opaque.
    virtual void DrawBitmap(const Bitmap& bitmap, const Rect& dest, const Rect& source, const Rect& corners,
                            std::uint8_t fade = 255, bool hole = false) = 0;

    // Lays out and draws the runs inside `rect` (clipped to it unless text::NoClip), with the
    // text::* flags: alignment, SingleLine or WordBreak, EndEllipsis. Runs of right-to-left scripts
    // are shaped and ordered by the canvas. `info` (optional) receives the extent and link areas.
    virtual void DrawTextRuns(const Rect& rect, const std::vector<TextRun>& runs, unsigned format,
                              TextLayoutInfo* info = nullptr) = 0;
    // Extent of the runs laid out with a maximum width (<= 0: unbounded) and the same flags.
    virtual Size MeasureTextRuns(const std::vector<TextRun>& runs, int maxWidth, unsigned format) = 0;

    // Single-line helpers of the edit control: x offset (from the text's start) of the caret before
    // character `index` (index == size: after the last), and the index of the caret position nearest
    // to x.
    virtual int TextCaretX(const std::wstring& text, const FontSpec& font, std::size_t index) = 0;
    virtual std::size_t TextHitIndex(const std::wstring& text, const FontSpec& font, int x) = 0;

    // Convenience over DrawTextRuns with one run.
    void DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, Color color, unsigned format);

protected:
    // The slicing of DrawBitmap, the same on every canvas: calls `draw` with each non-empty slice of
    // `source` (already within the bitmap) and its place in `dest`, row by row.
    static void ForEachSlice(const Rect& source, const Rect& dest, const Rect& corners, bool hole,
                             const std::function<void(const Rect& from, const Rect& to)>& draw);
};

}  // namespace uikit
