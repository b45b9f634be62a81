// The Canvas of the Windows build. Shapes and pictures are composited in software straight into
// premultiplied 32-bit pixels (the memory of a top-down DIB section or of a Bitmap), so alpha is
// exact everywhere; text is rasterised by GDI (ExtTextOutW, which shapes complex scripts through
// the system's Uniscribe) and laid out here: runs, line breaks, bidi order, font fallback.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/Canvas.h"

namespace uikit {

class GdiText;

class GdiCanvas : public Canvas {
public:
    // Draws into `pixels` (premultiplied ARGB, rows top to bottom, `stride` pixels apart) of `size`.
    // The memory must outlive the canvas.
    GdiCanvas(std::uint32_t* pixels, Size size, int stride);
    ~GdiCanvas() override;
    // A canvas over the bitmap's own pixels; Touch() is called when the canvas goes.
    static std::unique_ptr<GdiCanvas> ForBitmap(Bitmap& target);

    Size GetSize() const override { return size_; }
    void PushClip(const Rect& rect) override;
    void PushRoundClip(const Rect& rect, int radiusX, int radiusY) override;
    void PopClip() override;
    void FillRect(const Rect& rect, Color color) override;
    void FillRoundRect(const Rect& rect, int radiusX, int radiusY, Color color) override;
    void FillGradient(const Rect& rect, Color from, Color to, bool vertical) override;
    void DrawRect(const Rect& rect, int thickness, Color color) override;
    void DrawRoundRect(const Rect& rect, int radiusX, int radiusY, int thickness, Color color) override;
    void DrawLine(Point from, Point to, int thickness, Color color) override;
    void DrawBitmap(const Bitmap& bitmap, const Rect& dest, const Rect& source, const Rect& corners,
                    std::uint8_t fade = 255, bool hole = false) override;
    void DrawTextRuns(const Rect& rect, const std::vector<TextRun>& runs, unsigned format,
                      TextLayoutInfo* info = nullptr) override;
    Size MeasureTextRuns(const std::vector<TextRun>& runs, int maxWidth, unsigned format) override;
    int TextCaretX(const std::wstring& text, const FontSpec& font, std::size_t index) override;
    std::size_t TextHitIndex(const std::wstring& text, const FontSpec& font, int x) override;

    // Blends `coverage` (one byte per pixel, `width` x `height`, rows `pitch` bytes apart) in
    // `color` at (x, y), inside the clip: how rasterised text lands on the canvas.
    void BlendCoverage(int x, int y, int width, int height, const std::uint8_t* coverage, int pitch, Color color);
    // Whether any of `rect` lies inside the current clip.
    bool IntersectsClip(const Rect& rect) const;

private:
    struct Clip {
        Rect rect;           // intersection of every clip rectangle so far
        bool round = false;  // this entry also cuts a rounded rectangle
        Rect roundRect;
        int rx = 0, ry = 0;
    };
    // The part of row `y` inside the clip; false when none.
    bool ClipRow(int y, int& x0, int& x1) const;
    // Blends premultiplied `color` at `coverage` (0-255) over the pixels [x0, x1) of row y.
    void BlendSpan(int y, int x0, int x1, std::uint32_t color, unsigned coverage);
    // Anti-aliased rounded-rectangle coverage, minus an inner one when `hole` is set.
    void FillShape(const Rect& outer, int rx, int ry, const Rect* inner, int irx, int iry, Color color);
    GdiText& Text();

    std::uint32_t* pixels_;
    Size size_;
    int stride_;
    Bitmap* bitmap_ = nullptr;
    std::vector<Clip> clips_;
    std::unique_ptr<GdiText> text_;
};

}  // namespace uikit
