// The base of every control: name, text, position, visibility, background and border, and the
// attribute interface the dialog builder drives.
//
// Attributes of every control (layout XML; unknown names are reported by the builder as warnings):
//   name, text, tooltip, userdata
//   pos="l,t,r,b"        sets the fixed width r-l and height b-t; with float="true" also the place
//                        (l,t) relative to the parent's inner area (float="true" controls are not
//                        part of the parent's flow)
//   float="true|false"   width, height, minwidth, minheight, maxwidth, maxheight
//   padding="l,t,r,b"    outer margins in the parent's flow
//   bkcolor, bkcolor2 (vertical gradient to it), bordercolor, focusbordercolor, bordersize,
//   borderround="cx,cy", bkimage, visible, enabled, mouse (takes mouse input), keyboard (takes
//   the focus), showhtml (render the inline markup; on by default)
// Colours: "#RRGGBB" (opaque), "#AARRGGBB", or "0xAARRGGBB".
// Images: a file name of the archive, or "file='x.png' source='l,t,r,b' corner='l,t,r,b'
// mask='#FFFF00FF' fade='255' hole='true' dest='l,t,r,b'" (dest relative to the control).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Canvas.h"
#include "uikit/Types.h"

namespace uikit {

class PaintManager;
class Control;
struct ParsedMarkup;

enum class EventType {
    MouseMove,
    MouseEnter,
    MouseLeave,
    MouseHover,
    ButtonDown,
    ButtonUp,
    DblClick,
    ScrollWheel,  // wParam: wheel delta (120 a notch, up positive)
    KeyDown,      // wParam: key::*
    KeyUp,
    Char,  // wParam: code point
    SetFocus,
    KillFocus,
    Timer,  // wParam: the control's timer id
    SetCursor,
};

struct ControlEvent {
    EventType type = EventType::MouseMove;
    Control* sender = nullptr;
    std::int64_t timestamp = 0;
    Point mouse;            // client coordinates
    unsigned keyState = 0;  // mouse events: mk::*; key events: keymod::*
    WParam wParam = 0;
    LParam lParam = 0;
};

// Control state bits (also used to pick state images).
namespace state {
constexpr unsigned Focused = 0x01;
constexpr unsigned Selected = 0x02;
constexpr unsigned Disabled = 0x04;
constexpr unsigned Hot = 0x08;
constexpr unsigned Pushed = 0x10;
constexpr unsigned ReadOnly = 0x20;
constexpr unsigned Captured = 0x40;
}  // namespace state

class Control {
public:
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The layout element name: "Control", "Label", "Button", "VerticalLayout", ...
    virtual std::wstring GetClass() const;

    const std::wstring& GetName() const { return name_; }
    void SetName(const std::wstring& name);

    // --- tree ---
    Control* GetParent() const { return parent_; }
    PaintManager* GetManager() const { return manager_; }
    // Attaches the control (and its children) to a manager: registers names and option groups.
    virtual void SetManager(PaintManager* manager, Control* parent, bool init = true);
    // This control or the first descendant (depth-first, document order) with the name; nullptr.
    virtual Control* FindControl(const std::wstring& name);
    // The topmost visible control at the point (client coordinates) that takes the mouse, searching
    // children first; nullptr.
    virtual Control* FindControlAt(Point point);
    // Visits this control and all descendants in document order.
    virtual void ForEach(const std::function<void(Control*)>& visit);

    // --- text ---
    virtual std::wstring GetText() const { return text_; }
    virtual void SetText(const std::wstring& text);
    const std::wstring& GetToolTip() const { return tooltip_; }
    void SetToolTip(const std::wstring& tooltip) { tooltip_ = tooltip; }
    const std::wstring& GetUserData() const { return userData_; }
    void SetUserData(const std::wstring& data) { userData_ = data; }
    std::uintptr_t GetTag() const { return tag_; }
    void SetTag(std::uintptr_t tag) { tag_ = tag; }

    // --- geometry (client coordinates of the window) ---
    const Rect& GetPos() const { return pos_; }
    // Places the control; containers lay out their children inside.
    virtual void SetPos(const Rect& rect, bool needInvalidate = true);
    const Rect& GetPadding() const { return padding_; }
    void SetPadding(const Rect& padding);
    int GetFixedWidth() const { return fixedSize_.cx; }
    int GetFixedHeight() const { return fixedSize_.cy; }
    void SetFixedWidth(int cx);  // 0: take the share the parent gives
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return minSize_.cx; }
    int GetMinHeight() const { return minSize_.cy; }
    int GetMaxWidth() const { return maxSize_.cx; }
    int GetMaxHeight() const { return maxSize_.cy; }
    void SetMinWidth(int cx);
    void SetMinHeight(int cy);
    void SetMaxWidth(int cx);
    void SetMaxHeight(int cy);
    bool IsFloat() const { return float_; }
    void SetFloat(bool isFloat);
    // Float position (pos attribute's left/top) relative to the parent's inner area.
    Point GetFixedXY() const { return fixedXY_; }
    void SetFixedXY(Point xy);
    // The size the control wants when `available` is offered (0 in a dimension: no wish).
    virtual Size EstimateSize(Size available);

