/*
 * A base window that, on creation, loads its skin from an archive, builds the control tree with
 * DialogBuilder and gives it to paintManager_. HandleMessage then routes each native message
 * through a chain: the paint manager's pre-handler for all but Create, a virtual On* handler for
 * known messages, HandleCustomMessage, the paint manager's handler, and finally CWindowWnd. Most
 * handlers leave handled false, so the chain continues. OnNcHitTest turns points into resize edges
 * and a draggable caption band. Control notifications arrive through Notify, and clicks on
 * "closebtn" or "minbtn" act on the window.
 */
#include "uikit/WindowImplBase.h"

#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/DialogBuilder.h"
#include "uikit/Edit.h"
#include "uikit/Host.h"
#include "uikit/Log.h"
#include "uikit/NativeWindow.h"
#include "uikit/ResourceRegistry.h"
#include "uikit/RichEdit.h"
#include "uikit/ScrollBar.h"
#include "uikit/Text.h"
#include "uikit/Utf.h"

namespace uikit {

// Maps Click notifications to OnClick for the dispatch that Notify starts.
UIKIT_BEGIN_NOTIFY_MAP(WindowImplBase, CNotifyPump)
UIKIT_ON_NOTIFY(notify::Click, &WindowImplBase::OnClick)
UIKIT_END_NOTIFY_MAP()

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() = default;

// Removes the filter and the notifier that OnCreate registered before reaping objects.
void WindowImplBase::OnFinalMessage(WindowHandle)
{
    paintManager_.RemovePreMessageFilter(this);
    paintManager_.RemoveNotifier(this);
    paintManager_.ReapObjects();
}

void WindowImplBase::Notify(Notification& msg)
{
    LoopDispatch(msg);
}

void WindowImplBase::OnClick(Notification& msg)
{
    // Notifications without a sender are ignored.
    if (!msg.sender) return;
    const std::wstring& name = msg.sender->GetName();
    // Only these two control names act; other clicks are left to derived classes.
    if (name == L"closebtn")
        Close();
    else if (name == L"minbtn")
        SendMessage(msg::SysCommand, sc::Minimize, 0);
}

LResult WindowImplBase::ResponseDefaultKeyEvent(WParam wParam)
{
    // Only Escape closes. Return gives 0, so MessageHandler reports it unhandled.
    if (wParam == key::Escape) {
        Close();
        return 1;
    }
    return 0;
}

LResult WindowImplBase::MessageHandler(unsigned message, WParam wParam, LParam, bool& handled)
{
    // Handles Return and Escape key-downs. handled is set only on a nonzero result, so with the
    // default response Return passes on.
    if (message == msg::KeyDown && (wParam == key::Return || wParam == key::Escape)) {
        LResult r = ResponseDefaultKeyEvent(wParam);
        handled = r != 0;
        return r;
    }
    return 0;
}

unsigned WindowImplBase::GetStyle() const
{
    return style::Frame;
}

LResult WindowImplBase::OnClose(unsigned, WParam, LParam, bool& handled)
{
    // Like most On* handlers here, this leaves the message unhandled so HandleMessage passes it
    // down the chain.
    handled = false;
    return 0;
}

LResult WindowImplBase::OnDestroy(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnNcActivate(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnNcCalcSize(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnNcPaint(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnNcHitTest(unsigned, WParam, LParam lParam, bool& handled)
{
    // Hit tests are always answered here; without a native window the whole area counts as client.
    handled = true;
    NativeWindow* native = GetNativeWindow();
    if (!native) return hit::Client;
    Rect window = native->GetWindowRect();
    Point pt = PointFromLParam(lParam);
    // Screen coordinates become window-relative and are then compared with the client size and the
    // size box.
    pt.x -= window.left;
    pt.y -= window.top;
    Size client = native->GetClientSize();
    const Rect& box = paintManager_.GetSizeBox();
    // A size box of all zeros, or a minimized window, disables the resize edges. Corners are
    // tested first. For example, with a box of 4 per side and a 300x200 client, the point (2,198)
    // is both left and bottom (198 ≥ 196), so it hits BottomLeft.
    if (!native->IsMinimized() && (box.left | box.top | box.right | box.bottom) != 0) {
        bool left = pt.x < box.left, right = pt.x >= client.cx - box.right;
        bool top = pt.y < box.top, bottom = pt.y >= client.cy - box.bottom;
        if (top && left) return hit::TopLeft;
        if (top && right) return hit::TopRight;
        if (bottom && left) return hit::BottomLeft;
        if (bottom && right) return hit::BottomRight;
        if (top) return hit::Top;
        if (bottom) return hit::Bottom;
        if (left) return hit::Left;
        if (right) return hit::Right;
    }
    const Rect& caption = paintManager_.GetCaptionRect();
    // A negative caption bottom stretches the band to the full client height; caption.right is an
    // inset from the right edge.
    int captionBottom = caption.bottom < 0 ? client.cy : caption.bottom;
    if (pt.x >= caption.left && pt.x < client.cx - caption.right && pt.y >= caption.top && pt.y < captionBottom) {
        Control* c = paintManager_.FindControl(pt);
        // Anything the user operates takes the press; the rest of the band moves the window.
        bool interactive = c && (dynamic_cast<Button*>(c) || dynamic_cast<Combo*>(c) || dynamic_cast<Edit*>(c) ||
                                 dynamic_cast<RichEdit*>(c) || dynamic_cast<ScrollBar*>(c) ||
                                 (dynamic_cast<Text*>(c) && static_cast<Text*>(c)->GetLinkCount() > 0) ||
                                 c == paintManager_.GetPopup());
        // Text counts as interactive only when it has links. Everything else in the band drags the
        // window.
        if (!interactive) return hit::Caption;
    }
    return hit::Client;
}

LResult WindowImplBase::OnGetMinMaxInfo(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnMouseWheel(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnMouseHover(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnSize(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnChar(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnSysCommand(unsigned, WParam wParam, LParam, bool& handled)
{
    // The low four bits of the command are masked off before comparing. Close becomes a Close
    // message, so OnClose and its overrides see it.
    if ((wParam & 0xFFF0) == sc::Close) {
        handled = true;
        SendMessage(msg::Close, 0, 0);
        return 0;
    }
    handled = false;
    return 0;
}

LResult WindowImplBase::OnCreate(unsigned, WParam, LParam, bool& handled)
{
    handled = true;
    // The paint manager is set up with this window before any skin is loaded, which is also why
    // HandleMessage skips its pre-handler for Create.
    paintManager_.Init(this);
    paintManager_.AddPreMessageFilter(this);

    std::shared_ptr<const Archive> archive;
    std::string error;
    // Only the two archive kinds load. Any other resource type records an error, and creation
    // stops below.
    switch (GetResourceType()) {
    case ResourceType::ZipResource:
        archive = ResourceRegistry::OpenArchive(ResourceRegistry::ZipResourceType, GetResourceID(), &error);
        break;
    case ResourceType::Zip:
        archive = ResourceRegistry::OpenNamed(GetZIPFileName());
        if (!archive) error = "no archive registered as " + WideToUtf8(GetZIPFileName());
        break;
    default: error = "skins are read from archives only"; break;
    }
    std::wstring file = GetSkinFile();
    if (!archive) {
        Log(LogLevel::Error, L"window " + std::wstring(GetWindowClassName()) + L": skin archive: " + Utf8ToWide(error));
        // With no archive, the error is logged with the window class, and -1 is returned with no
        // dialog attached.
        return -1;
    }
    paintManager_.SetArchive(archive);
    paintManager_.SetResourcePath(GetSkinFolder());
    DialogBuilder builder;
    // Builds the root control from the skin file in the archive. On failure the builder's error is
    // logged and -1 is returned.
    std::unique_ptr<Control> root = builder.Create(file, archive.get(), this, &paintManager_);
    if (!root) {
        Log(LogLevel::Error, L"window " + std::wstring(GetWindowClassName()) + L": " + builder.GetLastError());
        return -1;
    }
    paintManager_.AttachDialog(std::move(root));
    // The notifier is added only after the dialog is attached; OnFinalMessage removes it.
    paintManager_.AddNotifier(this);
    Size size = paintManager_.GetInitSize();
    // The skin's initial size is applied only when both dimensions are positive.
    if (size.cx > 0 && size.cy > 0) ResizeClient(size.cx, size.cy);
    if (NativeWindow* native = GetNativeWindow()) {
        Size round = paintManager_.GetRoundCorner();
        native->SetRoundCorner(round.cx, round.cy);
        native->SetTransparent(paintManager_.IsTransparent());
    }
    // InitWindow runs last, once the tree, the size, the rounded corners and the transparency are
    // in place.
    InitWindow();
    return 0;
}

LResult WindowImplBase::OnKeyDown(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnKillFocus(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnSetFocus(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnLButtonDown(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnLButtonUp(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::OnMouseMove(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::HandleCustomMessage(unsigned, WParam, LParam, bool& handled)
{
    handled = false;
    return 0;
}

LResult WindowImplBase::HandleMessage(unsigned message, WParam wParam, LParam lParam)
{
    LResult result = 0;
    // Create skips the pre-handler because the paint manager is only initialised inside OnCreate.
    if (message != msg::Create && paintManager_.PreMessageHandler(message, wParam, lParam, result)) return result;
    // Starts true. Each handler may clear it, and unknown messages clear it in the default branch.
    bool handled = true;
    switch (message) {
    case msg::Create: result = OnCreate(message, wParam, lParam, handled); break;
    case msg::Close: result = OnClose(message, wParam, lParam, handled); break;
    case msg::Destroy: result = OnDestroy(message, wParam, lParam, handled); break;
    case msg::NcActivate: result = OnNcActivate(message, wParam, lParam, handled); break;
    case msg::NcCalcSize: result = OnNcCalcSize(message, wParam, lParam, handled); break;
    case msg::NcPaint: result = OnNcPaint(message, wParam, lParam, handled); break;
    case msg::NcHitTest: result = OnNcHitTest(message, wParam, lParam, handled); break;
    case msg::GetMinMaxInfo: result = OnGetMinMaxInfo(message, wParam, lParam, handled); break;
    case msg::MouseWheel: result = OnMouseWheel(message, wParam, lParam, handled); break;
    case msg::MouseHover: result = OnMouseHover(message, wParam, lParam, handled); break;
    case msg::Size: result = OnSize(message, wParam, lParam, handled); break;
    case msg::Char: result = OnChar(message, wParam, lParam, handled); break;
    case msg::SysCommand: result = OnSysCommand(message, wParam, lParam, handled); break;
    case msg::KeyDown: result = OnKeyDown(message, wParam, lParam, handled); break;
    case msg::KillFocus: result = OnKillFocus(message, wParam, lParam, handled); break;
    case msg::SetFocus: result = OnSetFocus(message, wParam, lParam, handled); break;
    case msg::LButtonUp: result = OnLButtonUp(message, wParam, lParam, handled); break;
    case msg::LButtonDown: result = OnLButtonDown(message, wParam, lParam, handled); break;
    case msg::MouseMove: result = OnMouseMove(message, wParam, lParam, handled); break;
    default: handled = false; break;
    }
    // Any message left unhandled, including unknown ones, gets HandleCustomMessage next.
    if (!handled) result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled) return result;
    // The paint manager's handler runs only once it has a window; CWindowWnd takes whatever
    // remains.
    if (paintManager_.GetWindow() && paintManager_.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void WindowImplBase::OnPaint(Canvas& canvas, const Rect& dirty)
{
    // Painting is delegated entirely to the paint manager, with the dirty rect.
    paintManager_.Paint(canvas, dirty);
}

}  // namespace uikit
