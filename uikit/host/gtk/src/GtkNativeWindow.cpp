/*
 * Implements one top-level kit window on GTK as an undecorated GtkWindow. The kit paints into an
 * off-screen Cairo image (picture_), and the draw handler copies that image to the screen. GDK
 * input, focus, configure, state and delete signals become the kit's messages through Send, which
 * reaches the sink until destruction clears it. Presses that the kit's NcHitTest places on the
 * caption or border start GTK's own move and resize drags. Sizes the kit sets are passed to GTK at
 * once and remembered in pendingSizes_, so the configure events that echo them later are not
 * reported again. Transparency uses an RGBA visual under a compositor and otherwise a shape cut
 * from the picture's alpha, intersected with optional round corners. Whether the kit calls Destroy
 * or GTK destroys the widget, the kit receives msg::Destroy and then msg::NcDestroy.
 */
#include "uikit/GtkNativeWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "uikit/CairoCanvas.h"
#include "uikit/GtkHost.h"
#include "uikit/Utf.h"

namespace uikit {

namespace {

// GDK key values to the virtual-key codes the kit speaks; 0 for keys it has no use for.
unsigned VirtualKey(guint keyval)
{
    // Both letter cases give the upper-case code: GDK_KEY_q and GDK_KEY_Q both return 'Q'. Digits
    // give '0' to '9'.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<unsigned>('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<unsigned>('A' + (keyval - GDK_KEY_A));
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<unsigned>('0' + (keyval - GDK_KEY_0));
    // F1 to F12 map in order from 0x70, so F4 gives 0x73.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 0x70u + static_cast<unsigned>(keyval - GDK_KEY_F1);
    switch (keyval) {
    case GDK_KEY_BackSpace: return key::Back;
    // Shift+Tab arrives as ISO_Left_Tab and is still reported as Tab, with Shift in the modifiers.
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return key::Tab;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return key::Return;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return key::Shift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return key::Control;
    case GDK_KEY_Alt_L:
    // Either Alt key is reported as key::Menu.
    case GDK_KEY_Alt_R: return key::Menu;
    case GDK_KEY_Escape: return key::Escape;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return key::Space;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return key::Prior;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return key::Next;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return key::End;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return key::Home;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return key::Left;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return key::Up;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return key::Right;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return key::Down;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return key::Insert;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return key::Delete;
    // Unlisted keys give 0. OnKey then sends no KeyDown or KeyUp, but the input method may still
    // turn them into text.
    default: return 0;
    }
}

// GDK's MOD1 modifier is taken as Alt.
LParam KeyMods(guint state)
{
    LParam mods = 0;
    if (state & GDK_SHIFT_MASK) mods |= keymod::Shift;
    if (state & GDK_CONTROL_MASK) mods |= keymod::Control;
    if (state & GDK_MOD1_MASK) mods |= keymod::Alt;
    return mods;
}

// Maps to cursor theme names for gdk_cursor_new_from_name. Any other kind, the arrow included,
// uses "default".
const char* CursorName(CursorKind kind)
{
    switch (kind) {
    case CursorKind::Hand: return "pointer";
    case CursorKind::IBeam: return "text";
    case CursorKind::SizeWE: return "ew-resize";
    case CursorKind::SizeNS: return "ns-resize";
    case CursorKind::SizeNWSE: return "nwse-resize";
    case CursorKind::SizeNESW: return "nesw-resize";
    case CursorKind::SizeAll: return "move";
    default: return "default";
    }
}

// Maps a sizing hit-test result to the GDK edge for a resize drag and its matching cursor. Any
// other result returns false and leaves both outputs unset.
bool EdgeOfHit(LResult hit, GdkWindowEdge* edge, CursorKind* cursor)
{
    switch (hit) {
    case hit::Left:
        *edge = GDK_WINDOW_EDGE_WEST;
        *cursor = CursorKind::SizeWE;
        return true;
    case hit::Right:
        *edge = GDK_WINDOW_EDGE_EAST;
        *cursor = CursorKind::SizeWE;
        return true;
    case hit::Top:
        *edge = GDK_WINDOW_EDGE_NORTH;
        *cursor = CursorKind::SizeNS;
        return true;
    case hit::Bottom:
        *edge = GDK_WINDOW_EDGE_SOUTH;
        *cursor = CursorKind::SizeNS;
        return true;
    case hit::TopLeft:
        *edge = GDK_WINDOW_EDGE_NORTH_WEST;
        *cursor = CursorKind::SizeNWSE;
        return true;
    case hit::BottomRight:
        *edge = GDK_WINDOW_EDGE_SOUTH_EAST;
        *cursor = CursorKind::SizeNWSE;
        return true;
    case hit::TopRight:
        *edge = GDK_WINDOW_EDGE_NORTH_EAST;
        *cursor = CursorKind::SizeNESW;
        return true;
    case hit::BottomLeft:
        *edge = GDK_WINDOW_EDGE_SOUTH_WEST;
        *cursor = CursorKind::SizeNESW;
        return true;
    default: return false;
    }
}

// The rounded rectangle of a window region with elliptic corners of `corner` (width, height), as
// the system's round-rect regions cut them.
cairo_region_t* RoundRegion(Size size, Size corner)
{
    // corner holds the ellipse's diameters, so the radii are half of them. The number of curved
    // rows is capped at half the height, so top and bottom bands never overlap.
    const double rx = corner.cx / 2.0, ry = corner.cy / 2.0;
    const int rows = std::min(static_cast<int>(std::ceil(ry)), size.cy / 2);
    std::vector<cairo_rectangle_int_t> rects;
    for (int y = 0; y < rows; ++y) {
        // dy is the row centre's distance from the ellipse centre as a fraction of ry, and the
        // inset is how far the ellipse edge lies inside rx. With corner 8x8: row 0 has dy 0.875
        // and inset lround(4 - 4*0.484) = 2, while row 3 has dy 0.125 and inset 0.
        double dy = (ry - (y + 0.5)) / ry;
        int inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
        inset = std::min(inset, size.cx / 2);
        // Each curved row is mirrored from the bottom edge up, with the same inset on both sides.
        rects.push_back({inset, y, size.cx - 2 * inset, 1});
        rects.push_back({inset, size.cy - 1 - y, size.cx - 2 * inset, 1});
    }
    // The straight middle band, whose height is zero when all rows are curved.
    rects.push_back({0, rows, size.cx, size.cy - 2 * rows});
    return cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
}

// Where the picture is at least half opaque, in logical pixels.
cairo_region_t* AlphaRegion(cairo_surface_t* picture, Size size, int scale)
{
    // Pending drawing must be flushed before the raw pixels are read.
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    std::vector<cairo_rectangle_int_t> rects;
    for (int y = 0; y < size.cy; ++y) {
        // Samples one device pixel per logical pixel, the top-left one of each scale block,
        // clamped to the image.
        int py = std::min(height - 1, y * scale);
        // An ARGB32 pixel is a native-endian 32-bit word with alpha in the top byte. The threshold
        // 0x80 means at least half opaque.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + py * stride);
        int start = -1;
        // x runs one past the last column so that a run reaching the right edge is closed. The
        // region is built from one-pixel-high runs.
        for (int x = 0; x <= size.cx; ++x) {
            bool in = false;
            if (x < size.cx) {
                int px = std::min(width - 1, x * scale);
                in = (row[px] >> 24) >= 0x80;
            }
            if (in && start < 0)
                start = x;
            else if (!in && start >= 0) {
                rects.push_back({start, y, x - start, 1});
                start = -1;
            }
        }
    }
    return cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
}

}  // namespace

GtkNativeWindow::GtkNativeWindow(GtkHost& host, const NativeWindowParams& params, NativeWindowSink& sink)
    : host_(host),
      sink_(&sink),
      className_(params.className),
      rect_(params.rect)
{
    // Registered first, so the host treats this window as live while it is being built.
    host_.AddWindow(this);
    // A zero or negative width or height becomes 1.
    rect_.right = rect_.left + std::max(1, rect_.Width());
    rect_.bottom = rect_.top + std::max(1, rect_.Height());

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(window_);
    // The skin draws the caption, the border and the buttons.
    gtk_window_set_decorated(w, FALSE);
    // App-paintable stops GTK from painting a theme background under the kit's picture.
    gtk_widget_set_app_paintable(window_, TRUE);
    gtk_window_set_title(w, WideToUtf8(params.title).c_str());
    const std::string name = WideToUtf8(params.className);
    gtk_widget_set_name(window_, name.c_str());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(w, name.c_str(), name.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (auto* owner = dynamic_cast<GtkNativeWindow*>(params.owner)) {
        if (owner->window_) {
            gtk_window_set_transient_for(w, GTK_WINDOW(owner->window_));
            gtk_window_set_skip_taskbar_hint(w, TRUE);
            gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
        }
    }
    gtk_window_move(w, rect_.left, rect_.top);
    gtk_window_set_default_size(w, rect_.Width(), rect_.Height());
    // The default size covers the first mapping and the resize covers an already realized window.
    // Neither size is recorded in pendingSizes_.
    gtk_window_resize(w, rect_.Width(), rect_.Height());

    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK |
                                       GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                       GDK_STRUCTURE_MASK);
    g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(window_, "leave-notify-event", G_CALLBACK(OnCrossing), this);
    g_signal_connect(window_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroySignal), this);
    // Losing a grab ends the kit's capture, and the kit hears CaptureChanged once.
    g_signal_connect(window_, "grab-broken-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         auto* me = static_cast<GtkNativeWindow*>(self);
                         if (me->captured_) {
                             me->captured_ = false;
                             me->Send(msg::CaptureChanged, 0, 0);
                         }
                         return FALSE;
                     }),
                     this);

    // The input method gets its client window in OnRealize, when the GdkWindow exists.
    im_ = gtk_im_multicontext_new();
    g_signal_connect(im_, "commit", G_CALLBACK(OnImCommit), this);
}

