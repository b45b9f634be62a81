// Basic value types of the kit and the message numbers every host speaks.
//
// Message, style, key and hit-test numbers are the Win32 values, so the Win32 host can pass native
// messages through unchanged and the windows' code reads like any Windows program. The kit never
// includes an OS header: the names live in small namespaces (uikit::msg, uikit::key, ...) and do
// not collide with windows.h macros.
#pragma once

#include <cstdint>
#include <string>

namespace uikit {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// A window of the kit, valid as a number on every thread. 0 is no window. Handles are never reused
// within a process, so a message posted to a window that is gone is dropped, never misdelivered.
using WindowHandle = std::uintptr_t;
constexpr WindowHandle NoWindow = 0;

// 0xAARRGGBB, not premultiplied. An alpha of 0 in a layout colour means "opaque" only where the
// layout parser says so (colours written with six hex digits get alpha 0xFF).
using Color = std::uint32_t;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size& a, const Size& b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const Size& a, const Size& b) { return !(a == b); }
};

// Half-open: right and bottom are outside, as with Win32 RECT.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Shrinks by the four margins of `inset` (left, top, right, bottom).
    Rect Deflate(const Rect& inset) const
    {
        return {left + inset.left, top + inset.top, right - inset.right, bottom - inset.bottom};
    }
    // Empty result (all zero) when the two do not overlap.
    Rect Intersect(const Rect& o) const;
    Rect Union(const Rect& o) const;
    friend bool operator==(const Rect& a, const Rect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

inline LParam MakeLParam(int low, int high)
{
    return static_cast<LParam>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                                          ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16)));
}
// Signed 16-bit halves, as GET_X_LPARAM / GET_Y_LPARAM.
inline int LowSigned(LParam l)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(l) & 0xFFFFu);
}
inline int HighSigned(LParam l)
{
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFFu);
}
inline Point PointFromLParam(LParam l)
{
    return {LowSigned(l), HighSigned(l)};
}

// Window messages (Win32 numbers). Parameters follow Win32 except where noted.
namespace msg {
constexpr unsigned Null = 0x0000;
constexpr unsigned Create = 0x0001;  // sent by the kit right after the native window exists
constexpr unsigned Destroy = 0x0002;
constexpr unsigned Move = 0x0003;
constexpr unsigned Size = 0x0005;      // wParam: size::Restored/Minimized; lParam: MakeLParam(cx, cy) client size
constexpr unsigned Activate = 0x0006;  // wParam: 0 inactive, 1 active
constexpr unsigned SetFocus = 0x0007;  // the native window got the keyboard focus
constexpr unsigned KillFocus = 0x0008;
constexpr unsigned Paint = 0x000F;  // not sent by hosts: painting goes through NativeWindowSink::OnNativePaint
constexpr unsigned Close = 0x0010;  // wParam: the result a modal loop returns (kit convention)
constexpr unsigned Quit = 0x0012;
constexpr unsigned EraseBkgnd = 0x0014;
constexpr unsigned ShowWindow = 0x0018;
constexpr unsigned SetCursor = 0x0020;
constexpr unsigned GetMinMaxInfo = 0x0024;
constexpr unsigned NcDestroy = 0x0082;  // last message of a window; the kit then calls OnFinalMessage
constexpr unsigned NcCalcSize = 0x0083;
constexpr unsigned NcHitTest = 0x0084;  // lParam: MakeLParam(x, y) in screen coordinates; result: hit::*
constexpr unsigned NcPaint = 0x0085;
constexpr unsigned NcActivate = 0x0086;
constexpr unsigned KeyDown = 0x0100;  // wParam: key::* code; lParam: keymod::* bits (kit convention)
constexpr unsigned KeyUp = 0x0101;    // as KeyDown
constexpr unsigned Char = 0x0102;     // wParam: one Unicode code point (hosts join surrogate pairs); lParam: keymod::*
constexpr unsigned SysKeyDown = 0x0104;
constexpr unsigned SysCommand = 0x0112;  // wParam: sc::*
constexpr unsigned Timer = 0x0113;       // wParam: timer id; lParam 0
constexpr unsigned MouseMove = 0x0200;   // wParam: mk::* bits; lParam: MakeLParam(x, y) client coordinates
constexpr unsigned LButtonDown = 0x0201;
constexpr unsigned LButtonUp = 0x0202;
constexpr unsigned LButtonDblClk = 0x0203;
constexpr unsigned RButtonDown = 0x0204;
constexpr unsigned RButtonUp = 0x0205;
constexpr unsigned MouseWheel = 0x020A;  // wParam: MakeLParam(mk bits, delta) (120 a notch, up positive);
                                         // lParam: client coordinates (kit convention; Win32 gives screen)
constexpr unsigned CaptureChanged = 0x0215;
constexpr unsigned MouseHover = 0x02A1;
constexpr unsigned MouseLeave = 0x02A3;  // the pointer left the window
constexpr unsigned User = 0x0400;
}  // namespace msg

