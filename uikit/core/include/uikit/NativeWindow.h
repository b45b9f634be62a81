// The native side of one window, implemented by each host (headless, GTK, Win32), and the sink
// through which the host feeds the kit's window its input.
#pragma once

#include <functional>
#include <string>

#include "uikit/Canvas.h"
#include "uikit/Types.h"

namespace uikit {

class NativeWindow;

enum class ShowCommand {
    Hide,
    Show,  // show and activate
    ShowNoActivate,
    Minimize,
    Restore,  // from minimised (or hidden) to normal, activated
};

enum class CursorKind { Arrow, Hand, IBeam, SizeWE, SizeNS, SizeNWSE, SizeNESW, SizeAll };

struct NativeWindowParams {
    std::wstring className;  // e.g. "VESKARODIN_UI_Frame"; the Win32 host registers it
    std::wstring title;
    unsigned style = 0;  // style::* without style::Visible: the kit shows the window itself
    unsigned exStyle = 0;
    unsigned classStyle = 0;  // classstyle::*
    NativeWindow* owner = nullptr;
    Rect rect;  // screen coordinates of the whole window
};

// Implemented by the kit's window (CWindowWnd). Hosts call it on the UI thread only.
//
// Messages hosts send (numbers and parameters in Types.h): msg::Size whenever the client size
// changes (also after Move), msg::Activate, msg::SetFocus/KillFocus, the mouse messages in client
// coordinates, msg::MouseLeave, msg::MouseWheel, msg::KeyDown/KeyUp/Char, msg::SysCommand with
// sc::Close when the user closes the window through the system (frame button, Alt+F4, window
// manager), msg::CaptureChanged when the capture is lost, and msg::NcHitTest (screen coordinates)
// before a left press to learn whether the press moves the window (hit::Caption), resizes it
// (hit::Left ... hit::BottomRight) or belongs to the client area (hit::Client). Hosts do not send
// msg::Create (the kit does) and call OnNativePaint in place of msg::Paint.
//
// Destruction: NativeWindow::Destroy (or the system destroying the window) sends msg::Destroy and
// then msg::NcDestroy, once each. NcDestroy is the last call through the sink: the kit may delete
// the window object inside it, so the host must not touch the sink afterwards. The kit deletes the
// NativeWindow object itself later, never inside a call of the host.
class NativeWindowSink {
public:
    virtual LResult OnNativeMessage(unsigned message, WParam wParam, LParam lParam) = 0;
    // Paint the client area's `dirty` part (client coordinates) onto `canvas`, whose origin is the
    // client area's top-left corner. The host clips to `dirty` and presents the result.
    virtual void OnNativePaint(Canvas& canvas, const Rect& dirty) = 0;

protected:
    ~NativeWindowSink() = default;
};

// All operations on the UI thread. Kit windows are skinned: hosts show no system title bar or
// border whatever the style bits say (style tells popup or not and nothing more); the layout's
// caption band moves the window (msg::NcHitTest answers hit::Caption there) and its size box
// resizes it.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    virtual void Destroy() = 0;  // idempotent; see NativeWindowSink for the messages it sends
    virtual void Show(ShowCommand command) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimized() const = 0;

    virtual Rect GetWindowRect() const = 0;  // screen coordinates
    virtual Size GetClientSize() const = 0;
    // Position and size of the whole window (frameless windows: equal to the client area).
    virtual void Move(const Rect& screenRect) = 0;
    virtual void SetTitle(const std::wstring& title) = 0;

    // A disabled window takes no input (the owner of a modal window).
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Activate() = 0;  // bring to front and take the keyboard focus

    // Schedules OnNativePaint for the part (client coordinates).
    virtual void Invalidate(const Rect& rect) = 0;
    // Draws onto the window's current picture at once, outside the paint cycle: `draw` gets a canvas
    // over the client area; what it draws shows until the next ordinary paint covers it.
    virtual void DrawNow(const std::function<void(Canvas&)>& draw) = 0;

    // Mouse messages keep coming to this window while captured, also from outside it.
    virtual void SetCapture(bool capture) = 0;
    virtual void SetCursor(CursorKind cursor) = 0;
    // Shows a tooltip with `text` near `anchor` (client coordinates); empty text hides it.
    virtual void ShowToolTip(const std::wstring& text, const Rect& anchor) = 0;

    // Rounded window corners (the layout's roundcorner); 0,0 for square. Hosts without shaped
    // windows may ignore it.
    virtual void SetRoundCorner(int width, int height) = 0;
    // The window's background is see-through where the kit paints nothing (the layout's bktrans).
    virtual void SetTransparent(bool transparent) = 0;
    // Big and small icon from the executable's icon group `resourceId`; hosts without resources
    // ignore it.
    virtual void SetIcon(unsigned resourceId) = 0;
};

}  // namespace uikit
