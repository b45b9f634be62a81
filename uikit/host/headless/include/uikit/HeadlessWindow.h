// The headless host's native window: a Cairo image surface of the client size that keeps what was
// painted, a position on a virtual screen, and the state the tests look at.
#pragma once

#include <memory>
#include <string>

#include <cairo.h>

#include "uikit/NativeWindow.h"

namespace uikit {

class HeadlessHost;

class HeadlessWindow : public NativeWindow {
public:
    HeadlessWindow(HeadlessHost& host, const NativeWindowParams& params, NativeWindowSink& sink);
    ~HeadlessWindow() override;

    void Destroy() override;
    void Show(ShowCommand command) override;
    bool IsVisible() const override { return visible_; }
    bool IsMinimized() const override { return minimized_; }
    Rect GetWindowRect() const override { return rect_; }
    Size GetClientSize() const override { return {rect_.Width(), rect_.Height()}; }
    void Move(const Rect& screenRect) override;
    void SetTitle(const std::wstring& title) override { title_ = title; }
    void Enable(bool enable) override { enabled_ = enable; }
    bool IsEnabled() const override { return enabled_; }
    void Activate() override;
    void Invalidate(const Rect& rect) override;
    void DrawNow(const std::function<void(Canvas&)>& draw) override;
    void SetCapture(bool capture) override { captured_ = capture; }
    void SetCursor(CursorKind cursor) override { cursor_ = cursor; }
    void ShowToolTip(const std::wstring& text, const Rect& anchor) override { toolTip_ = text; }
    void SetRoundCorner(int width, int height) override { roundCorner_ = {width, height}; }
    void SetTransparent(bool transparent) override { transparent_ = transparent; }
    void SetIcon(unsigned resourceId) override { icon_ = resourceId; }

    // Sends a message to the window as the host's input would (dropped while disabled, except
    // non-input messages).
    LResult Deliver(unsigned message, WParam wParam, LParam lParam);
    // Paints the dirty part (everything with `full`).
    void PaintDirty(bool full);
    bool HasDirty() const { return !dirty_.IsEmpty(); }
    cairo_surface_t* Surface() const { return surface_; }

    const std::wstring& ClassName() const { return className_; }
    const std::wstring& Title() const { return title_; }
    CursorKind Cursor() const { return cursor_; }
    const std::wstring& ToolTip() const { return toolTip_; }
    bool IsCaptured() const { return captured_; }
    bool IsActive() const { return active_; }
    bool IsDestroyed() const { return destroyed_; }
    Size RoundCorner() const { return roundCorner_; }
    bool IsTransparent() const { return transparent_; }
    unsigned Icon() const { return icon_; }
    unsigned Style() const { return style_; }
    NativeWindow* Owner() const { return owner_; }
    NativeWindowSink& Sink() const { return sink_; }

private:
    void EnsureSurface();
    friend class HeadlessHost;

    HeadlessHost* host_;  // null once the host has gone
    NativeWindowSink& sink_;
    NativeWindow* owner_;
    std::wstring className_;
    std::wstring title_;
    unsigned style_;
    Rect rect_;
    bool visible_ = false;
    bool minimized_ = false;
    bool enabled_ = true;
    bool active_ = false;
    bool captured_ = false;
    bool destroyed_ = false;
    bool transparent_ = false;
    CursorKind cursor_ = CursorKind::Arrow;
    std::wstring toolTip_;
    Size roundCorner_;
    unsigned icon_ = 0;
    cairo_surface_t* surface_ = nullptr;
    Rect dirty_;
};

}  // namespace uikit
