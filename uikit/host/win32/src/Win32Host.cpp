/*
 * Implements the Windows host around a hidden message-only pump window whose Impl is reached
 * through GWLP_USERDATA. Create registers the pump class, links the Impl, starts OLE and the
 * common controls, installs the resource lookup and only then calls SetHost. WaitForWork blocks
 * until a message or the timeout, then dispatches a bounded batch. It swallows the pump's own
 * messages and turns WM_QUIT into a kit quit. Wake posts at most one pending WakeMessage. A
 * nesting count from EnterForeignLoop and LeaveForeignLoop keeps a pump timer armed, so that
 * system loops and the dialogs still run the kit's queue.
 */
#include "uikit/Win32Host.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>

#include "Win32Window.h"
#include "uikit/GdiCanvas.h"
#include "uikit/MessageQueue.h"
#include "uikit/ResourceRegistry.h"

namespace uikit {

namespace {

// Posted to the pump by Wake. Inside a system loop PumpProc runs the kit's queue on it; in the
// kit's own loop WaitForWork drops it.
constexpr UINT WakeMessage = WM_APP + 1;
constexpr UINT_PTR PumpTimer = 1;
constexpr wchar_t PumpClass[] = L"UIKIT_PUMP_Frame";

// Returns empty bytes when the resource is missing, cannot be locked or has size zero; otherwise a
// pointer into the loaded module plus its size.
ResourceBytes FindModuleResource(const wchar_t* type, unsigned id)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, resource);
    if (!data || size == 0) return {};
    return {data, static_cast<std::size_t>(size)};
}

}  // namespace

struct Win32Host::Impl {
    HWND pump = nullptr;
    // Exchanged in Wake so that only the caller that flips it from false posts, keeping at most
    // one WakeMessage in flight.
    std::atomic<bool> wakePosted{false};
    // Nesting count of system loops; the pump timer runs only while it is above zero.
    int foreignDepth = 0;
    // OleUninitialize is only called when OleInitialize succeeded.
    bool oleInitialized = false;
    // Counter ticks per second, read once in Create and used by NowMs.
    LARGE_INTEGER frequency = {};

    // Inside a loop of the system: run what the kit has queued and wake up again for its next timer.
    void RunKitQueue()
    {
        MessageQueue& queue = MessageQueue::Get();
        queue.ProcessPending();
        ArmTimer();
    }

    // A negative due time means no kit timer, and a pending quit needs no more ticks, so the timer
    // is killed. An overdue timer still waits 1 ms: next 1005 and now 1010 give max(1, -5) = 1.
    // The cap keeps the value within UINT.
    void ArmTimer()
    {
        MessageQueue& queue = MessageQueue::Get();
        const std::int64_t next = queue.NextTimerDue();
        if (next < 0 || queue.IsQuitPending()) {
            KillTimer(pump, PumpTimer);
            return;
        }
        const std::int64_t delay = std::max<std::int64_t>(1, next - queue.NowMs());
        SetTimer(pump, PumpTimer, static_cast<UINT>(std::min<std::int64_t>(delay, 0x7FFFFFFF)), nullptr);
    }

    // impl is null before Create links it and after the destructor unlinks it, so those messages
    // fall to DefWindowProcW.
    static LRESULT CALLBACK PumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Only loops other than the kit's dispatch to this window: the kit's own wait takes its
        // messages out before dispatching.
        auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (impl && message == WakeMessage) {
            // Cleared before running the queue so that a Wake made during the run posts a fresh
            // message.
            impl->wakePosted = false;
            impl->RunKitQueue();
            return 0;
        }
        if (impl && message == WM_TIMER && wParam == PumpTimer) {
            impl->RunKitQueue();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

Win32Host::Win32Host() : impl_(new Impl) {}

void Win32Host::InstallResourceLookup()
{
    ResourceRegistry::SetLookup(FindModuleResource);
}

std::unique_ptr<Win32Host> Win32Host::Create()
{
    // The constructor is private, so this is the only way a host gets its Impl set up.
    std::unique_ptr<Win32Host> host(new Win32Host);
    Impl& impl = *host->impl_;
    QueryPerformanceFrequency(&impl.frequency);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // The pump class is registered once per process; later hosts reuse it.
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), PumpClass, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Impl::PumpProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = PumpClass;
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    impl.pump =
        CreateWindowExW(0, PumpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!impl.pump) return nullptr;
    // Until this line PumpProc sees a null Impl and ignores wake and timer messages.
    SetWindowLongPtrW(impl.pump, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&impl));
    // The folder browser's new dialog style needs OLE on this thread.
    impl.oleInitialized = SUCCEEDED(OleInitialize(nullptr));
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    InstallResourceLookup();
    // Published last, so no caller sees a host whose pump or lookup is not ready.
    SetHost(host.get());
    return host;
}