GtkNativeWindow::~GtkNativeWindow()
{
    // Unregistered first, so dialogs opened over this window stop using it as an owner.
    host_.RemoveWindow(this);
    // When the kit never called Destroy, the sink is cleared and the handlers are cut before the
    // widget goes. The kit then hears neither Destroy nor NcDestroy.
    if (!destroyed_) {
        // Taken down without the kit's messages (the kit's window is going away itself).
        destroyed_ = true;
        sink_ = nullptr;
        if (window_) {
            g_signal_handlers_disconnect_by_data(window_, this);
            gtk_widget_destroy(window_);
            window_ = nullptr;
        }
    }
    if (tip_) gtk_widget_destroy(tip_);
    if (im_) {
        g_signal_handlers_disconnect_by_data(im_, this);
        g_object_unref(im_);
    }
    if (picture_) cairo_surface_destroy(picture_);
    if (shape_) cairo_region_destroy(shape_);
}

LResult GtkNativeWindow::Send(unsigned message, WParam wParam, LParam lParam)
{
    // Returns 0 once the sink is gone, which happens after NcDestroy or in the destructor.
    return sink_ ? sink_->OnNativeMessage(message, wParam, lParam) : 0;
}

// Runs at most once. Destroy reaches the kit while the widget still exists, and NcDestroy follows
// in FinishDestroy.
void GtkNativeWindow::Destroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    Send(msg::Destroy, 0, 0);
    if (window_) {
        // window_ is cleared and the handlers are cut before the widget is destroyed, so
        // OnDestroySignal does not run for this.
        GtkWidget* w = window_;
        window_ = nullptr;
        g_signal_handlers_disconnect_by_data(w, this);
        // The input method is detached from the GdkWindow before that window is destroyed.
        if (im_) gtk_im_context_set_client_window(im_, nullptr);
        gtk_widget_destroy(w);
    }
    FinishDestroy();
}

