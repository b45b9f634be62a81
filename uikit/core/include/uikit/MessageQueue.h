// The kit's message queue and loop, shared by every host: posted window messages, posted closures
// (InvokeAsync, InvokeSync), timers on the host's clock, PostQuitMessage, and nested modal loops.
//
// Thread rule: only the UI thread touches windows and controls. The UI thread is the thread that
// installed the host (AttachCurrentThread, called by SetHost) and runs the loop. Other threads post
// messages and closures; posting never blocks on the UI thread, InvokeSync and SendMessage do.
//
// Order: posted messages and closures run in the order they were posted (one queue). Timers fire
// when the queue is empty and their time has come, in order of due time.
#pragma once

#include <cstdint>
#include <functional>

#include "uikit/Types.h"

namespace uikit {

class CWindowWnd;

class MessageQueue {
public:
    static MessageQueue& Get();

    // --- any thread ---
    // Queues a message for the window; false when the window does not exist. The message is dropped
    // if the window is gone by the time it would be handled.
    bool PostMessage(WindowHandle window, unsigned message, WParam wParam = 0, LParam lParam = 0);
    // Calls the window's HandleMessage and returns its result: directly on the UI thread, otherwise
    // by posting and waiting until the UI thread has handled it (0 when the window is gone or the
    // queue is shut down).
    LResult SendMessage(WindowHandle window, unsigned message, WParam wParam = 0, LParam lParam = 0);
    // Every running loop, nested ones included, ends; Run returns exitCode.
    void PostQuitMessage(int exitCode = 0);
    void InvokeAsync(std::function<void()> closure);
    // Runs the closure on the UI thread and waits for it: inline when called on the UI thread.
    // false when it did not run (the queue was shut down before it ran).
    bool InvokeSync(const std::function<void()>& closure);
    bool IsUiThread() const;
    std::int64_t NowMs() const;  // the host's clock, 0 without a host

    // --- UI thread ---
    // Window timers: msg::Timer with wParam = id reaches the window every `elapseMs` (at least 1).
    // Setting an existing id restarts it. Timers die with their window.
    bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned elapseMs);
    bool KillTimer(WindowHandle window, std::uintptr_t id);

    // The message loop: runs until PostQuitMessage and returns its exit code (the quit is consumed).
    int Run();
    // Nested loop until `window` is destroyed or a quit is posted (the quit then stays pending for
    // the outer loops). Returns true when the window was destroyed.
    bool RunUntilDestroyed(WindowHandle window);
    // Handles everything that is due now (posted items, due timers) without waiting; returns the
    // number of items handled. Tests and the headless host use it.
    int ProcessPending();
    // Asks the innermost running loop to return (Run returns -1, RunUntilDestroyed false); used by
    // hosts that detect a loop nobody can end (the headless host's idle limit).
    void AbortInnermostLoop();
    // Earliest due time of a timer on the host's clock, or -1 when there is none.
    std::int64_t NextTimerDue() const;
    // Nesting depth of running loops (0: none).
    int LoopDepth() const;
    // True when a quit is pending.
    bool IsQuitPending() const;

    // --- set-up (UI thread) ---
    // Makes the calling thread the UI thread; SetHost calls it.
    void AttachCurrentThread();
    // Drops everything queued and all timers; releases threads waiting in InvokeSync/SendMessage
    // (they get false/0); clears a pending quit. Hosts call it when they go away.
    void Reset();

    // --- window registry (used by CWindowWnd) ---
    WindowHandle RegisterWindow(CWindowWnd* window);
    void UnregisterWindow(WindowHandle handle);
    // UI thread only; nullptr when the window is gone.
    CWindowWnd* FindWindow(WindowHandle handle) const;

    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

private:
    MessageQueue();
    ~MessageQueue();
    struct State;
    State* state_;
};

}  // namespace uikit
