// A kit window: owns its native window (through the installed Host), receives messages through
// HandleMessage, can run modally and ends with OnFinalMessage. UI thread only, except where the
// queue's functions say otherwise (PostMessage, SendMessage by handle).
#pragma once

#include <memory>
#include <string>

#include "uikit/NativeWindow.h"
#include "uikit/Types.h"

namespace uikit {

class CWindowWnd : public NativeWindowSink {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    WindowHandle GetHWND() const { return handle_; }
    operator WindowHandle() const { return handle_; }
    NativeWindow* GetNativeWindow() const { return native_.get(); }
    // The window of a handle (UI thread); nullptr when gone.
    static CWindowWnd* FromHandle(WindowHandle handle);

    // Creates the native window (hidden), sends msg::Create, then shows the window when `style` has
    // style::Visible. The owner (`parent`) matters for modal loops and centring. Returns NoWindow
    // when there is no host, the host cannot make the window, or msg::Create answers -1 (the layout
    // did not build); OnFinalMessage is not called then, so the object is still the caller's.
    WindowHandle Create(WindowHandle parent, const wchar_t* name, unsigned style, unsigned exStyle, int x = 0,
                        int y = 0, int cx = 0, int cy = 0);
    WindowHandle Create(WindowHandle parent, const wchar_t* name, unsigned style, unsigned exStyle, const Rect& rect);

    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window, disables its owner, runs a nested loop until the window is destroyed, enables
    // the owner again and returns the value given to Close (0 for a plain close or a quit). -1 when
    // there is no window. The object may have deleted itself when this returns (self-deleting
    // windows): do not touch it afterwards.
    int ShowModal();
    // Posts msg::Close with `result` as wParam; the default handling destroys the window and a modal
    // loop over it returns `result`.
    void Close(unsigned result = 0);
    void DestroyWindow();
    void CenterWindow();  // over the owner, or the work area without one
    void SetIcon(unsigned resourceId);
    void SetWindowText(const std::wstring& title);
    void ResizeClient(int cx = -1, int cy = -1);  // -1 keeps that dimension
    void MoveWindow(const Rect& screenRect);
    Rect GetWindowRect() const;
    bool IsWindowVisible() const;
    bool IsMinimized() const;

    LResult SendMessage(unsigned message, WParam wParam = 0, LParam lParam = 0);
    bool PostMessage(unsigned message, WParam wParam = 0, LParam lParam = 0);
    bool SetTimer(std::uintptr_t id, unsigned elapseMs);
    bool KillTimer(std::uintptr_t id);

    // The window procedure. The default (DefWindowProc) handles msg::Close (remembers the result,
    // destroys), msg::SysCommand (sc::Close → msg::Close with 0, Minimize, Restore) and NcHitTest.
    virtual LResult HandleMessage(unsigned message, WParam wParam, LParam lParam);

    WindowHandle GetOwner() const { return owner_; }

protected:
    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual const wchar_t* GetSuperClassName() const { return nullptr; }
    virtual unsigned GetClassStyle() const { return classstyle::DblClks; }
    // After msg::NcDestroy; the window's handle is already invalid. Self-deleting windows delete
    // themselves here.
    virtual void OnFinalMessage(WindowHandle handle) {}

    LResult DefWindowProc(unsigned message, WParam wParam, LParam lParam);

    // NativeWindowSink
    LResult OnNativeMessage(unsigned message, WParam wParam, LParam lParam) override;
    void OnNativePaint(Canvas& canvas, const Rect& dirty) override;
    // Painting of the client area; WindowImplBase hands it to its paint manager.
    virtual void OnPaint(Canvas& canvas, const Rect& dirty) {}

private:
    void FinishDestroy();

    WindowHandle handle_ = NoWindow;
    WindowHandle owner_ = NoWindow;
    std::unique_ptr<NativeWindow> native_;
    int modalResult_ = 0;
    bool destroying_ = false;
};

}  // namespace uikit