void GtkNativeWindow::FinishDestroy()
{
    visible_ = false;
    if (tip_) {
        gtk_widget_destroy(tip_);
        tip_ = nullptr;
        tipLabel_ = nullptr;
    }
    // The sink is cleared before NcDestroy is delivered, so any Send during or after it reaches
    // nothing.
    NativeWindowSink* sink = sink_;
    sink_ = nullptr;
    if (sink) sink->OnNativeMessage(msg::NcDestroy, 0, 0);
}

void GtkNativeWindow::OnDestroySignal(GtkWidget*, gpointer self)
{
    // GTK took the window down by itself (the display went away): the kit hears of it as usual.
    auto* me = static_cast<GtkNativeWindow*>(self);
    // Cleared even when already destroyed, because the widget no longer exists in either case.
    me->window_ = nullptr;
    if (me->destroyed_) return;
    me->destroyed_ = true;
    me->Send(msg::Destroy, 0, 0);
    me->FinishDestroy();
}

void GtkNativeWindow::Show(ShowCommand command)
{
    if (!window_) return;
    GtkWindow* w = GTK_WINDOW(window_);
    switch (command) {
    case ShowCommand::Hide:
        // Hiding also hides the tooltip. Minimizing below does the same, though it leaves visible_
        // set.
        gtk_widget_hide(window_);
        visible_ = false;
        ShowToolTip(std::wstring(), Rect());
        break;
    case ShowCommand::Show:
    case ShowCommand::ShowNoActivate:
    case ShowCommand::Restore:
        // Deiconify runs when the window is minimized or the command is Restore, and visible_ then
        // becomes true.
        if (minimized_ || command == ShowCommand::Restore) gtk_window_deiconify(w);
        minimized_ = false;
        // The window is re-placed at rect_ before showing, so the window manager's own placement
        // does not win.
        gtk_window_move(w, rect_.left, rect_.top);
        // Focus-on-map is turned off only for this show and restored just after.
        if (command == ShowCommand::ShowNoActivate) gtk_window_set_focus_on_map(w, FALSE);
        gtk_widget_show(window_);
        if (command != ShowCommand::ShowNoActivate) gtk_window_present(w);
        gtk_window_set_focus_on_map(w, TRUE);
        visible_ = true;
        break;
    case ShowCommand::Minimize:
        gtk_window_iconify(w);
        minimized_ = true;
        ShowToolTip(std::wstring(), Rect());
        break;
    }
}