Win32Host::~Win32Host()
{
    // The kit's queue is reset and the host unpublished before the pump goes. Clearing its user
    // data keeps PumpProc off the Impl while DestroyWindow runs.
    MessageQueue::Get().Reset();
    if (GetHost() == this) SetHost(nullptr);
    if (impl_->pump) {
        SetWindowLongPtrW(impl_->pump, GWLP_USERDATA, 0);
        DestroyWindow(impl_->pump);
    }
    if (impl_->oleInitialized) OleUninitialize();
}

std::unique_ptr<NativeWindow> Win32Host::CreateNativeWindow(const NativeWindowParams& params, NativeWindowSink& sink)
{
    return Win32Window::Create(*this, params, sink);
}

std::unique_ptr<Canvas> Win32Host::CreateBitmapCanvas(Bitmap& target)
{
    return GdiCanvas::ForBitmap(target);
}

void Win32Host::WaitForWork(std::int64_t timeoutMs)
{
    MSG m;
    // A timeout of 0 never waits and a negative one waits forever. A message already queued skips
    // the wait.
    if (timeoutMs != 0 && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(std::min<std::int64_t>(timeoutMs, 0x7FFFFFFF));
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // Bounded so a flood of input cannot starve the kit's queue.
    for (int i = 0; i < 64 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        // Messages posted to the pump; the null test keeps thread messages, whose hwnd is null,
        // out of this branch.
        if (m.hwnd == impl_->pump && m.hwnd) {
            // Wake-ups and the pump timer matter only to loops of the system; here the kit's loop
            // goes on with its queue when this returns.
            if (m.message == WakeMessage)
                impl_->wakePosted = false;
            else if (m.message == WM_TIMER)
                KillTimer(impl_->pump, PumpTimer);
            continue;
        }
        if (m.message == WM_QUIT) {
            // The exit code in wParam is handed to the kit's queue instead of being dispatched.
            MessageQueue::Get().PostQuitMessage(static_cast<int>(m.wParam));
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void Win32Host::Wake()
{
    // When posting fails the flag is reset so that a later Wake can try again.
    if (!impl_->wakePosted.exchange(true) && !PostMessageW(impl_->pump, WakeMessage, 0, 0)) impl_->wakePosted = false;
}

std::int64_t Win32Host::NowMs() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const std::int64_t frequency = impl_->frequency.QuadPart > 0 ? impl_->frequency.QuadPart : 1000;
    // The quotient and remainder are scaled separately so that the count is never multiplied by
    // 1000 whole. For example, frequency 10,000,000 and count 25,000,000 give 2 * 1000 + 5,000,000
    // * 1000 / 10,000,000 = 2500 ms. The 1000 fallback avoids dividing by zero.
    return now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency;
}

Rect Win32Host::GetWorkArea() const
{
    RECT r = {};
    // Falls back to the whole primary screen when the work area cannot be read.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {r.left, r.top, r.right, r.bottom};
}

Size Win32Host::GetScreenSize() const
{
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Host::EnterForeignLoop()
{
    // Only the outermost entry arms the timer; nested entries only count.
    if (impl_->foreignDepth++ == 0) impl_->ArmTimer();
}

void Win32Host::LeaveForeignLoop()
{
    // An extra Leave at depth zero is ignored; the last matching Leave stops the timer.
    if (impl_->foreignDepth > 0 && --impl_->foreignDepth == 0) KillTimer(impl_->pump, PumpTimer);
}

int Win32Host::SystemMessageBox(NativeWindow* owner, const std::wstring& text, const std::wstring& caption,
                                unsigned type)
{
    // Other threads run the box in their own loop; an owner is only used on the UI thread, where
    // the window object is known to be alive.
    if (!MessageQueue::Get().IsUiThread()) return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
    // A null owner or one that is not a Win32Window gives an unowned box.
    auto* window = dynamic_cast<Win32Window*>(owner);
    // MessageBoxW runs its own modal loop, so the pump timer keeps the kit's timers and posts
    // going until it returns.
    EnterForeignLoop();
    int result = MessageBoxW(window ? window->Handle() : nullptr, text.c_str(), caption.c_str(), type);
    LeaveForeignLoop();
    return result;
}

bool Win32Host::BrowseForFolder(NativeWindow* owner, const std::wstring& title, unsigned flags,
                                std::wstring& chosenPath)
{
    // Off the UI thread no dialog is shown and false is returned.
    if (!MessageQueue::Get().IsUiThread()) return false;
    auto* window = dynamic_cast<Win32Window*>(owner);
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW bi = {};
    bi.hwndOwner = window ? window->Handle() : nullptr;
    bi.pszDisplayName = display;
    // An empty title is passed as null rather than as an empty string.
    bi.lpszTitle = title.empty() ? nullptr : title.c_str();
    bi.ulFlags = flags;
    EnterForeignLoop();
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
    LeaveForeignLoop();
    // Cancelling, or a folder with no file-system path, returns false and leaves chosenPath
    // unchanged. The item list is freed with CoTaskMemFree either way.
    if (!chosen) return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    if (!ok || path[0] == 0) return false;
    chosenPath = path;
    return true;
}

}  // namespace uikit
