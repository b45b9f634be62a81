/*
 * Composites every shape and picture in software into premultiplied 32-bit pixels, one row at a
 * time. Each drawing call walks the rows it touches and asks ClipRow for the part of the row that
 * survives the clip stack: the top entry's intersected rectangle, narrowed by every rounded clip
 * on the stack. It then blends with Over, which uses Mul to scale channels. Colours arrive as
 * straight ARGB and are premultiplied once per call. Text goes to a GdiText made on first use,
 * which rasterises glyphs and comes back through IntersectsClip and BlendCoverage, so text obeys
 * the same clip stack; PushClip and PopClip calls must pair up.
 */
#include "uikit/GdiCanvas.h"

#include <algorithm>
#include <cmath>

#include "GdiText.h"

namespace uikit {

namespace {

// All four channels of a premultiplied pixel times a/255.
inline std::uint32_t Mul(std::uint32_t p, unsigned a)
{
    // Red and blue sit 16 bits apart, so one multiply scales both. Adding 0x80 per lane and then
    // the value shifted right by 8 approximates division by 255 with rounding. Example: a channel
    // of 255 at a=128 gives 32640+128 = 32768, plus 32768>>8 = 128, and 32896>>8 = 128.
    std::uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    // Alpha and green take the same steps but stay in the upper byte of each 16-bit lane, so a
    // mask keeps them in place instead of a shift.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Premultiplied source-over, d = s + d*(255-sa)/255. An opaque source replaces the pixel outright,
// and an all-zero source leaves it alone without a multiply.
inline void Over(std::uint32_t& d, std::uint32_t s)
{
    const unsigned sa = s >> 24;
    if (sa == 255)
        d = s;
    else if (s != 0)
        d = s + Mul(d, 255 - sa);
}

// Scales the colour channels by alpha: the copy handed to Mul has its alpha forced to 255 so the
// channels are scaled, then that alpha is dropped and the original put back. Example: 0x80FF0000
// becomes 0x80800000.
inline std::uint32_t Premultiply(Color c)
{
    const unsigned a = c >> 24;
    return (c & 0xFF000000u) | (Mul(c | 0xFF000000u, a) & 0x00FFFFFFu);
}

// Linear mix of two premultiplied pixels, w of 256 towards b.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, unsigned w)
{
    // w runs from 0 (all a) to 256 (all b). It uses the same lane split as Mul, but a plain shift
    // by 8 is exact because the two weights sum to 256. Example: w=64 gives three quarters of a
    // and one quarter of b in every channel.
    std::uint32_t arb = a & 0x00FF00FFu, aag = (a >> 8) & 0x00FF00FFu;
    std::uint32_t brb = b & 0x00FF00FFu, bag = (b >> 8) & 0x00FF00FFu;
    std::uint32_t rb = ((arb * (256 - w) + brb * w) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = (aag * (256 - w) + bag * w) & 0xFF00FF00u;
    return rb | ag;
}

// Horizontal extent of a rounded rectangle at height `y` (fractional); false above or below it.
bool RoundSpanAt(const Rect& r, double rx, double ry, double y, double& left, double& right)
{
    if (y < r.top || y > r.bottom) return false;
    // Radii are capped at half the size so opposite corner arcs never cross.
    rx = std::min(rx, r.Width() / 2.0);
    ry = std::min(ry, r.Height() / 2.0);
    left = r.left;
    right = r.right;
    if (rx <= 0 || ry <= 0) return true;
    // Inside a corner band, dy is the distance from the arc's centre line and the inset follows
    // the ellipse. Example: a 20-wide rect with rx=ry=10 at y=2 gives dy=8, t=0.8, inset
    // 10*(1-0.6)=4, span [4,16].
    double dy = 0;
    if (y < r.top + ry)
        dy = r.top + ry - y;
    else if (y > r.bottom - ry)
        dy = y - (r.bottom - ry);
    if (dy > 0) {
        double t = std::min(1.0, dy / ry);
        double inset = rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - t * t)));
        left += inset;
        right -= inset;
    }
    return right > left;
}

// How much of the pixel column [x, x+1) lies in [l, r].
inline double Overlap(int x, double l, double r)
{
    // Clamped at zero when the span misses the column. Example: x=3 and [3.25, 10] give 0.75.
    return std::max(0.0, std::min(x + 1.0, r) - std::max<double>(x, l));
}

}  // namespace