// Stores the new screen rectangle (at least 1x1) and moves the GTK window. A pure move sends
// nothing to the kit.
void GtkNativeWindow::Move(const Rect& screenRect)
{
    Rect r = screenRect;
    r.right = r.left + std::max(1, r.Width());
    r.bottom = r.top + std::max(1, r.Height());
    const bool resized = r.Width() != rect_.Width() || r.Height() != rect_.Height();
    rect_ = r;
    if (window_) {
        gtk_window_move(GTK_WINDOW(window_), r.left, r.top);
        if (resized) {
            gtk_window_resize(GTK_WINDOW(window_), r.Width(), r.Height());
            // The requested size is remembered so its later configure echo is ignored. Only the
            // newest 16 are kept.
            pendingSizes_.push_back({r.Width(), r.Height()});
            if (pendingSizes_.size() > 16) pendingSizes_.erase(pendingSizes_.begin());
        }
    }
    if (resized) {
        UpdateShape();
        // A new size invalidates the whole client area and recomputes the shape for it.
        kitDirty_ = {0, 0, r.Width(), r.Height()};
        if (window_) gtk_widget_queue_draw(window_);
        // As the system does inside SetWindowPos: the kit hears of the new size at once.
        Send(msg::Size, size::Restored, MakeLParam(r.Width(), r.Height()));
    }
}

void GtkNativeWindow::SetTitle(const std::wstring& title)
{
    if (window_) gtk_window_set_title(GTK_WINDOW(window_), WideToUtf8(title).c_str());
}

void GtkNativeWindow::Activate()
{
    // A hidden window is never presented, which would also show it.
    if (window_ && visible_) gtk_window_present(GTK_WINDOW(window_));
}

// The rectangle is clipped to the client area and merged into kitDirty_. With a 200x100 window,
// {150,50,300,120} becomes {150,50,200,100}. An empty result does nothing.
void GtkNativeWindow::Invalidate(const Rect& rect)
{
    Rect r = rect.Intersect({0, 0, rect_.Width(), rect_.Height()});
    if (r.IsEmpty()) return;
    kitDirty_ = kitDirty_.Union(r);
    if (window_) gtk_widget_queue_draw_area(window_, r.left, r.top, r.Width(), r.Height());
}

bool GtkNativeWindow::EnsurePicture()
{
    const Size size{rect_.Width(), rect_.Height()};
    // The device scale factor sizes the image, e.g. 300x200 at scale 2 gives a 600x400 picture.
    const int scale = window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
    // The picture is recreated only when the logical size or scale changed.
    if (picture_ && pictureSize_ == size && pictureScale_ == scale) return true;
    if (picture_) cairo_surface_destroy(picture_);
    picture_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx * scale, size.cy * scale);
    // On failure there is no picture, and OnDraw and DrawNow skip painting.
    if (cairo_surface_status(picture_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture_);
        picture_ = nullptr;
        return false;
    }
    // The device scale lets the kit draw in logical pixels.
    cairo_surface_set_device_scale(picture_, scale, scale);
    pictureSize_ = size;
    pictureScale_ = scale;
    // A new picture holds nothing yet, so all of it must be painted.
    kitDirty_ = {0, 0, size.cx, size.cy};
    return true;
}

