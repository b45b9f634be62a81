// The scroll bar of a container or rich edit (vertical). Its look comes from the manager's default
// attributes "VScrollBar" (or the owner's vscrollbarstyle): width (default 16), showbutton1,
// showbutton2, button1normalimage, button1hotimage, button1pushedimage, button2normalimage,
// button2hotimage, button2pushedimage, thumbnormalimage, thumbhotimage, thumbpushedimage,
// railnormalimage, bknormalimage, linesize. Without images it draws plain grey parts.
#pragma once

#include "uikit/Control.h"

namespace uikit {

class ContainerControl;

class ScrollBar : public Control {
public:
    ScrollBar();
    std::wstring GetClass() const override;

    void SetOwner(ContainerControl* owner) { owner_ = owner; }
    ContainerControl* GetOwner() const { return owner_; }
    int GetScrollRange() const { return range_; }
    void SetScrollRange(int range);  // 0 hides the need for the bar
    int GetScrollPos() const { return scrollPos_; }
    void SetScrollPos(int pos);  // clamped; scrolls the owner
    int GetLineSize() const { return lineSize_; }
    int GetBarWidth() const { return fixedSize_.cx > 0 ? fixedSize_.cx : 16; }
    // Size of the visible part of the content, for the thumb's length.
    void SetPageSize(int page) { page_ = page; }

    void SetPos(const Rect& rect, bool needInvalidate = true) override;
    void DoEvent(ControlEvent& event) override;
    void DoPaint(Canvas& canvas, const Rect& paintRect) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    Rect Button1Rect() const;
    Rect Button2Rect() const;
    Rect ThumbRect() const;
    Rect RailRect() const;
    void PaintPart(Canvas& canvas, const Rect& rect, const std::wstring& normal, const std::wstring& hot,
                   const std::wstring& pushed, unsigned partState, Color fallback);

    ContainerControl* owner_ = nullptr;
    int range_ = 0;
    int scrollPos_ = 0;
    int page_ = 0;
    int lineSize_ = 30;
    bool showButton1_ = true;
    bool showButton2_ = true;
    std::wstring button1Normal_, button1Hot_, button1Pushed_;
    std::wstring button2Normal_, button2Hot_, button2Pushed_;
    std::wstring thumbNormal_, thumbHot_, thumbPushed_;
    std::wstring railNormal_, bkNormal_;
    unsigned button1State_ = 0, button2State_ = 0, thumbState_ = 0;
    int dragStartY_ = 0;
    int dragStartPos_ = 0;
};

}  // namespace uikit
