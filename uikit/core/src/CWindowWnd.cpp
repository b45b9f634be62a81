/*
 * Binds an object to a native window made by the Host and to a handle registered in MessageQueue.
 * Create registers the handle, builds the native window and sends msg::Create to the virtual
 * HandleMessage. A return of -1 rolls all of that back. Native messages come in through
 * OnNativeMessage, and the default DefWindowProc turns Close into DestroyWindow. Teardown runs
 * from DestroyWindow through the host's Destroy to NcDestroy and then FinishDestroy, which
 * unregisters the handle, defers freeing the native object and calls OnFinalMessage. ShowModal
 * runs a nested loop and reads the result from a map keyed by handle, because the object may be
 * gone by then.
 */
#include "uikit/CWindowWnd.h"

#include <algorithm>
#include <map>

#include "uikit/Host.h"
#include "uikit/Log.h"
#include "uikit/MessageQueue.h"

namespace uikit {

namespace {

// Results of modal windows that destroyed themselves before their loop could read them. UI thread.
std::map<WindowHandle, int>& ModalResults()
{
    // An entry exists only while ShowModal runs for that handle; DefWindowProc writes the Close
    // result into it.
    static std::map<WindowHandle, int> results;
    return results;
}

}  // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd()
{
    // A window deleted while its native window still exists: take the native side down quietly.
    if (handle_ != NoWindow) {
        // Clearing handle_ first makes FinishDestroy return early when the host reports NcDestroy
        // during the Destroy below, so no virtual handler runs on an object that is being
        // destroyed.
        MessageQueue::Get().UnregisterWindow(handle_);
        handle_ = NoWindow;
    }
    if (native_) {
        // native_ is emptied before Destroy runs; the native object is freed when this local goes
        // out of scope.
        std::unique_ptr<NativeWindow> native = std::move(native_);
        destroying_ = true;
        native->Destroy();
    }
}

CWindowWnd* CWindowWnd::FromHandle(WindowHandle handle)
{
    return MessageQueue::Get().FindWindow(handle);
}

WindowHandle CWindowWnd::Create(WindowHandle parent, const wchar_t* name, unsigned style, unsigned exStyle,
                                const Rect& rect)
{
    return Create(parent, name, style, exStyle, rect.left, rect.top, rect.Width(), rect.Height());
}

WindowHandle CWindowWnd::Create(WindowHandle parent, const wchar_t* name, unsigned style, unsigned exStyle, int x,
                                int y, int cx, int cy)
{
    Host* host = GetHost();
    // Fails when there is no host or when this object already has a live window.
    if (!host || handle_ != NoWindow) return NoWindow;
    MessageQueue& queue = MessageQueue::Get();
    handle_ = queue.RegisterWindow(this);
    owner_ = parent;
    destroying_ = false;
    modalResult_ = 0;
    NativeWindowParams params;
    params.className = GetWindowClassName() ? GetWindowClassName() : L"";
    params.title = name ? name : L"";
    // The Visible bit is stripped so the window is shown only after msg::Create has been accepted.
    params.style = style & ~style::Visible;
    params.exStyle = exStyle;
    params.classStyle = GetClassStyle();
    // The parent becomes the native owner only if it is a registered window.
    if (CWindowWnd* owner = FromHandle(parent)) params.owner = owner->GetNativeWindow();
    // Negative sizes become zero: x=10 with cx=-5 gives right=10.
    params.rect = {x, y, x + std::max(0, cx), y + std::max(0, cy)};
    native_ = host->CreateNativeWindow(params, *this);
    if (!native_) {
        queue.UnregisterWindow(handle_);
        handle_ = NoWindow;
        Log(LogLevel::Error, L"the host could not create window " + params.className);
        return NoWindow;
    }
    if (HandleMessage(msg::Create, 0, 0) == -1) {
        // Creation refused (no skin): undo without the final message, the object stays the caller's.
        WindowHandle h = handle_;
        queue.UnregisterWindow(h);
        handle_ = NoWindow;
        // handle_ is already NoWindow, so FinishDestroy does nothing during this Destroy;
        // destroying_ blocks DestroyWindow for that time and is then reset.
        std::unique_ptr<NativeWindow> native = std::move(native_);
        destroying_ = true;
        native->Destroy();
        destroying_ = false;
        return NoWindow;
    }
    if (style & style::Visible) ShowWindow(true, true);
    return handle_;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus)
{
    if (native_)
        native_->Show(show ? (takeFocus ? ShowCommand::Show : ShowCommand::ShowNoActivate) : ShowCommand::Hide);
}

int CWindowWnd::ShowModal()
{
    // Returns -1 when the window was never created or has already been destroyed.
    if (!native_ || handle_ == NoWindow) return -1;
    MessageQueue& queue = MessageQueue::Get();
    // These are copied because the loop may delete this object.
    const WindowHandle self = handle_;
    const WindowHandle ownerHandle = owner_;
    // The owner is disabled for the whole modal run and re-enabled afterwards.
    if (CWindowWnd* owner = FromHandle(ownerHandle))
        if (owner->native_) owner->native_->Enable(false);
    ShowWindow(true, true);
    ModalResults()[self] = 0;
    bool destroyed = queue.RunUntilDestroyed(self);
    // `this` may be gone now (self-deleting windows): only locals from here on.
    int result = 0;
    auto it = ModalResults().find(self);
    if (it != ModalResults().end()) {
        // The recorded result counts only if the window was actually destroyed; otherwise the
        // result is 0.
        result = destroyed ? it->second : 0;
        ModalResults().erase(it);
    }
    if (CWindowWnd* owner = FromHandle(ownerHandle)) {
        if (owner->native_) {
            owner->native_->Enable(true);
            // The owner is reactivated only if it is visible.
            if (owner->native_->IsVisible()) owner->native_->Activate();
        }
    }
    return result;
}

void CWindowWnd::Close(unsigned result)
{
    // Posted, not sent: the result arrives later as the Close message's wParam and is narrowed to
    // int there.
    PostMessage(msg::Close, result, 0);
}

void CWindowWnd::DestroyWindow()
{
    // Guards against re-entry while a destroy is already in progress.
    if (!native_ || destroying_) return;
    destroying_ = true;
    // The host sends Destroy and NcDestroy from here; this object may be deleted by the time it returns.
    native_->Destroy();
}

void CWindowWnd::CenterWindow()
{
    Host* host = GetHost();
    if (!native_ || !host) return;
    Rect window = native_->GetWindowRect();
    Rect work = host->GetWorkArea();
    Rect area = work;
    // The window is centred over its owner only when the owner is visible and not minimised;
    // otherwise it is centred over the work area.
    if (CWindowWnd* owner = FromHandle(owner_))
        if (owner->native_ && owner->native_->IsVisible() && !owner->native_->IsMinimized())
            area = owner->native_->GetWindowRect();
    int w = window.Width(), h = window.Height();
    int x = area.left + (area.Width() - w) / 2;
    int y = area.top + (area.Height() - h) / 2;
    // Clamped into the work area, and left/top win when the window is bigger: a work area from 0
    // to 1000 with w=1200 gives min(x,-200), then 0.
    x = std::max(work.left, std::min(x, work.right - w));
    y = std::max(work.top, std::min(y, work.bottom - h));
    native_->Move({x, y, x + w, y + h});
}

void CWindowWnd::SetIcon(unsigned resourceId)
{
    if (native_) native_->SetIcon(resourceId);
}

void CWindowWnd::SetWindowText(const std::wstring& title)
{
    if (native_) native_->SetTitle(title);
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    if (!native_) return;
    Rect r = native_->GetWindowRect();
    Size client = native_->GetClientSize();
    // Frame thickness, if the host has one, stays as it is.
    int frameX = r.Width() - client.cx, frameY = r.Height() - client.cy;
    // A negative size keeps that dimension as it is.
    if (cx >= 0) r.right = r.left + cx + frameX;
    if (cy >= 0) r.bottom = r.top + cy + frameY;
    native_->Move(r);
}

void CWindowWnd::MoveWindow(const Rect& screenRect)
{
    if (native_) native_->Move(screenRect);
}

Rect CWindowWnd::GetWindowRect() const
{
    return native_ ? native_->GetWindowRect() : Rect{};
}

bool CWindowWnd::IsWindowVisible() const
{
    return native_ && native_->IsVisible();
}

bool CWindowWnd::IsMinimized() const
{
    return native_ && native_->IsMinimized();
}

LResult CWindowWnd::SendMessage(unsigned message, WParam wParam, LParam lParam)
{
    // These four calls address the queue by handle_, which is NoWindow before Create and after
    // teardown.
    return MessageQueue::Get().SendMessage(handle_, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(unsigned message, WParam wParam, LParam lParam)
{
    return MessageQueue::Get().PostMessage(handle_, message, wParam, lParam);
}

bool CWindowWnd::SetTimer(std::uintptr_t id, unsigned elapseMs)
{
    return MessageQueue::Get().SetTimer(handle_, id, elapseMs);
}

bool CWindowWnd::KillTimer(std::uintptr_t id)
{
    return MessageQueue::Get().KillTimer(handle_, id);
}

LResult CWindowWnd::HandleMessage(unsigned message, WParam wParam, LParam lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LResult CWindowWnd::DefWindowProc(unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case msg::Close:
        modalResult_ = static_cast<int>(wParam);
        // count() avoids the insertion that operator[] would make for windows that are not modal.
        if (ModalResults().count(handle_)) ModalResults()[handle_] = modalResult_;
        DestroyWindow();
        return 0;
    case msg::SysCommand:
        // The low four bits are masked off before the command codes are compared.
        switch (wParam & 0xFFF0) {
        // Routed through HandleMessage so overrides see an ordinary Close with result 0.
        case sc::Close: return HandleMessage(msg::Close, 0, 0);
        case sc::Minimize:
            if (native_) native_->Show(ShowCommand::Minimize);
            return 0;
        case sc::Restore:
            if (native_) native_->Show(ShowCommand::Restore);
            return 0;
        default: return 0;
        }
    // The whole window reports itself as client area.
    case msg::NcHitTest: return hit::Client;
    default: return 0;
    }
}

LResult CWindowWnd::OnNativeMessage(unsigned message, WParam wParam, LParam lParam)
{
    if (message == msg::NcDestroy) {
        // NcDestroy is not passed on directly; FinishDestroy forwards it only while the handle is
        // still registered.
        FinishDestroy();
        return 0;
    }
    return HandleMessage(message, wParam, lParam);
}

void CWindowWnd::OnNativePaint(Canvas& canvas, const Rect& dirty)
{
    OnPaint(canvas, dirty);
}

void CWindowWnd::FinishDestroy()
{
    const WindowHandle handle = handle_;
    if (handle == NoWindow) return;  // creation failed or the object is going away: no final message
    // The handler still sees a registered handle at this point.
    HandleMessage(msg::NcDestroy, 0, 0);
    MessageQueue& queue = MessageQueue::Get();
    queue.UnregisterWindow(handle);
    handle_ = NoWindow;
    // The host is still inside its Destroy: the native object goes later, from the loop.
    std::shared_ptr<NativeWindow> native(std::move(native_));
    // The empty task holds the shared_ptr, so the native object is released when the queue drops
    // the task, after the host's Destroy has returned.
    queue.InvokeAsync([native]() {});
    // This must be the last step: OnFinalMessage may delete this object.
    OnFinalMessage(handle);
}

}  // namespace uikit