void GtkNativeWindow::PaintKit(const Rect& dirty)
{
    cairo_t* cr = cairo_create(picture_);
    cairo_rectangle(cr, dirty.left, dirty.top, dirty.Width(), dirty.Height());
    // The clip limits the clear and the kit's painting to the dirty rectangle. The rest of the
    // picture keeps earlier pixels.
    cairo_clip(cr);
    // What the kit leaves unpainted is see-through in a transparent window, white elsewhere.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (transparent_)
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    {
        CairoCanvas canvas(cr, pictureSize_);
        if (sink_) sink_->OnNativePaint(canvas, dirty);
    }
    cairo_destroy(cr);
    // Without a compositor the shape follows the picture's alpha, so it is recomputed after every
    // paint.
    if (transparent_ && !rgba_) UpdateShape();
}

// Paints the kit's pending dirty area into the picture, then copies the whole picture to the
// widget. It always returns TRUE, so no other draw handler runs.
gboolean GtkNativeWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    if (!me->sink_ || !me->EnsurePicture()) return TRUE;
    if (!me->kitDirty_.IsEmpty()) {
        Rect dirty = me->kitDirty_;
        me->kitDirty_ = Rect();
        me->PaintKit(dirty);
        if (!me->picture_) return TRUE;
    }
    cairo_save(cr);
    // With an RGBA visual, SOURCE copies the picture's alpha into the window. Otherwise the
    // picture is composited over white.
    if (me->rgba_) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    } else {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, me->picture_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return TRUE;
}

// Draws into the picture at once, outside the paint cycle, and only queues the copy to the screen.
// It neither clips nor clears kitDirty_.
void GtkNativeWindow::DrawNow(const std::function<void(Canvas&)>& draw)
{
    if (!EnsurePicture() || !draw) return;
    cairo_t* cr = cairo_create(picture_);
    {
        CairoCanvas canvas(cr, pictureSize_);
        draw(canvas);
    }
    cairo_destroy(cr);
    if (window_) gtk_widget_queue_draw(window_);
}

void GtkNativeWindow::UpdateShape()
{
    if (!window_) return;
    const Size size{rect_.Width(), rect_.Height()};
    cairo_region_t* region = nullptr;
    // An alpha shape is used only for a transparent window without a compositor, and only when the
    // picture matches the current size.
    if (transparent_ && !rgba_ && picture_ && pictureSize_ == size) region = AlphaRegion(picture_, size, pictureScale_);
    if (roundCorner_.cx > 0 && roundCorner_.cy > 0) {
        cairo_region_t* round = RoundRegion(size, roundCorner_);
        if (region) {
            cairo_region_intersect(region, round);
            cairo_region_destroy(round);
        } else {
            region = round;
        }
    }
    // No shape is wanted and none is set, so there is nothing to change.
    if (!region && !shape_) return;
    // An unchanged shape is not handed to GTK again.
    if (region && shape_ && cairo_region_equal(region, shape_)) {
        cairo_region_destroy(region);
        return;
    }
    if (shape_) cairo_region_destroy(shape_);
    shape_ = region;
    // A null region removes the shape, once round corners and transparency are both gone.
    gtk_widget_shape_combine_region(window_, shape_);
}

void GtkNativeWindow::SetRoundCorner(int width, int height)
{
    // Negative values become 0, and a 0 in either dimension turns round corners off.
    roundCorner_ = {std::max(0, width), std::max(0, height)};
    UpdateShape();
}

void GtkNativeWindow::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    rgba_ = false;
    // A visual can only be set before realization. Later calls, or no compositor, leave rgba_
    // false and use the alpha shape instead.
    if (transparent && window_ && !gtk_widget_get_realized(window_)) {
        // With a compositor the window itself has an alpha channel; without one the picture's
        // opaque part becomes the window's shape.
        GdkScreen* screen = gtk_widget_get_screen(window_);
        GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
        if (visual && gdk_screen_is_composited(screen)) {
            gtk_widget_set_visual(window_, visual);
            rgba_ = true;
        }
    }
    // The whole client area is repainted, so the clear colour (see-through or white) applies
    // everywhere.
    kitDirty_ = {0, 0, rect_.Width(), rect_.Height()};
    if (window_) gtk_widget_queue_draw(window_);
}

