/*
 * Implements a host with no display. Native windows are HeadlessWindow objects listed in windows_
 * in creation order. They paint into Cairo image surfaces and receive synthesised input. Each
 * input helper looks its window up again through its sink before delivering. Time is an atomic
 * virtual clock that moves only through AdvanceClock or auto-advance in WaitForWork. RunUntilIdle
 * and AdvanceClock pump the shared MessageQueue, run WhenIdle actions, then paint dirty windows.
 * WaitForWork blocks on a condition variable that Wake signals from any thread.
 */
#include "uikit/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "uikit/CWindowWnd.h"
#include "uikit/CairoCanvas.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/Log.h"
#include "uikit/MessageQueue.h"
#include "uikit/Utf.h"
#include "uikit/WindowImplBase.h"

namespace uikit {

HeadlessHost::HeadlessHost(Size screen) : screen_(screen)
{
    // The destructor uninstalls the host only if it is still the installed one.
    SetHost(this);
}

HeadlessHost::~HeadlessHost()
{
    // Windows still standing go down now, while the host can still take their messages.
    std::vector<HeadlessWindow*> left = windows_;
    // Destroying one window calls Forget, and its handlers may destroy others. Walking a copy and
    // checking membership skips windows that are already gone.
    for (HeadlessWindow* w : left)
        if (std::find(windows_.begin(), windows_.end(), w) != windows_.end()) w->Destroy();
    // Windows still listed, such as ones created during the loop above, lose their host pointer so
    // their destructors do not call Forget on this object.
    for (HeadlessWindow* w : windows_) w->host_ = nullptr;
    windows_.clear();
    MessageQueue::Get().Reset();
    if (GetHost() == this) SetHost(nullptr);
}

std::unique_ptr<NativeWindow> HeadlessHost::CreateNativeWindow(const NativeWindowParams& params, NativeWindowSink& sink)
{
    // The caller owns the window. The host keeps a raw pointer until Forget removes it.
    auto window = std::make_unique<HeadlessWindow>(*this, params, sink);
    windows_.push_back(window.get());
    return window;
}

std::unique_ptr<Canvas> HeadlessHost::CreateBitmapCanvas(Bitmap& target)
{
    return CairoCanvas::ForBitmap(target);
}

void HeadlessHost::Forget(HeadlessWindow* window)
{
    // Removing a window that is not listed does nothing, so both Destroy and the window's
    // destructor may call this.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void HeadlessHost::PaintDirtyWindows()
{
    // Painting calls into sinks that may create or destroy windows, so iterate a copy and skip any
    // window no longer listed.
    std::vector<HeadlessWindow*> windows = windows_;
    for (HeadlessWindow* w : windows)
        if (std::find(windows_.begin(), windows_.end(), w) != windows_.end() && w->IsVisible() && w->HasDirty())
            w->PaintDirty(false);
}

bool HeadlessHost::RunIdleActions()
{
    // The result tells callers whether anything ran, so they can tell an idle pass apart.
    if (idleActions_.empty()) return false;
    std::vector<std::function<void()>> actions;
    // Swapping first means actions queued by an action wait for the next call, so one call cannot
    // loop forever.
    actions.swap(idleActions_);
    for (auto& a : actions) a();
    return true;
}

void HeadlessHost::WhenIdle(std::function<void()> action)
{
    if (action) idleActions_.push_back(std::move(action));
}

void HeadlessHost::WaitForWork(std::int64_t timeoutMs)
{
    // If idle actions ran, return so the loop checks its queue again before waiting.
    PaintDirtyWindows();
    if (RunIdleActions()) return;
    // With auto-advance, a wait of 250 ms at clock 1000 moves the clock to 1250 and returns
    // without blocking. A negative timeout falls through to the real wait.
    if (autoAdvance_ && timeoutMs >= 0) {
        clock_ += timeoutMs;
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // woken_ stays set after Wake, so a Wake that arrived before this wait is not lost.
    if (!woken_) {
        // Virtual time stands still: only another thread can end this wait.
        bool woke = wake_.wait_for(lock, std::chrono::milliseconds(idleLimitMs_), [this] { return woken_; });
        if (!woke) {
            // Unlock first, so logging and aborting the loop run outside mutex_.
            lock.unlock();
            Log(LogLevel::Error, L"headless host: a loop waited " + std::to_wstring(idleLimitMs_) +
                                     L" ms with nothing to do; ending it");
            MessageQueue::Get().AbortInnermostLoop();
            return;
        }
    }
    // Consume the wake so the next wait blocks again.
    woken_ = false;
}

void HeadlessHost::Wake()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so the waiter's predicate cannot miss it between its check and its sleep.
    woken_ = true;
    wake_.notify_all();
}

std::int64_t HeadlessHost::NowMs() const
{
    // The clock is atomic so NowMs may be read from other threads.
    return clock_.load();
}

Rect HeadlessHost::GetWorkArea() const
{
    // The work area is the whole screen, starting at the origin.
    return {0, 0, screen_.cx, screen_.cy};
}

Size HeadlessHost::GetScreenSize() const
{
    return screen_;
}

int HeadlessHost::SystemMessageBox(NativeWindow*, const std::wstring& text, const std::wstring& caption, unsigned type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Any thread may call this, so the record is taken under mutex_ and notes whether the caller
    // was the UI thread.
    messageBoxCalls_.push_back(MessageBoxCall{text, caption, type, MessageQueue::Get().IsUiThread()});
    return messageBoxAnswer_;
}

std::vector<HeadlessHost::MessageBoxCall> HeadlessHost::MessageBoxCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messageBoxCalls_;
}

bool HeadlessHost::BrowseForFolder(NativeWindow*, const std::wstring&, unsigned, std::wstring& chosenPath)
{
    // folderChoice_ is not cleared here, so every later call returns the same path until it is
    // changed.
    if (folderChoice_.empty()) return false;
    chosenPath = folderChoice_;
    return true;
}

void HeadlessHost::AdvanceClock(std::int64_t ms)
{
    MessageQueue& queue = MessageQueue::Get();
    // A negative ms counts as 0, so the clock never moves back.
    const std::int64_t target = clock_.load() + std::max<std::int64_t>(0, ms);
    // Caps the passes in case timers keep coming due at the current time.
    for (int guard = 0; guard < 1000000; ++guard) {
        queue.ProcessPending();
        RunIdleActions();
        std::int64_t next = queue.NextTimerDue();
        // Stop stepping when no timer is pending or the next one lies past the target.
        if (next < 0 || next > target) break;
        // A timer due now but not yet run means another pass is needed. A pending quit stops
        // stepping, but the clock still reaches the target.
        if (next <= clock_.load()) {
            if (queue.IsQuitPending()) break;  // a quit holds everything; time still moves below
            continue;
        }
        // Jump to that timer's due time so it runs with NowMs equal to it. For example, from 0
        // with AdvanceClock(100) and timers at 30 and 70, the clock steps 30, 70, then 100.
        clock_ = next;
    }
    clock_ = target;
    queue.ProcessPending();
    PaintDirtyWindows();
}

int HeadlessHost::RunUntilIdle()
{
    MessageQueue& queue = MessageQueue::Get();
    int total = 0;
    // A pass that handled no items and ran no idle actions ends the loop. The total counts queue
    // items only, not idle actions.
    for (int guard = 0; guard < 10000; ++guard) {
        int n = queue.ProcessPending();
        bool idle = RunIdleActions();
        total += n;
        if (n == 0 && !idle) break;
    }
    PaintDirtyWindows();
    return total;
}

HeadlessWindow* HeadlessHost::NativeOf(CWindowWnd& window) const
{
    // A CWindowWnd is its window's sink, so the native window is found by comparing sink
    // addresses. The result is nullptr once the window is destroyed.
    NativeWindowSink* sink = &window;
    for (HeadlessWindow* w : windows_)
        if (&w->Sink() == sink) return w;
    return nullptr;
}

std::vector<HeadlessWindow*> HeadlessHost::Windows() const
{
    return windows_;
}

Rect HeadlessHost::ControlRect(CWindowWnd& window, const std::wstring& controlName)
{
    auto* impl = dynamic_cast<WindowImplBase*>(&window);
    // Windows that are not WindowImplBase, or have no live native window, yield an empty
    // rectangle.
    if (!impl || !NativeOf(window)) return {};
    PaintManager& pm = impl->GetPaintManager();
    // Layout runs first so the position reflects any pending changes.
    pm.UpdateLayout();
    Control* c = pm.FindControl(controlName);
    if (!c || !c->IsVisible()) return {};
    return c->GetPos();
}

bool HeadlessHost::MouseMove(CWindowWnd& window, Point client, unsigned buttons)
{
    // The user sees the current picture before pointing at it (links are placed by painting).
    PaintDirtyWindows();
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    // The buttons go in wParam and the client point is packed into lParam.
    w->Deliver(msg::MouseMove, buttons, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::MouseDown(CWindowWnd& window, Point client)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    w->Deliver(msg::LButtonDown, mk::LButton, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::MouseUp(CWindowWnd& window, Point client)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    w->Deliver(msg::LButtonUp, 0, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::ClickAt(CWindowWnd& window, Point client)
{
    // The window may close itself on the release: each step looks it up again.
    if (!MouseMove(window, client)) return false;
    // The move succeeded, so the click counts as begun even if the window vanished before the
    // press.
    if (!MouseDown(window, client)) return true;
    MouseUp(window, client);
    return true;
}

bool HeadlessHost::DoubleClickAt(CWindowWnd& window, Point client)
{
    if (!ClickAt(window, client)) return false;
    // The click may have closed the window. The full sequence is down, up, double-click, up.
    HeadlessWindow* w = NativeOf(window);
    if (!w) return true;
    w->Deliver(msg::LButtonDblClk, mk::LButton, MakeLParam(client.x, client.y));
    MouseUp(window, client);
    return true;
}

bool HeadlessHost::Click(CWindowWnd& window, const std::wstring& controlName)
{
    Rect r = ControlRect(window, controlName);
    if (r.IsEmpty()) return false;
    return ClickAt(window, r.Center());
}

bool HeadlessHost::Hover(CWindowWnd& window, const std::wstring& controlName)
{
    Rect r = ControlRect(window, controlName);
    if (r.IsEmpty()) return false;
    return MouseMove(window, r.Center());
}

bool HeadlessHost::Wheel(CWindowWnd& window, Point client, int delta)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    // The wheel delta travels in the high half of wParam.
    w->Deliver(msg::MouseWheel, static_cast<WParam>(MakeLParam(0, delta)), MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::PressKey(CWindowWnd& window, unsigned virtualKey, unsigned modifiers)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    w->Deliver(msg::KeyDown, virtualKey, static_cast<LParam>(modifiers));
    // The key down may have closed the window, so it is looked up again and the key up is skipped
    // if it is gone.
    if ((w = NativeOf(window)) != nullptr) w->Deliver(msg::KeyUp, virtualKey, static_cast<LParam>(modifiers));
    return true;
}

bool HeadlessHost::TypeText(CWindowWnd& window, const std::wstring& text)
{
    // Surrogate pairs become one code point. If the window closes partway through, the remaining
    // characters are dropped and the result is false.
    for (char32_t cp : WideToUtf32(text)) {
        HeadlessWindow* w = NativeOf(window);
        if (!w) return false;
        w->Deliver(msg::Char, static_cast<WParam>(cp), 0);
    }
    return true;
}

bool HeadlessHost::SystemClose(CWindowWnd& window)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    w->Deliver(msg::SysCommand, sc::Close, 0);
    return true;
}

bool HeadlessHost::Screenshot(CWindowWnd& window, const std::string& pngPath)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return false;
    // A full repaint so the file shows the whole client area, not only the dirty part.
    w->PaintDirty(true);
    return cairo_surface_write_to_png(w->Surface(), pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

Bitmap HeadlessHost::Capture(CWindowWnd& window)
{
    HeadlessWindow* w = NativeOf(window);
    if (!w) return Bitmap();
    w->PaintDirty(true);
    cairo_surface_t* s = w->Surface();
    int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    // The stride may exceed width times 4, so pixels are copied row by row.
    int stride = cairo_image_surface_get_stride(s);
    Bitmap out(width, height, true);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride), width,
                    out.Pixels() + static_cast<std::size_t>(y) * width);
    out.Touch();
    return out;
}

}  // namespace uikit

// Programs on the headless host (the tests) run under sanitizers. Fontconfig keeps its cache for
// the life of the process on purpose, and Pango starts a thread that initialises fontconfig; these
// libraries are not instrumented, so their internal locking is invisible to the race detector.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// ThreadSanitizer reads these rules by this function's name. Each race line silences reports
// inside the named library, and called_from_lib covers interceptor calls made from fontconfig.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libpangocairo-1.0.so\n"
           "race:libcairo.so\n"
           "race:libharfbuzz.so\n"
           "race:libfreetype.so\n"
           "called_from_lib:libfontconfig.so\n";
}