    // --- appearance ---
    Color GetBkColor() const { return bkColor_; }
    void SetBkColor(Color color);
    void SetBkColor2(Color color);
    Color GetBorderColor() const { return borderColor_; }
    void SetBorderColor(Color color);
    void SetFocusBorderColor(Color color);
    void SetBorderSize(int size);
    void SetBorderRound(Size round);
    const std::wstring& GetBkImage() const { return bkImage_; }
    void SetBkImage(const std::wstring& image);
    bool IsShowHtml() const { return showHtml_; }
    void SetShowHtml(bool show);

    // --- state ---
    virtual bool IsVisible() const { return visible_ && internVisible_; }
    virtual void SetVisible(bool visible = true);
    // Visibility given by a parent (tab pages); the control keeps its own flag.
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return mouseEnabled_; }
    void SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    bool IsKeyboardEnabled() const { return keyboardEnabled_; }
    void SetKeyboardEnabled(bool enabled) { keyboardEnabled_ = enabled; }
    bool IsFocused() const;
    void SetFocus();

    // --- behaviour ---
    // Called by the manager for input, focus and timers of this control.
    virtual void DoEvent(ControlEvent& event);
    // Called once after the control (and its children) joined a manager.
    virtual void DoInit() {}
    // Sets one attribute; false when the name is unknown to this class.
    virtual bool SetAttribute(const std::wstring& name, const std::wstring& value);
    // Applies a list written as in XML: name="value" name2="value2" (quotes " or ').
    void ApplyAttributeList(const std::wstring& list);
    // Performs the control's action as if clicked (Button: "click"; Option: select).
    virtual bool Activate();

    // --- painting ---
    void Invalidate();
    // Marks this control's layout dirty (its parent's, too, when its size wish changed).
    void NeedUpdate();
    void NeedParentUpdate();
    bool IsUpdateNeeded() const { return updateNeeded_; }
    // Paints the control and its children that intersect `paintRect`.
    virtual void DoPaint(Canvas& canvas, const Rect& paintRect);
    virtual void PaintBkColor(Canvas& canvas);
    virtual void PaintBkImage(Canvas& canvas);
    virtual void PaintStatusImage(Canvas& canvas) {}
    virtual void PaintText(Canvas& canvas) {}
    virtual void PaintBorder(Canvas& canvas);
    // Draws an image string over this control's rectangle; false when the image is missing.
    bool DrawImage(Canvas& canvas, const std::wstring& image, const Rect* area = nullptr);

protected:
    // Used by SetVisible/SetInternVisible so containers can pass visibility on.
    virtual void OnVisibilityChanged() {}
    // The runs of a text as drawn: its markup's spans (the plain text when showhtml is off) in the
    // manager's fonts, `font` where a span names none; colour spans replace `color` when `spanColors`.
    std::vector<TextRun> MarkupRuns(const ParsedMarkup& markup, int font, Color color, bool spanColors) const;
    // The hot bit of the controls that light up under the mouse: set on enter, cleared on leave.
    void TrackHot(EventType type, unsigned& stateBits);

    PaintManager* manager_ = nullptr;
    Control* parent_ = nullptr;
    std::wstring name_;
    std::wstring text_;
    std::wstring tooltip_;
    std::wstring userData_;
    std::uintptr_t tag_ = 0;
    Rect pos_;
    Rect padding_;
    Size fixedSize_;
    Size minSize_;
    Size maxSize_{9999, 9999};
    Point fixedXY_;
    bool float_ = false;
    bool visible_ = true;
    bool internVisible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    bool keyboardEnabled_ = true;
    bool showHtml_ = true;
    bool updateNeeded_ = true;
    Color bkColor_ = 0;
    Color bkColor2_ = 0;
    Color borderColor_ = 0;
    Color focusBorderColor_ = 0;
    int borderSize_ = 0;
    Size borderRound_;
    std::wstring bkImage_;
};

// Attribute value parsers shared by the controls and the builder. Each returns false for a value it
// cannot read and leaves the output unchanged.
bool ParseColor(const std::wstring& value, Color& out);
bool ParseBool(const std::wstring& value, bool& out);
bool ParseInt(const std::wstring& value, int& out);
bool ParseRect(const std::wstring& value, Rect& out);  // "l,t,r,b"
bool ParseSize(const std::wstring& value, Size& out);  // "cx,cy"

}  // namespace uikit