void GtkNativeWindow::SetCursor(CursorKind cursor)
{
    // Repeated requests for the same cursor are skipped. OnRealize resets cursorSet_ so a new
    // GdkWindow gets the cursor.
    if (cursorSet_ && cursor == cursor_) return;
    // Before realization there is no GdkWindow, and the request is dropped without being
    // remembered.
    if (!window_ || !gtk_widget_get_realized(window_)) return;
    GdkWindow* gdkWindow = gtk_widget_get_window(window_);
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), CursorName(cursor));
    gdk_window_set_cursor(gdkWindow, c);
    if (c) g_object_unref(c);
    cursor_ = cursor;
    cursorSet_ = true;
}

// Empty text, a missing widget or a hidden window hides the tooltip. The popup is made once and
// reused.
void GtkNativeWindow::ShowToolTip(const std::wstring& text, const Rect& anchor)
{
    if (text.empty() || !window_ || !visible_) {
        if (tip_) gtk_widget_hide(tip_);
        return;
    }
    if (!tip_) {
        tip_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_type_hint(GTK_WINDOW(tip_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_style_context_add_class(gtk_widget_get_style_context(tip_), "tooltip");
        tipLabel_ = gtk_label_new(nullptr);
        gtk_widget_set_margin_start(tipLabel_, 6);
        gtk_widget_set_margin_end(tipLabel_, 6);
        gtk_widget_set_margin_top(tipLabel_, 3);
        gtk_widget_set_margin_bottom(tipLabel_, 3);
        gtk_container_add(GTK_CONTAINER(tip_), tipLabel_);
        gtk_window_set_transient_for(GTK_WINDOW(tip_), GTK_WINDOW(window_));
    }
    gtk_label_set_text(GTK_LABEL(tipLabel_), WideToUtf8(text).c_str());
    // The anchor is in client coordinates, and the tip goes 4 px below it in screen terms. With
    // rect_ at 100,50 and anchor {10,20,60,40}, the tip lands at 110,94.
    gtk_window_move(GTK_WINDOW(tip_), rect_.left + anchor.left, rect_.top + anchor.bottom + 4);
    gtk_widget_show_all(tip_);
}

// Only buttons 1 and 3 and Shift and Control are reported.
std::uintptr_t GtkNativeWindow::MouseKeys(unsigned state) const
{
    std::uintptr_t keys = 0;
    if (state & GDK_BUTTON1_MASK) keys |= mk::LButton;
    if (state & GDK_BUTTON3_MASK) keys |= mk::RButton;
    if (state & GDK_SHIFT_MASK) keys |= mk::Shift;
    if (state & GDK_CONTROL_MASK) keys |= mk::Control;
    return keys;
}

gboolean GtkNativeWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    // Double and triple presses come after the ordinary ones; the kit tells double clicks itself.
    if (!me->sink_ || !me->window_ || !me->enabled_ ||
        (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE))
        return TRUE;
    // Floor keeps fractional positions left of or above the window negative instead of rounding
    // them to 0.
    const int x = static_cast<int>(std::floor(event->x));
    const int y = static_cast<int>(std::floor(event->y));
    const LParam pos = MakeLParam(x, y);
    const bool press = event->type == GDK_BUTTON_PRESS;
    if (event->button == 1) {
        if (press) {
            // The hit test takes screen coordinates, built from rect_ and the client position.
            LResult where = me->Send(msg::NcHitTest, 0, MakeLParam(me->rect_.left + x, me->rect_.top + y));
            GdkWindowEdge edge;
            CursorKind cursor;
            // window_ is re-checked because the kit may have destroyed the window while handling
            // the hit test.
            if (me->window_ && where == hit::Caption) {
                gtk_window_begin_move_drag(GTK_WINDOW(me->window_), 1, static_cast<int>(event->x_root),
                                           static_cast<int>(event->y_root), event->time);
                return TRUE;
            }
            if (me->window_ && EdgeOfHit(where, &edge, &cursor)) {
                gtk_window_begin_resize_drag(GTK_WINDOW(me->window_), edge, 1, static_cast<int>(event->x_root),
                                             static_cast<int>(event->y_root), event->time);
                return TRUE;
            }
            // GDK's state mask describes the buttons before this event, so the pressed button is
            // added here and removed on release.
            me->Send(msg::LButtonDown, me->MouseKeys(event->state) | mk::LButton, pos);
        } else {
            me->Send(msg::LButtonUp, me->MouseKeys(event->state) & ~static_cast<std::uintptr_t>(mk::LButton), pos);
        }
    } else if (event->button == 3) {
        // Only buttons 1 and 3 reach the kit, and the middle and extra buttons are dropped.
        if (press)
            me->Send(msg::RButtonDown, me->MouseKeys(event->state) | mk::RButton, pos);
        else
            me->Send(msg::RButtonUp, me->MouseKeys(event->state) & ~static_cast<std::uintptr_t>(mk::RButton), pos);
    }
    return TRUE;
}

gboolean GtkNativeWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    if (!me->sink_ || !me->enabled_) return TRUE;
    const int x = static_cast<int>(std::floor(event->x));
    const int y = static_cast<int>(std::floor(event->y));
    me->Send(msg::MouseMove, me->MouseKeys(event->state), MakeLParam(x, y));
    // sink_ is re-checked because MouseMove may have destroyed the window. Sizing cursors are set
    // only while no button is held.
    if (me->sink_ && !(event->state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK))) {
        // The sizing border shows the sizing cursors, as the system's frame would.
        LResult where = me->Send(msg::NcHitTest, 0, MakeLParam(me->rect_.left + x, me->rect_.top + y));
        GdkWindowEdge edge;
        CursorKind cursor;
        if (EdgeOfHit(where, &edge, &cursor)) me->SetCursor(cursor);
    }
    return TRUE;
}