// stride_ counts pixels, not bytes; every row address below is pixels_ + y*stride_.
GdiCanvas::GdiCanvas(std::uint32_t* pixels, Size size, int stride) : pixels_(pixels), size_(size), stride_(stride) {}

GdiCanvas::~GdiCanvas()
{
    // A canvas made by ForBitmap tells its bitmap the pixels changed once drawing ends; a canvas
    // over raw memory has no bitmap_ and skips this.
    if (bitmap_) bitmap_->Touch();
}

std::unique_ptr<GdiCanvas> GdiCanvas::ForBitmap(Bitmap& target)
{
    // An empty bitmap yields no canvas, so callers must check for null. The bitmap's width serves
    // as stride, so its rows are taken as packed with no padding.
    if (target.IsEmpty()) return nullptr;
    std::unique_ptr<GdiCanvas> canvas(
        new GdiCanvas(target.Pixels(), {target.Width(), target.Height()}, target.Width()));
    canvas->bitmap_ = &target;
    return canvas;
}

GdiText& GdiCanvas::Text()
{
    // The text engine is made on the first text call, so a canvas that only draws shapes never
    // creates its device context.
    if (!text_) text_.reset(new GdiText);
    return *text_;
}

void GdiCanvas::PushClip(const Rect& rect)
{
    Clip c;
    // Each entry stores its intersection with the entry below, so the top entry alone gives the
    // rectangular clip. The first entry is cut against the whole canvas, which keeps every clip
    // within the canvas.
    Rect current = clips_.empty() ? Rect{0, 0, size_.cx, size_.cy} : clips_.back().rect;
    c.rect = current.Intersect(rect);
    clips_.push_back(c);
}

void GdiCanvas::PushRoundClip(const Rect& rect, int radiusX, int radiusY)
{
    // The rounded clip's rectangle also narrows the plain clip. A zero radius on either axis
    // leaves it a plain rectangle. The shape is kept uncut in roundRect so its corners stay where
    // the caller put them.
    PushClip(rect);
    Clip& c = clips_.back();
    c.round = radiusX > 0 && radiusY > 0;
    c.roundRect = rect;
    c.rx = radiusX;
    c.ry = radiusY;
}

void GdiCanvas::PopClip()
{
    // Popping an empty stack is ignored.
    if (!clips_.empty()) clips_.pop_back();
}

bool GdiCanvas::ClipRow(int y, int& x0, int& x1) const
{
    Rect r = clips_.empty() ? Rect{0, 0, size_.cx, size_.cy} : clips_.back().rect;
    // An empty clip rectangle rejects every row.
    if (y < r.top || y >= r.bottom || r.IsEmpty()) return false;
    x0 = r.left;
    x1 = r.right;
    for (const Clip& c : clips_) {
        if (!c.round) continue;
        double l, rr;
        // Rounded clips are sampled at the row's centre and have hard edges. A pixel counts as
        // inside when its centre lies in the span, so ceil(l - 0.5) is the first such column.
        // Example: l=4.3 gives ceil(3.8)=4, since pixel 4's centre at 4.5 is inside.
        if (!RoundSpanAt(c.roundRect, c.rx, c.ry, y + 0.5, l, rr)) return false;
        x0 = std::max(x0, static_cast<int>(std::ceil(l - 0.5)));
        x1 = std::min(x1, static_cast<int>(std::ceil(rr - 0.5)));
    }
    return x0 < x1;
}

void GdiCanvas::BlendSpan(int y, int x0, int x1, std::uint32_t color, unsigned coverage)
{
    int c0, c1;
    // When the span misses the clip, x0 ends at or past x1 and the loop draws nothing. Partial
    // coverage scales the premultiplied colour before it is blended.
    if (coverage == 0 || !ClipRow(y, c0, c1)) return;
    x0 = std::max(x0, c0);
    x1 = std::min(x1, c1);
    std::uint32_t s = coverage >= 255 ? color : Mul(color, coverage);
    std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
    for (int x = x0; x < x1; ++x) Over(row[x], s);
}

