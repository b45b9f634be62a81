// One kit window as an HWND. Skinned: the whole window is client area (no system frame), the
// layout's caption band and sizing border answer WM_NCHITTEST, and painting goes through a
// retained 32-bit back buffer (a DIB section) that the GDI canvas draws into.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uikit/NativeWindow.h"

namespace uikit {

class Win32Host;

class Win32Window : public NativeWindow {
public:
    // nullptr when the system cannot make the window.
    static std::unique_ptr<Win32Window> Create(Win32Host& host, const NativeWindowParams& params,
                                               NativeWindowSink& sink);
    ~Win32Window() override;

    void Destroy() override;
    void Show(ShowCommand command) override;
    bool IsVisible() const override;
    bool IsMinimized() const override;
    Rect GetWindowRect() const override;
    Size GetClientSize() const override;
    void Move(const Rect& screenRect) override;
    void SetTitle(const std::wstring& title) override;
    void Enable(bool enable) override;
    bool IsEnabled() const override;
    void Activate() override;
    void Invalidate(const Rect& rect) override;
    void DrawNow(const std::function<void(Canvas&)>& draw) override;
    void SetCapture(bool capture) override;
    void SetCursor(CursorKind cursor) override;
    void ShowToolTip(const std::wstring& text, const Rect& anchor) override;
    void SetRoundCorner(int width, int height) override;
    void SetTransparent(bool transparent) override;
    void SetIcon(unsigned resourceId) override;

    HWND Handle() const { return hwnd_; }

private:
    Win32Window(Win32Host& host, NativeWindowSink& sink);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LResult Send(unsigned message, WParam wParam, LParam lParam);
    void Paint();
    bool EnsureBackBuffer(Size size);
    void UpdateRegion();
    LParam KeyMods() const;

    Win32Host& host_;
    NativeWindowSink* sink_;  // nullptr after NcDestroy
    HWND hwnd_ = nullptr;
    bool ready_ = false;     // creation finished: the kit hears of messages from now on
    bool tracking_ = false;  // TrackMouseEvent armed for WM_MOUSELEAVE
    wchar_t highSurrogate_ = 0;
    HCURSOR cursor_;
    HWND tip_ = nullptr;
    std::wstring tipText_;
    Size roundCorner_;
    bool transparent_ = false;
    std::vector<std::uint32_t> regionKey_;  // the alpha mask behind the region last set
    HDC backDc_ = nullptr;
    HBITMAP backBitmap_ = nullptr;
    HGDIOBJ backOld_ = nullptr;
    std::uint32_t* backBits_ = nullptr;
    Size backSize_;
    bool backFresh_ = false;  // just made: the next paint covers everything
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

}  // namespace uikit
