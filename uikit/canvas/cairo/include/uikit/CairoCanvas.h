// The Canvas over Cairo with Pango text: real shaping and bidi for every script (Arabic, Hindi,
// Thai, CJK), fonts from fontconfig. Layout font names are mapped to installed families with a
// fallback list (see MapFontFamily); Pango then falls back per character for scripts the first
// family lacks. Linux only (headless and GTK hosts).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "uikit/Canvas.h"

namespace uikit {

class CairoCanvas : public Canvas {
public:
    // Draws through `cr` (a reference is taken) over an area of `size` pixels.
    CairoCanvas(cairo_t* cr, Size size);
    ~CairoCanvas() override;
    // A canvas drawing into the bitmap's pixels (Bitmap's layout is Cairo's ARGB32).
    static std::unique_ptr<CairoCanvas> ForBitmap(Bitmap& target);

    cairo_t* GetContext() const { return cr_; }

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

    // The Pango family list for a layout font name, e.g. "Tahoma" →
    // "Tahoma,DejaVu Sans,Noto Sans,sans-serif"; unknown names keep their name first.
    static std::string MapFontFamily(const std::wstring& family);

private:
    cairo_t* cr_;
    Size size_;
    int clipDepth_ = 0;
    Bitmap* bitmap_ = nullptr;  // touched when the canvas goes away (ForBitmap)
};

}  // namespace uikit