void GdiCanvas::FillRect(const Rect& rect, Color color)
{
    // Rows are limited to the canvas here; columns are limited by ClipRow inside BlendSpan.
    if ((color >> 24) == 0 || rect.IsEmpty()) return;
    const std::uint32_t s = Premultiply(color);
    const int top = std::max(0, rect.top), bottom = std::min(size_.cy, rect.bottom);
    for (int y = top; y < bottom; ++y) BlendSpan(y, rect.left, rect.right, s, 255);
}

// Each pixel row is split into Sub sub-rows, and the outer and inner rounded spans are found at
// each sub-row's centre. A pixel's coverage is the sum over sub-rows of its horizontal overlap
// with the outer span, minus its overlap with the inner span, divided by Sub. Horizontal edges are
// therefore exact and vertical edges are sampled Sub times per pixel.
void GdiCanvas::FillShape(const Rect& outer, int rx, int ry, const Rect* inner, int irx, int iry, Color color)
{
    if ((color >> 24) == 0 || outer.IsEmpty()) return;
    const std::uint32_t s = Premultiply(color);
    constexpr int Sub = 4;  // sub-rows per pixel row: vertical anti-aliasing
    const int top = std::max(0, outer.top), bottom = std::min(size_.cy, outer.bottom);
    std::vector<double> cover;
    for (int y = top; y < bottom; ++y) {
        int c0, c1;
        if (!ClipRow(y, c0, c1)) continue;
        c0 = std::max(c0, outer.left);
        c1 = std::min(c1, outer.right);
        if (c0 >= c1) continue;
        double ol[Sub], orr[Sub], il[Sub], ir[Sub];
        bool on[Sub], hole[Sub];
        double solidL = outer.left, solidR = outer.right;
        bool allOn = true;
        for (int k = 0; k < Sub; ++k) {
            // With Sub = 4, the sub-row centres lie at y + 0.125, 0.375, 0.625 and 0.875.
            double ys = y + (k + 0.5) / Sub;
            on[k] = RoundSpanAt(outer, rx, ry, ys, ol[k], orr[k]);
            hole[k] = inner && !inner->IsEmpty() && RoundSpanAt(*inner, irx, iry, ys, il[k], ir[k]);
            if (!on[k]) {
                allOn = false;
                continue;
            }
            // solidL and solidR end as the narrowest span over all sub-rows; columns wholly inside
            // it are covered by every sub-row.
            solidL = std::max(solidL, ol[k]);
            solidR = std::min(solidR, orr[k]);
        }
        // Where every sub-row covers the pixel fully and nothing is cut out: one plain span.
        int fast0 = c1, fast1 = c1;
        // The fast span is used only with no inner shape and when every sub-row hits the shape;
        // otherwise fast0 = fast1 = c1 keeps every pixel on the coverage path. ceil and floor keep
        // whole pixels only. Example: solidL=4.3 and solidR=15.7 give columns 5 to 14.
        if (allOn && !inner) {
            fast0 = std::max(c0, static_cast<int>(std::ceil(solidL)));
            fast1 = std::min(c1, static_cast<int>(std::floor(solidR)));
            if (fast1 < fast0) fast0 = fast1 = c1;
        }
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        for (int x = c0; x < c1; ++x) {
            // Covers the fast span in one go. Afterwards x points at the first pixel past it,
            // which still needs its coverage computed unless the row has ended.
            if (x == fast0 && fast1 > fast0) {
                for (; x < fast1; ++x) Over(row[x], s);
                if (x >= c1) break;
            }
            double c = 0;
            for (int k = 0; k < Sub; ++k) {
                if (!on[k]) continue;
                double part = Overlap(x, ol[k], orr[k]);
                // The inner span is subtracted per sub-row and the result clamped at zero, so an
                // outline's inner edge is anti-aliased like the outer one.
                if (hole[k]) part -= Overlap(x, il[k], ir[k]);
                c += std::max(0.0, part);
            }
            // Example: overlaps of 1, 1, 0.5 and 0 give c=2.5, and 2.5/4*255 rounds to 159.
            unsigned coverage = static_cast<unsigned>(std::lround(c / Sub * 255.0));
            if (coverage) Over(row[x], coverage >= 255 ? s : Mul(s, coverage));
        }
    }
}

