/*
 * Combo is a container whose ListLabelElement children are shown only in a popup drop list, while
 * the box itself paints the selected item's text. curSel_ holds the selected index, with -1
 * meaning none. ShowDropDown gives a ComboDropList to the manager as a popup and keeps a
 * non-owning pointer to it. The popup's close callback clears that pointer. Arrow keys move
 * between visible, enabled items, and SelectItem sends ItemSelect with the new and previous
 * indexes.
 */
#include "uikit/Combo.h"

#include <algorithm>

#include "ComboDropList.h"
#include "uikit/ListLabelElement.h"
#include "uikit/NativeWindow.h"
#include "uikit/PaintManager.h"

namespace uikit {

Combo::Combo() = default;

Combo::~Combo()
{
    // The popup's close callback captures this, so the popup is closed before the object goes
    // away.
    if (dropList_ && manager_) manager_->ClosePopup();
}

std::wstring Combo::GetClass() const
{
    return L"Combo";
}

ListLabelElement* Combo::GetItem(int index) const
{
    // Children that are not ListLabelElement come back null and are treated as no item.
    return dynamic_cast<ListLabelElement*>(GetItemAt(index));
}

std::wstring Combo::GetText() const
{
    ListLabelElement* item = GetItem(curSel_);
    return item ? item->GetText() : std::wstring();
}

bool Combo::SelectItem(int index, bool takeFocus, bool notify)
{
    // Focus is taken even when the index is then rejected.
    if (takeFocus) SetFocus();
    // -1 is accepted and clears the selection; any other out-of-range index returns false.
    if (index < -1 || index >= GetCount()) return false;
    // Reselecting the current item succeeds without a notification.
    if (index == curSel_) return true;
    int previous = curSel_;
    curSel_ = index;
    Invalidate();
    if (dropList_) dropList_->Invalidate();
    if (notify && manager_)
        manager_->SendNotify(this, notify::ItemSelect, static_cast<WParam>(curSel_), static_cast<LParam>(previous));
    return true;
}

bool Combo::IsDropDownOpen() const
{
    return dropList_ != nullptr;
}

void Combo::ShowDropDown()
{
    // Only one drop list can be open at a time, and only for an enabled, visible combo with a
    // manager.
    if (dropList_ || !manager_ || !IsEnabled() || !IsVisible()) return;
    auto list = std::make_unique<ComboDropList>(*this);
    list->SetManager(manager_, this, false);
    list->PlaceFor(pos_, manager_->GetClientSize());
    // The manager owns the list; this raw pointer stays valid until the close callback clears it.
    dropList_ = list.get();
    manager_->OpenPopup(std::move(list), [this] {
        // IsDropDownOpen reports open until this runs.
        dropList_ = nullptr;
        buttonState_ &= ~state::Pushed;
        Invalidate();
    });
    manager_->SendNotify(this, notify::DropDown);
}

void Combo::CloseDropDown()
{
    if (dropList_ && manager_) manager_->ClosePopup();
}

int Combo::NextVisible(int from, int step) const
{
    // The scan starts one step away from "from": from=-1 with step 1 begins at 0, and with step -1
    // it starts at -2 and finds nothing.
    for (int i = from + step; i >= 0 && i < GetCount(); i += step) {
        ListLabelElement* item = GetItem(i);
        if (item && item->IsVisible() && item->IsEnabled()) return i;
    }
    return -1;
}

void Combo::DoInit()
{
    // The item the layout marks selected is the initial choice; nothing is announced.
    for (int i = 0; i < GetCount(); ++i) {
        ListLabelElement* item = GetItem(i);
        // The first item marked in the layout wins.
        if (item && item->IsSelectedInLayout()) {
            curSel_ = i;
            break;
        }
    }
}

void Combo::DoEvent(ControlEvent& event)
{
    switch (event.type) {
    case EventType::ButtonDown:
    case EventType::DblClick:
        if (!IsEnabled()) return;
        // A second press closes the list, so presses toggle it.
        if (dropList_) {
            CloseDropDown();
        } else {
            buttonState_ |= state::Pushed;
            ShowDropDown();
        }
        return;
    // Release does nothing here; the popup's close callback clears Pushed.
    case EventType::ButtonUp: return;
    case EventType::MouseEnter:
    case EventType::MouseLeave: TrackHot(event.type, buttonState_); return;
    case EventType::KeyDown:
        if (!IsEnabled()) return;
        if (event.wParam == key::Up || event.wParam == key::Down) {
            // With no selection, Up finds nothing and Down picks the first usable item.
            int next = NextVisible(curSel_, event.wParam == key::Up ? -1 : 1);
            if (next >= 0) {
                SelectItem(next, false, true);
                // Keeps the new choice scrolled into view while the list is open.
                if (dropList_) dropList_->EnsureVisible(next);
            }
            return;
        }
        if (event.wParam == key::Return || event.wParam == key::Escape) {
            CloseDropDown();
            return;
        }
        if (event.wParam == key::F4 || event.wParam == key::Space) {
            dropList_ ? CloseDropDown() : ShowDropDown();
            return;
        }
        break;
    // Losing focus always closes the list.
    case EventType::KillFocus: CloseDropDown(); return;
    case EventType::SetCursor:
        if (manager_ && manager_->GetNativeWindow()) manager_->GetNativeWindow()->SetCursor(CursorKind::Arrow);
        return;
    default: break;
    }
    Control::DoEvent(event);
}

int Combo::LayoutChildren(const Rect&)
{
    // Items live in the drop-down list, not in the box.
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetPos(Rect{}, false);
    return 0;
}

Control* Combo::FindControlAt(Point point)
{
    // Hits inside the box always land on the combo itself, never on an item.
    if (!IsVisible() || !mouseEnabled_ || !pos_.Contains(point)) return nullptr;
    return this;
}

void Combo::SetEnabled(bool enabled)
{
    // The list is closed before the combo is disabled.
    if (!enabled) CloseDropDown();
    ContainerControl::SetEnabled(enabled);
}

void Combo::DoPaint(Canvas& canvas, const Rect& paintRect)
{
    // Nothing is painted when the box lies outside the dirty area.
    if (pos_.Intersect(paintRect).IsEmpty()) return;
    Control::DoPaint(canvas, paintRect);
}

void Combo::PaintStatusImage(Canvas& canvas)
{
    const std::wstring* image = &normalImage_;
    // Image priority is disabled, pushed, hot, then normal, and each is used only when it is set.
    if (!IsEnabled() && !disabledImage_.empty())
        image = &disabledImage_;
    else if ((buttonState_ & state::Pushed) && !pushedImage_.empty())
        image = &pushedImage_;
    else if ((buttonState_ & state::Hot) && !hotImage_.empty())
        image = &hotImage_;
    // When an image is set but fails to draw, nothing is painted here.
    if (!image->empty() && DrawImage(canvas, *image)) return;
    if (normalImage_.empty()) {
        // No skin: a plain box with an arrow.
        canvas.FillRect(pos_, 0xFFFFFFFF);
        canvas.DrawRect(pos_, 1, 0xFFA0A0A0);
        // The arrow is a chevron 8 px wide and 4 px tall, centred 12 px in from the right edge.
        int cx = pos_.right - 12, cy = pos_.top + pos_.Height() / 2;
        canvas.DrawLine({cx - 4, cy - 2}, {cx, cy + 2}, 1, 0xFF404040);
        canvas.DrawLine({cx, cy + 2}, {cx + 4, cy - 2}, 1, 0xFF404040);
    }
}

void Combo::PaintText(Canvas& canvas)
{
    ListLabelElement* item = GetItem(curSel_);
    if (!item) return;
    // Disabled text uses the manager's colour, or a fixed grey without a manager; enabled text
    // uses textColor_ when it is non-zero, else the item style's colour.
    Color color = !IsEnabled() ? (manager_ ? manager_->GetDefaultDisabledColor() : 0xFFA7A6AA)
                               : (textColor_ != 0 ? textColor_ : itemStyle_.textColor);
    std::vector<TextRun> runs = item->BuildRuns(color);
    if (manager_)
        for (auto& run : runs)
            if (item->GetFont() < 0) run.font = manager_->GetFont(font_ >= 0 ? font_ : itemStyle_.font);
    // Text sits inside textPadding_ on one line and is cut with an ellipsis.
    canvas.DrawTextRuns(pos_.Deflate(textPadding_), runs,
                        text::SingleLine | text::VCenter | itemStyle_.align | text::EndEllipsis);
}

bool Combo::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    Rect r;
    Size s;
    int n = 0;
    Color c = 0;
    if (name == L"normalimage")
        normalImage_ = value;
    else if (name == L"hotimage")
        hotImage_ = value;
    else if (name == L"pushedimage")
        pushedImage_ = value;
    else if (name == L"disabledimage")
        disabledImage_ = value;
    else if (name == L"focusedimage") {
        // The box looks the same focused.
    } else if (name == L"textpadding") {
        if (!ParseRect(value, r)) return false;
        textPadding_ = r;
    } else if (name == L"itemtextpadding") {
        if (!ParseRect(value, r)) return false;
        itemStyle_.textPadding = r;
    } else if (name == L"dropboxsize") {
        if (!ParseSize(value, s)) return false;
        // Negative sizes are clamped to zero.
        dropBoxSize_ = {std::max(0, s.cx), std::max(0, s.cy)};
    } else if (name == L"font" || name == L"itemfont") {
        if (!ParseInt(value, n)) return false;
        (name == L"font" ? font_ : itemStyle_.font) = n;
    } else if (name == L"itemalign") {
        // Matches substrings, and center is checked before right; any other value means left.
        itemStyle_.align = value.find(L"center") != std::wstring::npos  ? text::Center
                           : value.find(L"right") != std::wstring::npos ? text::Right
                                                                        : text::Left;
    } else if (name == L"textcolor" || name == L"itemtextcolor" || name == L"itemselectedtextcolor" ||
               name == L"itemselectedbkcolor" || name == L"itemhottextcolor" || name == L"itemhotbkcolor" ||
               name == L"dropboxbkcolor" || name == L"dropboxbordercolor" || name == L"itembkcolor") {
        if (!ParseColor(value, c)) return false;
        if (name == L"textcolor")
            textColor_ = c;
        else if (name == L"itemtextcolor")
            itemStyle_.textColor = c;
        else if (name == L"itemselectedtextcolor")
            itemStyle_.selectedTextColor = c;
        else if (name == L"itemselectedbkcolor")
            itemStyle_.selectedBkColor = c;
        else if (name == L"itemhottextcolor")
            itemStyle_.hotTextColor = c;
        else if (name == L"itemhotbkcolor")
            itemStyle_.hotBkColor = c;
        else if (name == L"dropboxbkcolor" || name == L"itembkcolor")
            dropBoxBkColor_ = c;
        else
            dropBoxBorderColor_ = c;
    } else {
        // Unknown names go to the container without an extra repaint here.
        return ContainerControl::SetAttribute(name, value);
    }
    // Every accepted name repaints, including the ignored focusedimage.
    Invalidate();
    return true;
}

}  // namespace uikit