// msg::Size wParam
namespace size {
constexpr WParam Restored = 0;
constexpr WParam Minimized = 1;
constexpr WParam Maximized = 2;
}  // namespace size

// msg::SysCommand wParam
namespace sc {
constexpr WParam Size = 0xF000;
constexpr WParam Move = 0xF010;
constexpr WParam Minimize = 0xF020;
constexpr WParam Maximize = 0xF030;
constexpr WParam Close = 0xF060;
constexpr WParam Restore = 0xF120;
}  // namespace sc

// Mouse button and modifier bits of mouse messages (MK_*).
namespace mk {
constexpr unsigned LButton = 0x0001;
constexpr unsigned RButton = 0x0002;
constexpr unsigned Shift = 0x0004;
constexpr unsigned Control = 0x0008;
}  // namespace mk

// Modifier bits carried in lParam of KeyDown/KeyUp/Char (kit convention; Win32 hosts fill them
// from GetKeyState).
namespace keymod {
constexpr LParam Shift = 0x1;
constexpr LParam Control = 0x2;
constexpr LParam Alt = 0x4;
}  // namespace keymod

// Virtual-key codes (VK_*). Letters and digits are their upper-case ASCII codes.
namespace key {
constexpr unsigned Back = 0x08;
constexpr unsigned Tab = 0x09;
constexpr unsigned Return = 0x0D;
constexpr unsigned Shift = 0x10;
constexpr unsigned Control = 0x11;
constexpr unsigned Menu = 0x12;
constexpr unsigned Escape = 0x1B;
constexpr unsigned Space = 0x20;
constexpr unsigned Prior = 0x21;
constexpr unsigned Next = 0x22;
constexpr unsigned End = 0x23;
constexpr unsigned Home = 0x24;
constexpr unsigned Left = 0x25;
constexpr unsigned Up = 0x26;
constexpr unsigned Right = 0x27;
constexpr unsigned Down = 0x28;
constexpr unsigned Insert = 0x2D;
constexpr unsigned Delete = 0x2E;
constexpr unsigned F4 = 0x73;
}  // namespace key

// msg::NcHitTest results (HT*).
namespace hit {
constexpr LResult Nowhere = 0;
constexpr LResult Client = 1;
constexpr LResult Caption = 2;
constexpr LResult Left = 10;
constexpr LResult Right = 11;
constexpr LResult Top = 12;
constexpr LResult TopLeft = 13;
constexpr LResult TopRight = 14;
constexpr LResult Bottom = 15;
constexpr LResult BottomLeft = 16;
constexpr LResult BottomRight = 17;
}  // namespace hit