void GdiCanvas::FillRoundRect(const Rect& rect, int radiusX, int radiusY, Color color)
{
    FillShape(rect, radiusX, radiusY, nullptr, 0, 0, color);
}

void GdiCanvas::DrawRoundRect(const Rect& rect, int radiusX, int radiusY, int thickness, Color color)
{
    // An outline is the shape minus a copy inset by the thickness. The inner radii shrink by the
    // same amount so the band keeps an even width round the corners. An inset that is empty leaves
    // the whole shape filled.
    if (thickness <= 0) return;
    Rect inner{rect.left + thickness, rect.top + thickness, rect.right - thickness, rect.bottom - thickness};
    FillShape(rect, radiusX, radiusY, &inner, std::max(0, radiusX - thickness), std::max(0, radiusY - thickness),
              color);
}

void GdiCanvas::FillGradient(const Rect& rect, Color from, Color to, bool vertical)
{
    if (rect.IsEmpty()) return;
    // Channels are mixed straight, alpha included, and premultiplied only afterwards. t is taken
    // at pixel centres, so a 4-row gradient uses t = 0.125, 0.375, 0.625 and 0.875, never quite
    // reaching either end colour.
    auto mix = [&](double t) {
        auto ch = [&](int shift) {
            double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
            return static_cast<Color>(std::lround(a + (b - a) * t)) << shift;
        };
        return Premultiply(ch(24) | ch(16) | ch(8) | ch(0));
    };
    const int top = std::max(0, rect.top), bottom = std::min(size_.cy, rect.bottom);
    if (vertical) {
        for (int y = top; y < bottom; ++y)
            BlendSpan(y, rect.left, rect.right, mix((y + 0.5 - rect.top) / rect.Height()), 255);
        return;
    }
    const int left = std::max(0, rect.left), right = std::min(size_.cx, rect.right);
    // A horizontal gradient computes each column's colour once and reuses it on every row. Columns
    // are limited to the canvas, so colors is indexed from left.
    std::vector<std::uint32_t> colors;
    for (int x = left; x < right; ++x) colors.push_back(mix((x + 0.5 - rect.left) / rect.Width()));
    for (int y = top; y < bottom; ++y) {
        int c0, c1;
        if (!ClipRow(y, c0, c1)) continue;
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        for (int x = std::max(c0, left); x < std::min(c1, right); ++x)
            Over(row[x], colors[static_cast<std::size_t>(x - left)]);
    }
}

void GdiCanvas::DrawRect(const Rect& rect, int thickness, Color color)
{
    if (thickness <= 0 || rect.IsEmpty()) return;
    // The edge thickness is capped at just over half the smaller side, so a very thick border
    // fills the rectangle. Example: a 10x4 rect with thickness 5 gives t = 3. Top and bottom bars
    // span the full width; side bars fill the rows between them.
    const int t = std::min(thickness, std::min(rect.Width(), rect.Height()) / 2 + 1);
    FillRect({rect.left, rect.top, rect.right, rect.top + t}, color);
    FillRect({rect.left, rect.bottom - t, rect.right, rect.bottom}, color);
    FillRect({rect.left, rect.top + t, rect.left + t, rect.bottom - t}, color);
    FillRect({rect.right - t, rect.top + t, rect.right, rect.bottom - t}, color);
}

