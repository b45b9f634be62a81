/*
 * Shows a Combo's items as a scrollable drop-down list. The constructor takes a snapshot of the
 * owner's visible, enabled items as rows, each with a fixed top offset and height. The owner's
 * item list is not read again to rebuild the rows. PlaceFor sizes the list and positions it
 * against the combo. Events map the mouse to rows for hover, selection and wheel scrolling.
 * Painting draws the rows shifted by scroll_, then a thumb when the rows overflow, then a
 * one-pixel border; that border is why sizes here add or subtract 2.
 */
#include "ComboDropList.h"

#include <algorithm>

#include "uikit/Combo.h"
#include "uikit/ListLabelElement.h"
#include "uikit/PaintManager.h"

namespace uikit {

ComboDropList::ComboDropList(Combo& owner) : owner_(owner)
{
    int top = 0;
    for (int i = 0; i < owner_.GetCount(); ++i) {
        ListLabelElement* item = owner_.GetItem(i);
        if (!item || !item->IsVisible() || !item->IsEnabled()) continue;
        // Items without a fixed height take 24 pixels. For example, rows of 24 and 30 get tops 0
        // and 24, so ContentHeight is 54.
        int h = item->GetFixedHeight() > 0 ? item->GetFixedHeight() : 24;
        rows_.push_back(Row{i, top, h});
        top += h;
    }
    // Hover starts on the current selection, so that row is highlighted before the mouse moves.
    hotItem_ = owner_.GetCurSel();
}

int ComboDropList::ContentHeight() const
{
    return rows_.empty() ? 0 : rows_.back().top + rows_.back().height;
}

void ComboDropList::PlaceFor(const Rect& comboRect, Size client)
{
    Size box = owner_.GetDropBoxSize();
    int width = box.cx > 0 ? box.cx : comboRect.Width();
    // The 2 adds the top and bottom border. Content of 54 gives 56, capped at the drop box height,
    // or at 300 when none is set.
    int height = std::min(ContentHeight() + 2, box.cy > 0 ? box.cy : 300);
    height = std::max(height, 2);
    int below = client.cy - comboRect.bottom;
    int above = comboRect.top;
    Rect r{comboRect.left, comboRect.bottom, comboRect.left + width, comboRect.bottom + height};
    // The list flips above the combo only when it overflows below and there is more room above.
    // With client height 600, combo top 520 and bottom 550, below is 50 and above is 520, so a
    // 56-pixel list spans 464 to 520.
    if (height > below && above > below) {
        height = std::min(height, above);
        r = {comboRect.left, comboRect.top - height, comboRect.left + width, comboRect.top};
    } else if (height > below) {
        // When the list overflows below and there is no more room above, it stays below and
        // shrinks to the space left, keeping at least 2 pixels.
        r.bottom = r.top + std::max(2, below);
    }
    // The list is shifted left by its overhang, but never past x 0. With left 700, right 900 and
    // client width 800, the offset is max(-700, -100) = -100.
    if (r.right > client.cx) r = r.Offset(std::max(-r.left, client.cx - r.right), 0);
    SetPos(r, false);
    EnsureVisible(owner_.GetCurSel());
}

void ComboDropList::EnsureVisible(int itemIndex)
{
    // This is the visible row height inside the border.
    int view = pos_.Height() - 2;
    for (const Row& row : rows_) {
        if (row.item != itemIndex) continue;
        if (row.top < scroll_)
            scroll_ = row.top;
        else if (row.top + row.height > scroll_ + view)
            scroll_ = row.top + row.height - view;
    }
    // The offset is clamped to 0 through content minus view. An unknown index only re-clamps it.
    scroll_ = std::max(0, std::min(scroll_, std::max(0, ContentHeight() - view)));
}

void ComboDropList::ScrollBy(int dy)
{
    int view = pos_.Height() - 2;
    scroll_ = std::max(0, std::min(scroll_ + dy, std::max(0, ContentHeight() - view)));
    Invalidate();
}

int ComboDropList::ItemAt(Point point) const
{
    if (!pos_.Contains(point)) return -1;
    // The point is converted to content coordinates. With top 100, scroll 30 and y 111, this gives
    // 40, which falls in the row at 24 to 54.
    int y = point.y - (pos_.top + 1) + scroll_;
    for (const Row& row : rows_)
        if (y >= row.top && y < row.top + row.height) return row.item;
    return -1;
}

void ComboDropList::DoEvent(ControlEvent& event)
{
    switch (event.type) {
    case EventType::MouseMove: {
        int item = ItemAt(event.mouse);
        // Leaving all rows keeps the last hot item rather than clearing it.
        if (item != hotItem_ && item >= 0) {
            hotItem_ = item;
            Invalidate();
        }
        return;
    }
    case EventType::ButtonUp: {
        int item = ItemAt(event.mouse);
        if (item < 0) return;
        Combo& owner = owner_;
        owner.CloseDropDown();  // the list goes away; `this` stays alive until the event is over
        owner.SelectItem(item, true, true);
        return;
    }
    case EventType::ScrollWheel: {
        // A positive wheel delta scrolls up by 72 pixels, which is three default-height rows,
        // whatever the delta's size.
        int delta = static_cast<int>(static_cast<std::intptr_t>(event.wParam));
        ScrollBy(delta > 0 ? -3 * 24 : 3 * 24);
        return;
    }
    default: break;
    }
    Control::DoEvent(event);
}

void ComboDropList::DoPaint(Canvas& canvas, const Rect& paintRect)
{
    if (pos_.Intersect(paintRect).IsEmpty()) return;
    const Combo::ItemStyle& style = owner_.GetItemStyle();
    canvas.FillRect(pos_, owner_.GetDropBoxBkColor());
    Rect inner{pos_.left + 1, pos_.top + 1, pos_.right - 1, pos_.bottom - 1};
    // The scroll bar strip of BarWidth pixels is taken from the rows only when the content
    // overflows.
    bool scrolls = ContentHeight() > inner.Height();
    Rect rows = inner;
    if (scrolls) rows.right -= BarWidth;
    canvas.PushClip(rows);
    for (const Row& row : rows_) {
        Rect r{rows.left, rows.top + row.top - scroll_, rows.right, rows.top + row.top - scroll_ + row.height};
        // Rows entirely above or below the inner area are skipped.
        if (r.bottom < rows.top || r.top > rows.bottom) continue;
        ListLabelElement* item = owner_.GetItem(row.item);
        if (!item) continue;
        Color text = style.textColor;
        // Selection takes precedence over hover when both fall on the same row.
        if (row.item == owner_.GetCurSel()) {
            canvas.FillRect(r, style.selectedBkColor);
            text = style.selectedTextColor;
        } else if (row.item == hotItem_) {
            canvas.FillRect(r, style.hotBkColor);
            text = style.hotTextColor;
        }
        std::vector<TextRun> runs;
        // Without a manager the run list stays empty, so only the row background is drawn.
        if (manager_) {
            // The item's own markup, drawn in the list's item font and colour.
            std::vector<TextRun> itemRuns = item->BuildRuns(text);
            for (auto& ir : itemRuns)
                if (item->GetFont() < 0) ir.font = manager_->GetFont(style.font);
            runs = std::move(itemRuns);
        }
        canvas.DrawTextRuns(r.Deflate(style.textPadding), runs,
                            text::SingleLine | text::VCenter | style.align | text::EndEllipsis);
    }
    canvas.PopClip();
    if (scrolls) {
        Rect bar{rows.right, inner.top, inner.right, inner.bottom};
        canvas.FillRect(bar, 0xFFF0F0F0);
        int content = ContentHeight();
        // The thumb height is proportional to inner² / content, with a minimum of 16. With inner
        // 100, content 400 and scroll 150, the thumb is 25 high, travel is 75, maxScroll is 300,
        // and the top sits at offset 37.
        int thumbH = std::max(16, static_cast<int>(static_cast<long long>(inner.Height()) * inner.Height() / content));
        int travel = inner.Height() - thumbH;
        // The floor of 1 keeps the division defined when the content barely overflows.
        int maxScroll = std::max(1, content - inner.Height());
        int top = inner.top + static_cast<int>(static_cast<long long>(travel) * scroll_ / maxScroll);
        canvas.FillRoundRect({bar.left + 1, top, bar.right - 1, top + thumbH}, 3, 3, 0xFFB0B0B0);
    }
    // The border is drawn last, over the rows and the bar.
    canvas.DrawRect(pos_, 1, owner_.GetDropBoxBorderColor());
}

}  // namespace uikit