// Window styles (WS_*) and class styles (CS_*), as the windows pass them to Create.
namespace style {
constexpr unsigned Overlapped = 0x00000000u;
constexpr unsigned Popup = 0x80000000u;
constexpr unsigned Child = 0x40000000u;
constexpr unsigned Minimize = 0x20000000u;
constexpr unsigned Visible = 0x10000000u;
constexpr unsigned Disabled = 0x08000000u;
constexpr unsigned ClipSiblings = 0x04000000u;
constexpr unsigned ClipChildren = 0x02000000u;
constexpr unsigned Maximize = 0x01000000u;
constexpr unsigned Caption = 0x00C00000u;
constexpr unsigned Border = 0x00800000u;
constexpr unsigned SysMenu = 0x00080000u;
constexpr unsigned ThickFrame = 0x00040000u;
constexpr unsigned MinimizeBox = 0x00020000u;
constexpr unsigned MaximizeBox = 0x00010000u;
// The kit's usual frame and dialog styles.
constexpr unsigned Frame =
    Visible | Overlapped | Caption | SysMenu | ThickFrame | MinimizeBox | MaximizeBox | ClipSiblings | ClipChildren;
constexpr unsigned Dialog = Visible | Popup | Caption | SysMenu | ClipSiblings | ClipChildren;
}  // namespace style

namespace exstyle {
constexpr unsigned ToolWindow = 0x00000080u;
constexpr unsigned TopMost = 0x00000008u;
constexpr unsigned Layered = 0x00080000u;
}  // namespace exstyle

namespace classstyle {
constexpr unsigned VRedraw = 0x0001;
constexpr unsigned HRedraw = 0x0002;
constexpr unsigned DblClks = 0x0008;
constexpr unsigned SaveBits = 0x0800;
}  // namespace classstyle

// Button identifiers of message boxes (ID*) and the box types (MB_*) of Host::SystemMessageBox.
namespace id {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace id

namespace mb {
constexpr unsigned Ok = 0x0;
constexpr unsigned OkCancel = 0x1;
constexpr unsigned YesNo = 0x4;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
}  // namespace mb

// Flags of Host::BrowseForFolder (BIF_*).
namespace bif {
constexpr unsigned ReturnOnlyFsDirs = 0x0001;
constexpr unsigned EditBox = 0x0010;
constexpr unsigned NewDialogStyle = 0x0040;
}  // namespace bif

// Where the kit takes a window's skin from (WindowImplBase::GetResourceType).
enum class ResourceType : int {
    File = 1,         // not supported: every window reads its skin from an archive
    Zip = 2,          // the archive registered under GetZIPFileName (ResourceRegistry)
    Resource = 3,     // not supported
    ZipResource = 4,  // the archive of resource type "ZIPRES" with id GetResourceID (ResourceRegistry)
};

// Text layout flags (DT_* values, so the GDI canvas can pass them on).
namespace text {
constexpr unsigned Left = 0x0000;
constexpr unsigned Center = 0x0001;
constexpr unsigned Right = 0x0002;
constexpr unsigned Top = 0x0000;
constexpr unsigned VCenter = 0x0004;
constexpr unsigned Bottom = 0x0008;
constexpr unsigned WordBreak = 0x0010;
constexpr unsigned SingleLine = 0x0020;
constexpr unsigned NoClip = 0x0100;
constexpr unsigned NoPrefix = 0x0800;
constexpr unsigned EndEllipsis = 0x8000;
// The interface language reads right to left: a paragraph holding a right-to-left letter starts at
// the right. Left, Center and Right stay where they say on the screen.
constexpr unsigned RtlReading = 0x20000;
}  // namespace text

// Notification types the controls raise (Notification::type).
namespace notify {
inline constexpr const wchar_t* Click = L"click";
inline constexpr const wchar_t* SelectChanged = L"selectchanged";  // Option/CheckBox: wParam 1 selected, 0 not
inline constexpr const wchar_t* ItemSelect = L"itemselect";        // Combo: wParam new index, lParam previous
inline constexpr const wchar_t* Link = L"link";                    // Text: wParam link index in the text
inline constexpr const wchar_t* HeaderClick = L"headerclick";
inline constexpr const wchar_t* TextChanged = L"textchanged";  // Edit, after a user edit
inline constexpr const wchar_t* Return = L"return";            // Edit: Enter pressed
inline constexpr const wchar_t* SetFocus = L"setfocus";        // a control took the keyboard focus
inline constexpr const wchar_t* KillFocus = L"killfocus";      // a control lost it
inline constexpr const wchar_t* DropDown = L"dropdown";        // Combo list opened
inline constexpr const wchar_t* WindowInit = L"windowinit";    // once, from the loop, after the first layout
}  // namespace notify

}  // namespace uikit
