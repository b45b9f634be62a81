// The open list of a Combo, shown in the paint manager's popup layer.
#pragma once

#include <vector>

#include "uikit/Control.h"

namespace uikit {

class Combo;

class ComboDropList : public Control {
public:
    explicit ComboDropList(Combo& owner);

    std::wstring GetClass() const override { return L"ComboDropList"; }
    // Places the list below the combo (above it when it does not fit), within the client area.
    void PlaceFor(const Rect& comboRect, Size client);
    void EnsureVisible(int itemIndex);

    void DoEvent(ControlEvent& event) override;
    void DoPaint(Canvas& canvas, const Rect& paintRect) override;

private:
    struct Row {
        int item;  // index in the combo
        int top;   // offset from the list's content top
        int height;
    };
    int ItemAt(Point point) const;
    int ContentHeight() const;
    void ScrollBy(int dy);

    Combo& owner_;
    std::vector<Row> rows_;
    int scroll_ = 0;
    int hotItem_ = -1;
    static constexpr int BarWidth = 8;
};

}  // namespace uikit
