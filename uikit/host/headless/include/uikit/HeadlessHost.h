// A host without a display, for tests and screenshots: windows paint into Cairo image surfaces,
// time is a virtual clock that moves only when told, input is synthesised by control name, and
// the system dialogs answer from a script. Linux only.
//
// Construction installs the host (SetHost) and makes the calling thread the UI thread; destruction
// removes it and resets the message queue. One at a time.
//
// Loops: Run/ShowModal work as with a real host. When a loop would wait with nothing queued, no
// timer due and no other thread posting, it blocks (other threads may post); after the idle limit
// of real time (default 10 s) the host ends the innermost loop with an error line, so a test that
// forgot to close a modal window fails instead of hanging. To act inside a modal loop, post a
// closure first (MessageQueue::InvokeAsync) or use WhenIdle.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <string>
#include <vector>

#include "uikit/Host.h"

namespace uikit {

class CWindowWnd;
class Control;
class HeadlessWindow;

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(Size screen = {1920, 1080});
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // --- Host ---
    std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowParams& params, NativeWindowSink& sink) override;
    std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap& target) override;
    void WaitForWork(std::int64_t timeoutMs) override;
    void Wake() override;
    std::int64_t NowMs() const override;
    Rect GetWorkArea() const override;
    Size GetScreenSize() const override;
    int SystemMessageBox(NativeWindow* owner, const std::wstring& text, const std::wstring& caption,
                         unsigned type) override;
    bool BrowseForFolder(NativeWindow* owner, const std::wstring& title, unsigned flags,
                         std::wstring& chosenPath) override;

    // --- time ---
    // Moves the virtual clock forward by `ms`, stopping at each timer's due time to run it and
    // everything it posts. UI thread, outside or inside a loop's closure.
    void AdvanceClock(std::int64_t ms);
    // Handles everything due now, repeatedly, until nothing is left; then paints. Returns the number
    // of items handled.
    int RunUntilIdle();
    // When true, a loop with nothing to do jumps the clock to the next timer instead of blocking.
    void SetAutoAdvance(bool autoAdvance) { autoAdvance_ = autoAdvance; }
    void SetIdleLimitMs(std::int64_t realMs) { idleLimitMs_ = realMs; }
    // Runs `action` the next time a loop has nothing to do (after queued items), on the UI thread.
    void WhenIdle(std::function<void()> action);

    // --- input, by control name (UI thread) ---
    // Left click in the middle of the named visible control (mouse move, down, up). false when the
    // window has no such control or it is not visible.
    bool Click(CWindowWnd& window, const std::wstring& controlName);
    bool ClickAt(CWindowWnd& window, Point client);
    bool DoubleClickAt(CWindowWnd& window, Point client);
    bool Hover(CWindowWnd& window, const std::wstring& controlName);
    bool MouseMove(CWindowWnd& window, Point client, unsigned buttons = 0);
    bool MouseDown(CWindowWnd& window, Point client);
    bool MouseUp(CWindowWnd& window, Point client);
    bool Wheel(CWindowWnd& window, Point client, int delta);
    // Key down and up of a virtual key with keymod::* modifiers.
    bool PressKey(CWindowWnd& window, unsigned virtualKey, unsigned modifiers = 0);
    // One msg::Char per code point.
    bool TypeText(CWindowWnd& window, const std::wstring& text);
    // As the user closing the window through the system (sc::Close).
    bool SystemClose(CWindowWnd& window);
    // The named control's rectangle (client coordinates); empty when missing.
    Rect ControlRect(CWindowWnd& window, const std::wstring& controlName);

    // --- pictures ---
    // Paints the whole window now and writes the client area as PNG. false when it cannot.
    bool Screenshot(CWindowWnd& window, const std::string& pngPath);
    // Paints the whole window and returns a copy of its client-area pixels.
    Bitmap Capture(CWindowWnd& window);

    // --- system dialogs ---
    struct MessageBoxCall {
        std::wstring text;
        std::wstring caption;
        unsigned type = 0;
        bool onUiThread = false;
    };
    void SetMessageBoxAnswer(int answer) { messageBoxAnswer_ = answer; }
    std::vector<MessageBoxCall> MessageBoxCalls() const;
    // The next BrowseForFolder answers this (empty: the user cancels).
    void SetFolderChoice(const std::wstring& path) { folderChoice_ = path; }

    // --- windows ---
    // Live windows in creation order.
    std::vector<HeadlessWindow*> Windows() const;
    HeadlessWindow* NativeOf(CWindowWnd& window) const;

private:
    friend class HeadlessWindow;
    void Forget(HeadlessWindow* window);
    void PaintDirtyWindows();
    bool RunIdleActions();

    Size screen_;
    std::vector<HeadlessWindow*> windows_;
    std::atomic<std::int64_t> clock_{0};
    bool autoAdvance_ = false;
    std::int64_t idleLimitMs_ = 10000;
    std::vector<std::function<void()>> idleActions_;
    int messageBoxAnswer_ = 1;
    std::wstring folderChoice_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    std::vector<MessageBoxCall> messageBoxCalls_;
};

}  // namespace uikit