gboolean GtkNativeWindow::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    // Leaving into a child window is not a real leave and is ignored.
    if (event->type == GDK_LEAVE_NOTIFY && event->detail != GDK_NOTIFY_INFERIOR) me->Send(msg::MouseLeave, 0, 0);
    return FALSE;
}

gboolean GtkNativeWindow::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    if (!me->sink_ || !me->enabled_) return TRUE;
    int delta = 0;
    // Each discrete notch is worth 120. A smooth delta_y of 0.5 (downward) gives -60. Horizontal
    // scrolling gives 0 and is dropped.
    switch (event->direction) {
    case GDK_SCROLL_UP: delta = 120; break;
    case GDK_SCROLL_DOWN: delta = -120; break;
    case GDK_SCROLL_SMOOTH: delta = static_cast<int>(std::lround(-event->delta_y * 120.0)); break;
    default: break;
    }
    if (delta == 0) return TRUE;
    const LParam keys = static_cast<LParam>(me->MouseKeys(event->state));
    // The wParam carries the keys and the delta packed the same way MakeLParam packs x and y.
    me->Send(msg::MouseWheel, static_cast<WParam>(MakeLParam(static_cast<int>(keys), delta)),
             MakeLParam(static_cast<int>(std::floor(event->x)), static_cast<int>(std::floor(event->y))));
    return TRUE;
}

// Sends one Char per Unicode code point. Invalid UTF-8 sends nothing, and the loop stops if a Char
// destroys the window.
void GtkNativeWindow::CommitText(const std::string& utf8)
{
    glong count = 0;
    gunichar* chars = g_utf8_to_ucs4(utf8.c_str(), -1, nullptr, &count, nullptr);
    if (!chars) return;
    for (glong i = 0; i < count && sink_; ++i) Send(msg::Char, static_cast<WParam>(chars[i]), 0);
    g_free(chars);
}

void GtkNativeWindow::OnImCommit(GtkIMContext*, const char* text, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    if (!text) return;
    // Outside the filter (composition finishing later, for example), text goes out at once, but
    // only if the window is enabled.
    if (me->inFilter_)
        me->filtered_ += text;  // delivered after the key's KeyDown, as the system orders them
    else if (me->enabled_)
        me->CommitText(text);
}