void GdiCanvas::DrawLine(Point from, Point to, int thickness, Color color)
{
    if ((color >> 24) == 0 || thickness <= 0) return;
    // A line of odd width is centred on the pixel row (column) it names, as the Cairo canvas draws it.
    const int before = (thickness - 1) / 2;
    if (from.y == to.y) {
        int x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
        // The end column is left out, but a zero-length line still covers one pixel.
        FillRect({x0, from.y - before, std::max(x1, x0 + 1), from.y - before + thickness}, color);
        return;
    }
    if (from.x == to.x) {
        int y0 = std::min(from.y, to.y), y1 = std::max(from.y, to.y);
        FillRect({from.x - before, y0, from.x - before + thickness, std::max(y1, y0 + 1)}, color);
        return;
    }
    // Any other direction: coverage from the distance to the segment.
    const std::uint32_t s = Premultiply(color);
    // Endpoints move to pixel centres. A pixel's coverage is half + 0.5 minus the distance from
    // its centre to the nearest point of the segment, clamped to 0..1, which gives a one-pixel
    // soft edge and round ends. The box searched is widened by half the thickness plus one pixel.
    const double ax = from.x + 0.5, ay = from.y + 0.5, bx = to.x + 0.5, by = to.y + 0.5;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double half = thickness / 2.0;
    const int top = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - half - 1)));
    const int bottom = std::min(size_.cy, static_cast<int>(std::ceil(std::max(ay, by) + half + 1)));
    const int left = static_cast<int>(std::floor(std::min(ax, bx) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(ax, bx) + half + 1));
    for (int y = top; y < bottom; ++y) {
        int c0, c1;
        if (!ClipRow(y, c0, c1)) continue;
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        for (int x = std::max(c0, left); x < std::min(c1, right); ++x) {
            double px = x + 0.5 - ax, py = y + 0.5 - ay;
            double t = std::max(0.0, std::min(1.0, (px * dx + py * dy) / len2));
            double ex = px - t * dx, ey = py - t * dy;
            double c = std::max(0.0, std::min(1.0, half + 0.5 - std::sqrt(ex * ex + ey * ey)));
            unsigned coverage = static_cast<unsigned>(std::lround(c * 255));
            if (coverage) Over(row[x], Mul(s, coverage));
        }
    }
}

void GdiCanvas::DrawBitmap(const Bitmap& bitmap, const Rect& dest, const Rect& source, const Rect& corners,
                           std::uint8_t fade, bool hole)
{
    if (bitmap.IsEmpty() || dest.IsEmpty() || fade == 0) return;
    const Rect src = source.Intersect({0, 0, bitmap.Width(), bitmap.Height()});
    if (src.IsEmpty()) return;
    const std::uint32_t* pixels = bitmap.Pixels();
    const int bw = bitmap.Width();
    // A bitmap without alpha has 255 forced into the alpha byte of every sample, so whatever that
    // byte holds is ignored.
    const std::uint32_t forceAlpha = bitmap.HasAlpha() ? 0u : 0xFF000000u;
    std::vector<int> col0, col1;
    std::vector<unsigned> colW;
    // Each source and destination pair that ForEachSlice yields is scaled separately. The column
    // tables are rebuilt per pair and reused for every row of it.
    ForEachSlice(src, dest, corners, hole, [&](const Rect& from, const Rect& to) {
        const int sw = from.Width(), sh = from.Height(), dw = to.Width(), dh = to.Height();
        const bool same = sw == dw && sh == dh;
        // Source columns (and weights) of each destination column: bilinear, edges clamped.
        col0.assign(static_cast<std::size_t>(dw), 0);
        col1.assign(static_cast<std::size_t>(dw), 0);
        colW.assign(static_cast<std::size_t>(dw), 0);
        for (int i = 0; i < dw; ++i) {
            // Destination pixel centres are mapped into source space and clamped to the source
            // edges. Example: sw=4, dw=8, i=3 gives f = 3.5*0.5 - 0.5 = 1.25, so columns 1 and 2
            // with weight 64 towards 2. Equal sizes copy pixels one to one.
            double f = same ? i : (i + 0.5) * sw / dw - 0.5;
            f = std::max(0.0, std::min<double>(sw - 1, f));
            int i0 = static_cast<int>(f);
            col0[static_cast<std::size_t>(i)] = from.left + i0;
            col1[static_cast<std::size_t>(i)] = from.left + std::min(i0 + 1, sw - 1);
            colW[static_cast<std::size_t>(i)] = static_cast<unsigned>((f - i0) * 256);
        }
        const int y0 = std::max(0, to.top), y1 = std::min(size_.cy, to.bottom);
        for (int y = y0; y < y1; ++y) {
            int c0, c1;
            if (!ClipRow(y, c0, c1)) continue;
            c0 = std::max(c0, to.left);
            c1 = std::min(c1, to.right);
            if (c0 >= c1) continue;
            // Rows use the same mapping; colW and wy are out of 256, as Lerp takes them.
            double fy = same ? (y - to.top) : (y - to.top + 0.5) * sh / dh - 0.5;
            fy = std::max(0.0, std::min<double>(sh - 1, fy));
            int j0 = static_cast<int>(fy);
            const std::uint32_t* rowA = pixels + static_cast<std::ptrdiff_t>(from.top + j0) * bw;
            const std::uint32_t* rowB = pixels + static_cast<std::ptrdiff_t>(from.top + std::min(j0 + 1, sh - 1)) * bw;
            const unsigned wy = static_cast<unsigned>((fy - j0) * 256);
            std::uint32_t* out = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
            for (int x = c0; x < c1; ++x) {
                const std::size_t i = static_cast<std::size_t>(x - to.left);
                std::uint32_t p;
                if (same) {
                    p = rowA[col0[i]] | forceAlpha;
                } else {
                    std::uint32_t top = Lerp(rowA[col0[i]] | forceAlpha, rowA[col1[i]] | forceAlpha, colW[i]);
                    std::uint32_t bottom = Lerp(rowB[col0[i]] | forceAlpha, rowB[col1[i]] | forceAlpha, colW[i]);
                    p = Lerp(top, bottom, wy);
                }
                // fade scales the whole premultiplied pixel, alpha included, so 128 draws the
                // picture at half opacity.
                if (fade != 255) p = Mul(p, fade);
                Over(out[x], p);
            }
        }
    });
}

