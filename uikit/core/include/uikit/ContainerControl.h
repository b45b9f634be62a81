// A control that owns children. The plain container stacks its children over its whole inner
// area; VerticalLayout and HorizontalLayout flow them; TabLayout shows one.
//
// Attributes: inset="l,t,r,b" (inner margins), childpadding (gap between flowed children),
// vscrollbar="true" (a vertical scroll bar when the content is taller; styled by the manager's
// default attributes "VScrollBar"), scrollstepsize (pixels a wheel notch moves, default 30),
// mousechild (children take the mouse, default true).
#pragma once

#include <memory>
#include <vector>

#include "uikit/Control.h"

namespace uikit {

class ScrollBar;

class ContainerControl : public Control {
public:
    ContainerControl();
    ~ContainerControl() override;

    std::wstring GetClass() const override;

    int GetCount() const { return static_cast<int>(items_.size()); }
    Control* GetItemAt(int index) const;
    int GetItemIndex(const Control* control) const;  // -1 when not a child
    bool Add(std::unique_ptr<Control> control);
    bool AddAt(std::unique_ptr<Control> control, int index);
    // Deletes the child.
    bool Remove(Control* control);
    void RemoveAll();

    const Rect& GetInset() const { return inset_; }
    void SetInset(const Rect& inset);
    int GetChildPadding() const { return childPadding_; }
    void SetChildPadding(int padding);
    bool IsMouseChildEnabled() const { return mouseChild_; }
    void SetMouseChildEnabled(bool enable) { mouseChild_ = enable; }

    // Scrolling (vertical): the offset of the content, 0..range.
    void EnableScrollBar(bool vertical);
    ScrollBar* GetVerticalScrollBar() const { return vScroll_.get(); }
    int GetScrollPos() const;
    int GetScrollRange() const;
    void SetScrollPos(int pos);
    void LineUp();
    void LineDown();
    // The scroll bar moved: the children follow at the new offset. Sizes and range stay as laid out.
    virtual void OnScrollPosChanged();

    void SetManager(PaintManager* manager, Control* parent, bool init = true) override;
    Control* FindControl(const std::wstring& name) override;
    Control* FindControlAt(Point point) override;
    void ForEach(const std::function<void(Control*)>& visit) override;
    void SetPos(const Rect& rect, bool needInvalidate = true) override;
    void DoEvent(ControlEvent& event) override;
    void DoPaint(Canvas& canvas, const Rect& paintRect) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;

protected:
    // Lays the children out in `inner` (already without inset and scroll bar); returns the height
    // the content needs (for scrolling).
    virtual int LayoutChildren(const Rect& inner);
    // Places a float child relative to `inner`.
    void PlaceFloat(Control* child, const Rect& inner);
    enum class Axis { Horizontal, Vertical };
    // The flow of the two layouts: children one after another along `axis`, fixed sizes first, the
    // rest shared by the children without one. Returns the content height, as LayoutChildren.
    int FlowChildren(const Rect& inner, Axis axis);
    // Applies the scroll offset and range once the content height is known.
    void ProcessScroll(const Rect& inner, int contentHeight);
    // Paints what lies inside the inset: `inner` ends at the scroll bar, `visible` is the part being
    // painted. The flowed children by default.
    virtual void PaintContent(Canvas& canvas, const Rect& inner, const Rect& visible);
    void OnVisibilityChanged() override;

    // The position less the inset, never of negative size.
    Rect ContentRect() const;
    // `inner` less the scroll bar's width on the right.
    Rect BesideBar(Rect inner) const;

    std::vector<std::unique_ptr<Control>> items_;
    Rect inset_;
    int childPadding_ = 0;
    bool mouseChild_ = true;
    int scrollStep_ = 30;
    std::unique_ptr<ScrollBar> vScroll_;
};

}  // namespace uikit
