/*
 * A native window with no display. It keeps its rectangle and its visible, active, minimized and
 * destroyed flags, paints into an ARGB32 Cairo image surface the size of its client area, and
 * passes messages to its sink. Invalidate grows one dirty rectangle, which PaintDirty clears to
 * transparent and repaints through the sink. Deliver drops input while the window is disabled,
 * hidden or minimized, and activates it on clicks and keys.
 */
#include "uikit/HeadlessWindow.h"

#include <algorithm>

#include "uikit/CairoCanvas.h"
#include "uikit/HeadlessHost.h"

namespace uikit {

HeadlessWindow::HeadlessWindow(HeadlessHost& host, const NativeWindowParams& params, NativeWindowSink& sink)
    : host_(&host),
      sink_(sink),
      owner_(params.owner),
      className_(params.className),
      title_(params.title),
      style_(params.style),
      rect_(params.rect)
{
    // A zero or negative size becomes 1 pixel, so {10,10,10,50} gets right 11 and the surface can
    // still be created.
    if (rect_.Width() <= 0) rect_.right = rect_.left + 1;
    if (rect_.Height() <= 0) rect_.bottom = rect_.top + 1;
}

HeadlessWindow::~HeadlessWindow()
{
    if (host_) host_->Forget(this);
    if (surface_) cairo_surface_destroy(surface_);
}

void HeadlessWindow::EnsureSurface()
{
    int w = std::max(1, rect_.Width()), h = std::max(1, rect_.Height());
    // The surface is reused when its size matches. A new one marks the whole client area dirty so
    // the next paint fills it.
    if (surface_ && cairo_image_surface_get_width(surface_) == w && cairo_image_surface_get_height(surface_) == h)
        return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    dirty_ = {0, 0, w, h};
}

void HeadlessWindow::Destroy()
{
    if (destroyed_) return;
    // Repeat calls do nothing, so the sink sees Destroy and NcDestroy once.
    destroyed_ = true;
    visible_ = false;
    active_ = false;
    if (host_) host_->Forget(this);
    host_ = nullptr;
    // Held in a local so the second call does not read the member after the first handler may have
    // deleted this window.
    NativeWindowSink& sink = sink_;
    sink.OnNativeMessage(msg::Destroy, 0, 0);
    sink.OnNativeMessage(msg::NcDestroy, 0, 0);
}

void HeadlessWindow::Show(ShowCommand command)
{
    if (destroyed_) return;
    switch (command) {
    case ShowCommand::Hide:
        visible_ = false;
        active_ = false;
        return;
    case ShowCommand::Show:
        visible_ = true;
        minimized_ = false;
        Activate();
        break;
    case ShowCommand::ShowNoActivate:
        visible_ = true;
        minimized_ = false;
        break;
    case ShowCommand::Minimize:
        minimized_ = true;
        active_ = false;
        return;
    case ShowCommand::Restore:
        visible_ = true;
        minimized_ = false;
        Activate();
        break;
    }
    // Only showing or restoring invalidates. Hide and Minimize return above.
    Invalidate({0, 0, rect_.Width(), rect_.Height()});
}

void HeadlessWindow::Move(const Rect& screenRect)
{
    if (destroyed_) return;
    Rect r = screenRect;
    if (r.Width() <= 0) r.right = r.left + 1;
    if (r.Height() <= 0) r.bottom = r.top + 1;
    // Only a size change sends msg::Size and rebuilds the surface; a move alone does neither.
    bool resized = r.Width() != rect_.Width() || r.Height() != rect_.Height();
    rect_ = r;
    if (resized) {
        EnsureSurface();
        sink_.OnNativeMessage(msg::Size, size::Restored, MakeLParam(r.Width(), r.Height()));
    }
}

void HeadlessWindow::Activate()
{
    if (destroyed_ || active_) return;
    // Only one window per host stays active: any other active window gets KillFocus before this
    // one gets SetFocus.
    if (host_)
        for (HeadlessWindow* other : host_->Windows())
            if (other != this && other->active_) {
                other->active_ = false;
                other->sink_.OnNativeMessage(msg::KillFocus, 0, 0);
            }
    active_ = true;
    sink_.OnNativeMessage(msg::SetFocus, 0, 0);
}

void HeadlessWindow::Invalidate(const Rect& rect)
{
    Rect client{0, 0, rect_.Width(), rect_.Height()};
    Rect r = rect.Intersect(client);
    // The dirty area is one bounding rectangle: {0,0,10,10} plus {50,50,60,60} gives {0,0,60,60}.
    if (!r.IsEmpty()) dirty_ = dirty_.Union(r);
}

void HeadlessWindow::PaintDirty(bool full)
{
    if (destroyed_) return;
    EnsureSurface();
    if (full) dirty_ = {0, 0, rect_.Width(), rect_.Height()};
    if (dirty_.IsEmpty()) return;
    Rect dirty = dirty_;
    // Cleared before painting, so invalidations made by the sink during the paint wait for the
    // next pass.
    dirty_ = {};
    cairo_t* cr = cairo_create(surface_);
    // What the window does not paint stays transparent.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, dirty.left, dirty.top, dirty.Width(), dirty.Height());
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    {
        // The canvas is scoped so it ends before cairo_destroy.
        CairoCanvas canvas(cr, {rect_.Width(), rect_.Height()});
        canvas.PushClip(dirty);
        sink_.OnNativePaint(canvas, dirty);
        canvas.PopClip();
    }
    cairo_destroy(cr);
    // Flushing lets Capture and the PNG writer read the finished pixels.
    cairo_surface_flush(surface_);
}

void HeadlessWindow::DrawNow(const std::function<void(Canvas&)>& draw)
{
    if (destroyed_ || !draw) return;
    // Custom drawing goes on top of an up-to-date picture and is not clipped to the dirty area.
    PaintDirty(false);
    cairo_t* cr = cairo_create(surface_);
    {
        CairoCanvas canvas(cr, {rect_.Width(), rect_.Height()});
        draw(canvas);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

LResult HeadlessWindow::Deliver(unsigned message, WParam wParam, LParam lParam)
{
    if (destroyed_) return 0;
    // The range tests rely on the numeric order of the msg constants.
    bool input = (message >= msg::MouseMove && message <= msg::MouseWheel) || message == msg::MouseLeave ||
                 (message >= msg::KeyDown && message <= msg::SysKeyDown);
    if (input && (!enabled_ || !visible_ || minimized_)) return 0;
    // Moves, wheel and mouse-leave do not activate the window; presses and keys do.
    if (input && message != msg::MouseMove && message != msg::MouseWheel && message != msg::MouseLeave) Activate();
    return sink_.OnNativeMessage(message, wParam, lParam);
}

}  // namespace uikit
