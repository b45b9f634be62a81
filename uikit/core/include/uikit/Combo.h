// A drop-down list of ListLabelElement children. The closed box shows the selected item's text;
// a click opens the list over the window (hidden items left out, scrolling when it is taller than
// dropboxsize), a click on an item selects it and closes the list, a click elsewhere or Esc closes
// it. Up/Down move to the previous/next visible item; Space or F4 opens and closes the list.
//
// "itemselect" (wParam = new index, lParam = previous index) is raised synchronously for every
// change, whether by the user or SelectItem, and never when the item was already selected.
//
// Attributes: normalimage, hotimage, pushedimage, disabledimage, textpadding, font, textcolor,
// dropboxsize="cx,cy" (cx 0: the combo's width; cy: maximum height, default 300),
// dropboxbkcolor, dropboxbordercolor, itemfont, itemtextcolor, itemselectedtextcolor,
// itemselectedbkcolor, itemhottextcolor, itemhotbkcolor, itemtextpadding="l,t,r,b", itemalign
// (left|center|right).
#pragma once

#include <memory>

#include "uikit/ContainerControl.h"

namespace uikit {

class ListLabelElement;
class ComboDropList;

class Combo : public ContainerControl {
public:
    Combo();
    ~Combo() override;
    std::wstring GetClass() const override;

    int GetCurSel() const { return curSel_; }
    // Selects item `index` (-1: none). false when there is no such item. Hidden items can be
    // selected this way (the list just does not offer them).
    bool SelectItem(int index, bool takeFocus = false, bool notify = true);
    ListLabelElement* GetItem(int index) const;
    std::wstring GetText() const override;  // the selected item's text

    bool IsDropDownOpen() const;
    void ShowDropDown();
    void CloseDropDown();

    // Item drawing settings shared with the drop-down list.
    struct ItemStyle {
        int font = -1;
        Color textColor = 0xFF000000;
        Color selectedTextColor = 0xFF000000;
        Color selectedBkColor = 0xFFC1E3FF;
        Color hotTextColor = 0xFF000000;
        Color hotBkColor = 0xFFE9F5FF;
        Rect textPadding{4, 0, 4, 0};
        unsigned align = text::Left;
    };
    const ItemStyle& GetItemStyle() const { return itemStyle_; }
    Size GetDropBoxSize() const { return dropBoxSize_; }
    Color GetDropBoxBkColor() const { return dropBoxBkColor_; }
    Color GetDropBoxBorderColor() const { return dropBoxBorderColor_; }

    void DoInit() override;
    void DoEvent(ControlEvent& event) override;
    void DoPaint(Canvas& canvas, const Rect& paintRect) override;
    void PaintStatusImage(Canvas& canvas) override;
    void PaintText(Canvas& canvas) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
    Control* FindControlAt(Point point) override;
    void SetEnabled(bool enabled = true) override;

protected:
    int LayoutChildren(const Rect& inner) override;

private:
    friend class ComboDropList;
    int NextVisible(int from, int step) const;

    int curSel_ = -1;
    unsigned buttonState_ = 0;
    std::wstring normalImage_, hotImage_, pushedImage_, disabledImage_;
    int font_ = -1;
    Color textColor_ = 0;
    Rect textPadding_{4, 0, 4, 0};
    Size dropBoxSize_{0, 300};
    Color dropBoxBkColor_ = 0xFFFFFFFF;
    Color dropBoxBorderColor_ = 0xFFA0A0A0;
    ItemStyle itemStyle_;
    ComboDropList* dropList_ = nullptr;  // owned by the manager while open
};

}  // namespace uikit
