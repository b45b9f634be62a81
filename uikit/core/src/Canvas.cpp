/*
 * DrawString wraps a single text run for DrawTextRuns. ForEachSlice does nine-slice scaling: it
 * cuts the source and destination into 3x3 grids using the corner sizes and calls draw for each
 * pair of cells that are both non-empty, skipping the centre when hole is set.
 */
#include "uikit/Canvas.h"

#include <algorithm>

namespace uikit {

void Canvas::DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, Color color, unsigned format)
{
    TextRun run;
    run.text = text;
    run.font = font;
    run.color = color;
    DrawTextRuns(rect, {run}, format, nullptr);
}

void Canvas::ForEachSlice(const Rect& source, const Rect& dest, const Rect& corners, bool hole,
                          const std::function<void(const Rect& from, const Rect& to)>& draw)
{
    // Corners can take at most what the source and the destination have.
    const int cl = std::max(0, std::min(corners.left, source.Width()));
    // The right corner gets only what the left leaves, so they never overlap: a source 10 wide
    // with corners of 8 and 8 gives cl=8 and cr=2.
    const int cr = std::max(0, std::min(corners.right, source.Width() - cl));
    const int ct = std::max(0, std::min(corners.top, source.Height()));
    const int cb = std::max(0, std::min(corners.bottom, source.Height() - ct));
    // The destination corners shrink the same way: a destination 6 wide with cl=8 and cr=2 gives
    // dl=6 and dr=0, so the middle and right columns are empty.
    const int dl = std::min(cl, dest.Width()), dr = std::min(cr, dest.Width() - dl);
    const int dt = std::min(ct, dest.Height()), db = std::min(cb, dest.Height() - dt);
    const int sx[4] = {source.left, source.left + cl, source.right - cr, source.right};
    const int sy[4] = {source.top, source.top + ct, source.bottom - cb, source.bottom};
    const int dx[4] = {dest.left, dest.left + dl, dest.right - dr, dest.right};
    const int dy[4] = {dest.top, dest.top + dt, dest.bottom - db, dest.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (hole && row == 1 && col == 1) continue;
            const Rect from{sx[col], sy[row], sx[col + 1], sy[row + 1]};
            const Rect to{dx[col], dy[row], dx[col + 1], dy[row + 1]};
            // Cells that are empty on either side are skipped, so draw never receives a zero or
            // negative size.
            if (from.Width() <= 0 || from.Height() <= 0 || to.Width() <= 0 || to.Height() <= 0) continue;
            draw(from, to);
        }
    }
}

}  // namespace uikit