gboolean GtkNativeWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    if (!me->sink_ || !me->enabled_) return TRUE;
    const unsigned vk = VirtualKey(event->keyval);
    const LParam mods = KeyMods(event->state);
    // With Ctrl or Alt a key is a command, never text.
    const bool maybeText = (mods & (keymod::Control | keymod::Alt)) == 0;
    if (event->type == GDK_KEY_PRESS) {
        // Alt+F4 becomes the system close command instead of a key.
        if (vk == key::F4 && (mods & keymod::Alt)) {
            me->Send(msg::SysCommand, sc::Close, 0);
            return TRUE;
        }
        if (maybeText && me->im_) {
            // While filtering, commits are buffered so that KeyDown reaches the kit before the
            // Char messages.
            me->inFilter_ = true;
            me->filtered_.clear();
            gboolean used = gtk_im_context_filter_keypress(me->im_, event);
            me->inFilter_ = false;
            if (used) {
                std::string text;
                text.swap(me->filtered_);
                // When the input method takes the key but commits nothing, it is composing, and
                // the kit gets neither KeyDown nor text.
                if (!text.empty()) {
                    if (vk) me->Send(msg::KeyDown, vk, mods);
                    me->CommitText(text);
                }
                return TRUE;  // otherwise the input method is composing
            }
        }
        if (vk) me->Send(msg::KeyDown, vk, mods);
    } else {
        // A release the input method takes is swallowed, with no KeyUp.
        if (maybeText && me->im_ && gtk_im_context_filter_keypress(me->im_, event)) return TRUE;
        if (vk) me->Send(msg::KeyUp, vk, mods);
    }
    return TRUE;
}

gboolean GtkNativeWindow::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    // Gaining focus sends Activate then SetFocus. Losing it ends capture first, then sends
    // KillFocus and Activate 0.
    if (event->in) {
        if (me->im_) gtk_im_context_focus_in(me->im_);
        me->Send(msg::Activate, 1, 0);
        me->Send(msg::SetFocus, 0, 0);
    } else {
        if (me->im_) gtk_im_context_focus_out(me->im_);
        if (me->captured_) {
            me->captured_ = false;
            me->Send(msg::CaptureChanged, 0, 0);
        }
        me->Send(msg::KillFocus, 0, 0);
        me->Send(msg::Activate, 0, 0);
    }
    return FALSE;
}

// Example: the kit moves to 300x200 and then to 400x250. When 300x200 arrives it is found pending,
// the entries up to and including it are dropped, and nothing is reported. When 400x250 arrives it
// equals rect_, so the list is cleared and only the position is taken. A 500x300 from a border
// drag matches neither and is sent as msg::Size.
gboolean GtkNativeWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    const Size size{std::max(1, event->width), std::max(1, event->height)};
    const Size current{me->rect_.Width(), me->rect_.Height()};
    // Our own earlier resizes arrive late; only a size nobody asked for (the user dragged the border,
    // the window manager constrained it) is news for the kit.
    auto pending = std::find(me->pendingSizes_.begin(), me->pendingSizes_.end(), size);
    if (size == current) {
        me->pendingSizes_.clear();
    } else if (pending != me->pendingSizes_.end()) {
        me->pendingSizes_.erase(me->pendingSizes_.begin(), pending + 1);
        return FALSE;
    }
    // Both an unrequested size and a current one store the reported position. Skipped echoes keep
    // rect_ unchanged.
    me->rect_ = {event->x, event->y, event->x + size.cx, event->y + size.cy};
    if (size != current) {
        me->pendingSizes_.clear();
        me->UpdateShape();
        me->kitDirty_ = {0, 0, size.cx, size.cy};
        me->Send(msg::Size, size::Restored, MakeLParam(size.cx, size.cy));
    }
    return FALSE;
}

gboolean GtkNativeWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    // Only the iconified bit matters here. Minimizing sends Minimized with lParam 0, and restoring
    // sends Restored with the stored size.
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        bool minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        if (minimized != me->minimized_) {
            me->minimized_ = minimized;
            me->Send(msg::Size, minimized ? size::Minimized : size::Restored,
                     minimized ? 0 : MakeLParam(me->rect_.Width(), me->rect_.Height()));
        }
    }
    return FALSE;
}

// Returning TRUE keeps GTK from destroying the window. A disabled window ignores the close.
gboolean GtkNativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    // The window manager's close: the kit decides, as with the system close command.
    auto* me = static_cast<GtkNativeWindow*>(self);
    if (me->enabled_) me->Send(msg::SysCommand, sc::Close, 0);
    return TRUE;
}

void GtkNativeWindow::OnRealize(GtkWidget* widget, gpointer self)
{
    auto* me = static_cast<GtkNativeWindow*>(self);
    // This is the first point where the window has a GdkWindow. The input method is bound to it
    // and any existing shape is applied.
    if (me->im_) gtk_im_context_set_client_window(me->im_, gtk_widget_get_window(widget));
    if (me->shape_) gtk_widget_shape_combine_region(widget, me->shape_);
    me->cursorSet_ = false;
}

}  // namespace uikit