void GdiCanvas::BlendCoverage(int x, int y, int width, int height, const std::uint8_t* coverage, int pitch, Color color)
{
    // coverage is row-major with pitch bytes per row. Rows outside the canvas are skipped, and
    // clip columns become coverage indices by subtracting x. A value of 255 blends the full colour
    // and 0 blends nothing.
    if ((color >> 24) == 0) return;
    const std::uint32_t s = Premultiply(color);
    for (int j = 0; j < height; ++j) {
        const int py = y + j;
        if (py < 0 || py >= size_.cy) continue;
        int c0, c1;
        if (!ClipRow(py, c0, c1)) continue;
        const std::uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(j) * pitch;
        std::uint32_t* out = pixels_ + static_cast<std::ptrdiff_t>(py) * stride_;
        for (int i = std::max(0, c0 - x); i < std::min(width, c1 - x); ++i) {
            const unsigned c = cov[i];
            if (c) Over(out[x + i], c == 255 ? s : Mul(s, c));
        }
    }
}

bool GdiCanvas::IntersectsClip(const Rect& rect) const
{
    // Only the top clip's rectangle is tested; rounded corners are not, so a true result can still
    // draw nothing.
    const Rect clip = clips_.empty() ? Rect{0, 0, size_.cx, size_.cy} : clips_.back().rect;
    return !clip.Intersect(rect).IsEmpty();
}

void GdiCanvas::DrawTextRuns(const Rect& rect, const std::vector<TextRun>& runs, unsigned format, TextLayoutInfo* info)
{
    // Text calls are forwarded to the GdiText made on demand. Draw receives this canvas so it can
    // blend its glyphs back through BlendCoverage.
    Text().Draw(*this, rect, runs, format, info);
}

Size GdiCanvas::MeasureTextRuns(const std::vector<TextRun>& runs, int maxWidth, unsigned format)
{
    return Text().Measure(runs, maxWidth, format);
}

int GdiCanvas::TextCaretX(const std::wstring& text, const FontSpec& font, std::size_t index)
{
    return Text().CaretX(text, font, index);
}

std::size_t GdiCanvas::TextHitIndex(const std::wstring& text, const FontSpec& font, int x)
{
    return Text().HitIndex(text, font, x);
}

}  // namespace uikit
