// One kit window as an undecorated GTK toplevel. The kit's picture is kept in an offscreen surface
// (what the kit painted last, plus DrawNow's drawing); the window shows that surface, and the kit is
// asked to paint only the parts it invalidated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "uikit/NativeWindow.h"

namespace uikit {

class GtkHost;

class GtkNativeWindow : public NativeWindow {
public:
    GtkNativeWindow(GtkHost& host, const NativeWindowParams& params, NativeWindowSink& sink);
    ~GtkNativeWindow() override;

    void Destroy() override;
    void Show(ShowCommand command) override;
    bool IsVisible() const override { return visible_; }
    bool IsMinimized() const override { return minimized_; }
    Rect GetWindowRect() const override { return rect_; }
    Size GetClientSize() const override { return {rect_.Width(), rect_.Height()}; }
    void Move(const Rect& screenRect) override;
    void SetTitle(const std::wstring& title) override;
    void Enable(bool enable) override { enabled_ = enable; }
    bool IsEnabled() const override { return enabled_; }
    void Activate() override;
    void Invalidate(const Rect& rect) override;
    void DrawNow(const std::function<void(Canvas&)>& draw) override;
    void SetCapture(bool capture) override { captured_ = capture; }
    void SetCursor(CursorKind cursor) override;
    void ShowToolTip(const std::wstring& text, const Rect& anchor) override;
    void SetRoundCorner(int width, int height) override;
    void SetTransparent(bool transparent) override;
    void SetIcon(unsigned resourceId) override {}

    // The toplevel (nullptr once destroyed); tests drive it with GDK's event simulation.
    GtkWidget* Widget() const { return window_; }
    const std::wstring& ClassName() const { return className_; }

private:
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
    static gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
    static gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer self);
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnFocus(GtkWidget* widget, GdkEventFocus* event, gpointer self);
    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void OnRealize(GtkWidget* widget, gpointer self);
    static void OnDestroySignal(GtkWidget* widget, gpointer self);
    static void OnImCommit(GtkIMContext* context, const char* text, gpointer self);

    // To the kit's window; 0 once the window is gone.
    LResult Send(unsigned message, WParam wParam, LParam lParam);
    // The last call through the sink: Destroy, then NcDestroy.
    void FinishDestroy();
    bool EnsurePicture();
    void PaintKit(const Rect& dirty);
    void UpdateShape();
    void CommitText(const std::string& utf8);
    std::uintptr_t MouseKeys(unsigned state) const;

    GtkHost& host_;
    NativeWindowSink* sink_;  // nullptr after NcDestroy
    GtkWidget* window_ = nullptr;
    GtkWidget* tip_ = nullptr;
    GtkWidget* tipLabel_ = nullptr;
    GtkIMContext* im_ = nullptr;
    std::wstring className_;
    Rect rect_;
    bool visible_ = false;
    bool minimized_ = false;
    bool enabled_ = true;
    bool captured_ = false;
    bool destroyed_ = false;
    bool transparent_ = false;
    bool rgba_ = false;  // the window has an alpha visual on a composited screen
    Size roundCorner_;
    CursorKind cursor_ = CursorKind::Arrow;
    bool cursorSet_ = false;
    cairo_surface_t* picture_ = nullptr;  // client area, device pixels
    Size pictureSize_;                    // logical size the picture was made for
    int pictureScale_ = 1;
    std::vector<Size> pendingSizes_;   // sizes asked of GTK whose configure events are still due
    Rect kitDirty_;                    // union of what the kit invalidated since its last paint
    cairo_region_t* shape_ = nullptr;  // the shape last applied (transparent and rounded windows)
    bool inFilter_ = false;            // a key press is in the input method's filter
    std::string filtered_;             // text committed during that filter
};

}  // namespace uikit
