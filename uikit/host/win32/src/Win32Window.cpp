/*
 * Wraps one HWND per kit window and turns Windows messages into kit messages for a
 * NativeWindowSink. WindowProc finds the object through GWLP_USERDATA, linked at WM_NCCREATE. Send
 * stays silent until Create sets ready_ and again once sink_ is cleared. Painting goes into a
 * retained 32-bit top-down DIB through GdiCanvas. The dirty part is cleared and repainted, then
 * copied to the screen; DrawNow draws over the retained picture at once. UpdateRegion shapes the
 * window from the picture's alpha and the round corners and caches the result under a key. The
 * object owns the tooltip window, the back buffer and the loaded icons.
 */
#include "Win32Window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "uikit/GdiCanvas.h"
#include "uikit/Win32Host.h"

namespace uikit {

namespace {

HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

// One window class per name; the first window of a name decides its class style.
bool RegisterClassOnce(const std::wstring& name, unsigned classStyle, WNDPROC proc)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(Instance(), name.c_str(), &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    return RegisterClassExW(&wc) != 0;
}

// Any kind not listed, Arrow included, maps to the arrow cursor.
LPCWSTR CursorId(CursorKind kind)
{
    switch (kind) {
    case CursorKind::Hand: return IDC_HAND;
    case CursorKind::IBeam: return IDC_IBEAM;
    case CursorKind::SizeWE: return IDC_SIZEWE;
    case CursorKind::SizeNS: return IDC_SIZENS;
    case CursorKind::SizeNWSE: return IDC_SIZENWSE;
    case CursorKind::SizeNESW: return IDC_SIZENESW;
    case CursorKind::SizeAll: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

// The region of the pixels that are at least half opaque.
HRGN AlphaRegion(const std::uint32_t* bits, Size size)
{
    // Collects horizontal runs of opaque pixels, one rectangle one pixel high each, in rows of
    // size.cx pixels. Running x up to size.cx closes a run that reaches the right edge. For
    // example, a row with alpha 00 FF FF 40 gives RECT{1, y, 3, y + 1}.
    std::vector<RECT> rects;
    for (int y = 0; y < size.cy; ++y) {
        const std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * size.cx;
        int start = -1;
        for (int x = 0; x <= size.cx; ++x) {
            bool in = x < size.cx && (row[x] >> 24) >= 0x80;
            if (in && start < 0)
                start = x;
            else if (!in && start >= 0) {
                rects.push_back(RECT{start, y, x, y + 1});
                start = -1;
            }
        }
    }
    // RGNDATA is the header followed directly by the rectangles. With no opaque pixel the count is
    // zero, giving an empty region.
    std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(rects.size());
    header->nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    header->rcBound = RECT{0, 0, size.cx, size.cy};
    if (!rects.empty()) std::memcpy(data.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
}

}  // namespace

Win32Window::Win32Window(Win32Host& host, NativeWindowSink& sink)
    : host_(host),
      sink_(&sink),
      cursor_(LoadCursorW(nullptr, IDC_ARROW))
{}

std::unique_ptr<Win32Window> Win32Window::Create(Win32Host& host, const NativeWindowParams& params,
                                                 NativeWindowSink& sink)
{
    // Windows that name no class share the default one.
    const std::wstring className = params.className.empty() ? std::wstring(L"UIKIT_UI_Frame") : params.className;
    if (!RegisterClassOnce(className, params.classStyle, WindowProc)) return nullptr;
    std::unique_ptr<Win32Window> window(new Win32Window(host, sink));
    HWND owner = nullptr;
    if (auto* o = dynamic_cast<Win32Window*>(params.owner)) owner = o->hwnd_;
    const Rect& r = params.rect;
    HWND hwnd = CreateWindowExW(
        params.exStyle, className.c_str(), params.title.c_str(), params.style & ~static_cast<unsigned>(WS_VISIBLE),
        r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()), owner, nullptr, Instance(), window.get());
    if (!hwnd) return nullptr;
    // Messages during CreateWindowExW reach OnMessage but not the sink; from here on Send forwards
    // them.
    window->ready_ = true;
    return window;
}

Win32Window::~Win32Window()
{
    if (hwnd_) {
        // Taken down without the kit's messages (the kit's window is going away itself).
        sink_ = nullptr;
        DestroyWindow(hwnd_);
    }
    if (backDc_) {
        // The original bitmap is selected back so that the DIB is no longer selected when it is
        // deleted.
        SelectObject(backDc_, backOld_);
        DeleteObject(backBitmap_);
        DeleteDC(backDc_);
    }
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

LResult Win32Window::Send(unsigned message, WParam wParam, LParam lParam)
{
    return (sink_ && ready_) ? sink_->OnNativeMessage(message, wParam, lParam) : 0;
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that come before WM_NCCREATE, or after WM_NCDESTROY clears the link, have no object
    // and go to DefWindowProcW.
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LParam Win32Window::KeyMods() const
{
    LParam mods = 0;
    // A negative GetKeyState means the key was down when the current message was queued.
    if (GetKeyState(VK_SHIFT) < 0) mods |= keymod::Shift;
    if (GetKeyState(VK_CONTROL) < 0) mods |= keymod::Control;
    if (GetKeyState(VK_MENU) < 0) mods |= keymod::Alt;
    return mods;
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = hwnd_;
    switch (message) {
    // The skin is the whole window: no system frame, caption or frame painting.
    case WM_NCCALCSIZE:
        // Returning 0 for the valid-rectangle form makes the client area the whole window
        // rectangle.
        if (wParam) return 0;
        break;
    case WM_NCPAINT: return 0;
    case WM_NCACTIVATE: return DefWindowProcW(hwnd, message, wParam, -1);  // -1: do not paint a frame
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) return 0;  // a double click on the skin's caption does not maximise
        break;
    case WM_NCHITTEST:
        // The kit returns the hit code, so its skin decides where caption, borders and client lie.
        if (sink_ && ready_) return static_cast<LRESULT>(Send(msg::NcHitTest, 0, lParam));
        break;
    // Claims the background erased; Paint covers every dirty pixel itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_SETCURSOR:
        // Only the client area takes the kit's cursor; frame hit codes keep the system's sizing
        // cursors.
        if (LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(cursor_);
            return TRUE;
        }
        break;
    case WM_SIZE:
        // The shape is recomputed for the new size except when minimised.
        if (wParam != SIZE_MINIMIZED) UpdateRegion();
        Send(msg::Size, wParam, lParam);
        return 0;
    // No return here: DefWindowProcW still handles activation.
    case WM_ACTIVATE: Send(msg::Activate, LOWORD(wParam) == WA_INACTIVE ? 0 : 1, 0); break;
    case WM_SETFOCUS: Send(msg::SetFocus, 0, 0); return 0;
    case WM_KILLFOCUS: Send(msg::KillFocus, 0, 0); return 0;
    case WM_MOUSEMOVE:
        // Leave tracking must be re-armed after each WM_MOUSELEAVE, which clears tracking_.
        if (!tracking_) {
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
            tracking_ = TrackMouseEvent(&tme) != FALSE;
        }
        Send(msg::MouseMove, wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        Send(msg::MouseLeave, 0, 0);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    // Button messages go to the kit with their Windows id and parameters unchanged.
    case WM_RBUTTONUP: Send(message, wParam, lParam); return 0;
    case WM_MOUSEWHEEL: {
        // The kit takes the pointer in client coordinates.
        POINT pt{LowSigned(lParam), HighSigned(lParam)};
        ScreenToClient(hwnd, &pt);
        Send(msg::MouseWheel, wParam, MakeLParam(pt.x, pt.y));
        return 0;
    }
    case WM_CAPTURECHANGED: Send(msg::CaptureChanged, 0, 0); return 0;
    case WM_KEYDOWN:
    // The lParam carrying repeat count and scan code is replaced by the modifier mask.
    case WM_KEYUP: Send(message, wParam, KeyMods()); return 0;
    case WM_CHAR: {
        const wchar_t unit = static_cast<wchar_t>(wParam);
        // A high surrogate is held until its low half arrives. For example, U+1F600 comes as D83D
        // then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low half with no held high half
        // is dropped.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return 0;
        }
        WParam cp = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!highSurrogate_) return 0;
            cp = 0x10000 + ((static_cast<WParam>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
        }
        highSurrogate_ = 0;
        Send(msg::Char, cp, KeyMods());
        return 0;
    }
    case WM_SYSCOMMAND:
        // The kit decides closing, minimising and restoring; moving, sizing and the rest are the system's.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
        case SC_MINIMIZE:
        case SC_RESTORE:
            // Here the kit's result replaces DefWindowProcW, so these commands act only as the kit
            // decides.
            if (sink_ && ready_) return static_cast<LRESULT>(Send(msg::SysCommand, wParam, lParam));
            break;
        default: break;
        }
        break;
    case WM_CLOSE:
        // A close that did not come through the kit (task manager, a shutdown): the window decides.
        Send(msg::SysCommand, SC_CLOSE, 0);
        return 0;
    // The system's modal move or size loop starts here; the pump timer keeps the kit's queue
    // running until WM_EXITSIZEMOVE.
    case WM_ENTERSIZEMOVE: host_.EnterForeignLoop(); break;
    case WM_EXITSIZEMOVE: host_.LeaveForeignLoop(); break;
    case WM_DESTROY:
        // The tooltip owned by this window is destroyed before the kit hears WM_DESTROY.
        if (tip_) {
            DestroyWindow(tip_);
            tip_ = nullptr;
        }
        Send(msg::Destroy, 0, 0);
        return 0;
    case WM_NCDESTROY: {
        // The link and hwnd_ are cleared, and the sink is taken into a local, before the call.
        // Nothing after the call touches the object, since the kit may delete it inside.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        NativeWindowSink* sink = ready_ ? sink_ : nullptr;
        sink_ = nullptr;
        if (sink) sink->OnNativeMessage(msg::NcDestroy, 0, 0);  // the last call: the kit may delete its window
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Win32Window::EnsureBackBuffer(Size size)
{
    // A 1x1 minimum. A fresh buffer keeps the old one on failure and sets backFresh_, which makes
    // the next paint cover the whole client.
    size.cx = std::max(1, size.cx);
    size.cy = std::max(1, size.cy);
    if (backDc_ && backSize_ == size) return true;
    if (!backDc_) backDc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size.cx;
    // A negative height makes the DIB top-down, so row y starts at backBits_ + y * cx as the
    // drawing code indexes it.
    bi.bmiHeader.biHeight = -size.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(backDc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    if (backBitmap_) {
        SelectObject(backDc_, backOld_);
        DeleteObject(backBitmap_);
    }
    backBitmap_ = bitmap;
    backOld_ = SelectObject(backDc_, backBitmap_);
    backBits_ = static_cast<std::uint32_t*>(bits);
    backSize_ = size;
    backFresh_ = true;
    return true;
}

void Win32Window::Paint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint are paired even for an empty client, so the update region is
    // validated.
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    const Size size{client.right, client.bottom};
    if (size.cx > 0 && size.cy > 0 && EnsureBackBuffer(size)) {
        Rect dirty{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
        // A new buffer holds no picture yet, so the whole client is painted whatever rcPaint says.
        if (backFresh_) dirty = {0, 0, size.cx, size.cy};
        backFresh_ = false;
        dirty = dirty.Intersect({0, 0, size.cx, size.cy});
        if (!dirty.IsEmpty()) {
            // What the kit leaves unpainted is see-through in a transparent window, white elsewhere.
            const std::uint32_t clear = transparent_ ? 0u : 0xFFFFFFFFu;
            for (int y = dirty.top; y < dirty.bottom; ++y)
                std::fill_n(backBits_ + static_cast<std::ptrdiff_t>(y) * size.cx + dirty.left, dirty.Width(), clear);
            {
                GdiCanvas canvas(backBits_, size, size.cx);
                canvas.PushClip(dirty);
                // Drawing is clipped to the dirty part, which was just cleared.
                if (sink_) sink_->OnNativePaint(canvas, dirty);
                canvas.PopClip();
            }
            // Pending GDI drawing is flushed into the DIB before it is copied to the screen.
            GdiFlush();
            // hwnd_ is checked again because WM_NCDESTROY clears it if the window is destroyed
            // during the paint callback.
            if (hwnd_)
                BitBlt(dc, dirty.left, dirty.top, dirty.Width(), dirty.Height(), backDc_, dirty.left, dirty.top,
                       SRCCOPY);
        }
    }
    if (hwnd_) EndPaint(hwnd_, &ps);
    // A transparent window's shape follows the alpha that was just painted.
    if (transparent_ && hwnd_) UpdateRegion();
}

void Win32Window::UpdateRegion()
{
    if (!hwnd_) return;
    RECT client;
    GetClientRect(hwnd_, &client);
    const Size size{client.right, client.bottom};
    HRGN region = nullptr;
    std::vector<std::uint32_t> key;
    // The key holds the size, one bit per pixel set for alpha of at least 0x80, packed 32 to a
    // word, and a final partial word. A 40x10 client gives 12 full words plus one holding 16 bits.
    if (transparent_ && backBits_ && backSize_ == size) {
        // The shape follows the picture: only rebuilt when the opaque part changed.
        key.reserve(static_cast<std::size_t>(size.cx) * size.cy / 32 + 2);
        key.push_back(static_cast<std::uint32_t>(size.cx));
        key.push_back(static_cast<std::uint32_t>(size.cy));
        std::uint32_t word = 0;
        int bit = 0;
        for (int i = 0; i < size.cx * size.cy; ++i) {
            word = (word << 1) | ((backBits_[i] >> 24) >= 0x80 ? 1u : 0u);
            if (++bit == 32) {
                key.push_back(word);
                word = 0;
                bit = 0;
            }
        }
        key.push_back(word);
    }
    // Corners and size close the key, so an opaque window rebuilds its region only when they
    // change.
    key.push_back(static_cast<std::uint32_t>(roundCorner_.cx));
    key.push_back(static_cast<std::uint32_t>(roundCorner_.cy));
    key.push_back(static_cast<std::uint32_t>(size.cx));
    key.push_back(static_cast<std::uint32_t>(size.cy));
    // An unchanged key skips the costly AlphaRegion and SetWindowRgn.
    if (key == regionKey_) return;
    regionKey_ = key;
    if (transparent_ && backBits_ && backSize_ == size) region = AlphaRegion(backBits_, size);
    // A zero in either corner size means no rounding. When both shapes apply, the window keeps
    // only their intersection.
    if (roundCorner_.cx > 0 && roundCorner_.cy > 0) {
        HRGN round = CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, roundCorner_.cx, roundCorner_.cy);
        if (region) {
            CombineRgn(region, region, round, RGN_AND);
            DeleteObject(round);
        } else {
            region = round;
        }
    }
    // The system owns the region once set (also when it is null: no shape).
    SetWindowRgn(hwnd_, region, IsWindowVisible(hwnd_));
}

void Win32Window::Destroy()
{
    // The kit's Destroy and NcDestroy reach it through OnMessage during this call.
    if (hwnd_) DestroyWindow(hwnd_);  // WM_DESTROY and WM_NCDESTROY reach the kit from here
}

void Win32Window::Show(ShowCommand command)
{
    if (!hwnd_) return;
    switch (command) {
    case ShowCommand::Hide:
        // Hiding and minimising also hide any tooltip shown.
        ShowToolTip(std::wstring(), Rect());
        ShowWindow(hwnd_, SW_HIDE);
        break;
    case ShowCommand::Show:
        // A minimised window is restored rather than just shown, then brought to the foreground.
        ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(hwnd_);
        break;
    case ShowCommand::ShowNoActivate: ShowWindow(hwnd_, SW_SHOWNA); break;
    case ShowCommand::Minimize:
        ShowToolTip(std::wstring(), Rect());
        ShowWindow(hwnd_, SW_MINIMIZE);
        break;
    case ShowCommand::Restore:
        ShowWindow(hwnd_, SW_RESTORE);
        SetForegroundWindow(hwnd_);
        break;
    }
}

// The queries from here on report false or zero rectangles once hwnd_ is gone.
bool Win32Window::IsVisible() const
{
    return hwnd_ && IsWindowVisible(hwnd_);
}

bool Win32Window::IsMinimized() const
{
    return hwnd_ && IsIconic(hwnd_);
}

Rect Win32Window::GetWindowRect() const
{
    RECT r = {};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return {r.left, r.top, r.right, r.bottom};
}

Size Win32Window::GetClientSize() const
{
    RECT r = {};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return {r.right, r.bottom};
}

void Win32Window::Move(const Rect& screenRect)
{
    // Negative widths and heights are clamped to zero, and neither Z order nor activation changes.
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, screenRect.left, screenRect.top, std::max(0, screenRect.Width()),
                     std::max(0, screenRect.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetTitle(const std::wstring& title)
{
    if (hwnd_) SetWindowTextW(hwnd_, title.c_str());
}

void Win32Window::Enable(bool enable)
{
    if (hwnd_) EnableWindow(hwnd_, enable ? TRUE : FALSE);
}

bool Win32Window::IsEnabled() const
{
    return hwnd_ && IsWindowEnabled(hwnd_);
}

void Win32Window::Activate()
{
    if (!hwnd_) return;
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
}

void Win32Window::Invalidate(const Rect& rect)
{
    if (!hwnd_ || rect.IsEmpty()) return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    // FALSE: no erase; Paint clears the dirty part itself.
    InvalidateRect(hwnd_, &r, FALSE);
}

void Win32Window::DrawNow(const std::function<void(Canvas&)>& draw)
{
    if (!hwnd_ || !draw) return;
    const Size size = GetClientSize();
    // EnsureBackBuffer may also resize here, which sets backFresh_ and sends the work to the next
    // paint.
    if (size.cx <= 0 || size.cy <= 0 || !EnsureBackBuffer(size) || backFresh_)
        return;  // nothing shown yet to draw over: the coming paint draws everything
    {
        GdiCanvas canvas(backBits_, size, size.cx);
        // Draws over the retained picture with no clearing or clip, then copies the whole client
        // to the screen.
        draw(canvas);
    }
    GdiFlush();
    if (HDC dc = GetDC(hwnd_)) {
        BitBlt(dc, 0, 0, size.cx, size.cy, backDc_, 0, 0, SRCCOPY);
        ReleaseDC(hwnd_, dc);
    }
}

void Win32Window::SetCapture(bool capture)
{
    if (!hwnd_) return;
    // Releases only when this window holds the capture, leaving another window's capture alone.
    if (capture)
        ::SetCapture(hwnd_);
    else if (GetCapture() == hwnd_)
        ReleaseCapture();
}

void Win32Window::SetCursor(CursorKind cursor)
{
    // WM_SETCURSOR applies cursor_ later; it is set at once only when the pointer is over this
    // window.
    cursor_ = LoadCursorW(nullptr, CursorId(cursor));
    POINT pt;
    if (hwnd_ && GetCursorPos(&pt) && WindowFromPoint(pt) == hwnd_) ::SetCursor(cursor_);
}

void Win32Window::ShowToolTip(const std::wstring& text, const Rect& anchor)
{
    if (!hwnd_) return;
    // Empty text only deactivates the tooltip; its window stays for reuse.
    if (text.empty()) {
        if (tip_) {
            TOOLINFOW ti = {};
            ti.cbSize = TTTOOLINFOW_V1_SIZE;
            ti.hwnd = hwnd_;
            ti.uId = 1;
            SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
        }
        return;
    }
    TOOLINFOW ti = {};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = hwnd_;
    ti.uId = 1;
    // The text lives in tipText_, so the pointer handed to the tooltip outlives this call.
    tipText_ = text;
    ti.lpszText = const_cast<wchar_t*>(tipText_.c_str());
    // Created lazily, owned by this window and destroyed in WM_DESTROY; a single tool, id 1, is
    // added. Lines wrap at 400 pixels.
    if (!tip_) {
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, Instance(),
                               nullptr);
        if (!tip_) return;
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    // Placed 4 pixels below the anchor's bottom-left, in screen coordinates.
    POINT pt{anchor.left, anchor.bottom + 4};
    ClientToScreen(hwnd_, &pt);
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
    SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void Win32Window::SetRoundCorner(int width, int height)
{
    // Negative sizes are clamped to zero.
    roundCorner_ = {std::max(0, width), std::max(0, height)};
    UpdateRegion();
}

void Win32Window::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    // Clearing the key forces a rebuild, and the full invalidate repaints every pixel with the new
    // clear value.
    regionKey_.clear();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateRegion();
}

void Win32Window::SetIcon(unsigned resourceId)
{
    if (!hwnd_) return;
    auto load = [&](int cx, int cy) {
        return static_cast<HICON>(
            LoadImageW(Instance(), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    };
    HICON big = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    HICON small = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    if (big) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // An old icon is destroyed only when its replacement loaded, so a failed load keeps the
    // current one. The kept icons are destroyed in the destructor.
    if (bigIcon_ && big) DestroyIcon(bigIcon_);
    if (smallIcon_ && small) DestroyIcon(smallIcon_);
    if (big) bigIcon_ = big;
    if (small) smallIcon_ = small;
}

}  // namespace uikit
