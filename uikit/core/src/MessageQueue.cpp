/*
 * A process-wide queue that delivers window messages, closures and timers on the one UI thread,
 * which AttachCurrentThread records. Any thread may post items under the mutex and then wake the
 * host. SendMessage and InvokeSync from other threads block on a SyncWait until the UI thread runs
 * the item or Reset drops it, while calls made on the UI thread run at once. Timers are touched
 * only by the UI thread, and fire from ProcessPending only after the item queue is empty. Run and
 * RunUntilDestroyed can nest; depth counts the active loops, and AbortInnermostLoop ends the
 * current one. Windows are looked up by registered integer handles, so an unknown handle means the
 * window is gone.
 */
#include "uikit/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "uikit/CWindowWnd.h"
#include "uikit/Host.h"
#include "uikit/Log.h"

namespace uikit {

namespace {

// A caller on another thread waits on this until the UI thread has run its item (or dropped it).
struct SyncWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
    LResult result = 0;

    // Every field is set under the lock before notify_all, so a waiter whose predicate sees
    // finished also sees ran and result. ran is false when the item was dropped or its window was
    // gone.
    void Finish(bool didRun, LResult value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        ran = didRun;
        result = value;
        done.notify_all();
    }
};

struct Item {
    enum class Kind { Message, Closure } kind = Kind::Message;
    WindowHandle window = NoWindow;
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::function<void()> closure;
    // Set only for blocking calls. Shared, so the waiting caller and the dispatching UI thread can
    // each hold it safely.
    std::shared_ptr<SyncWait> wait;
};

Item MessageItem(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    Item item;
    item.kind = Item::Kind::Message;
    item.window = window;
    item.message = message;
    item.wParam = wParam;
    item.lParam = lParam;
    return item;
}

// A repeating timer keyed by window and id. due is an absolute time in the host's milliseconds.
struct Timer {
    WindowHandle window;
    std::uintptr_t id;
    unsigned interval;
    std::int64_t due;
    std::uint64_t order;  // ties of due time fire in the order they were set
};

void WakeHost()
{
    if (Host* host = GetHost()) host->Wake();
}

std::int64_t HostNow()
{
    // Without a host the clock reads 0, so timers set then are due almost at once.
    Host* host = GetHost();
    return host ? host->NowMs() : 0;
}

}  // namespace

// The mutex guards the queue, the window map, nextHandle, accepting, quit and exitCode. The fields
// below the marker are read and written without it.
struct MessageQueue::State {
    mutable std::mutex mutex;
    std::deque<Item> queue;
    std::unordered_map<WindowHandle, CWindowWnd*> windows;
    WindowHandle nextHandle = 1;
    // Atomic so IsUiThread can compare thread ids without taking the mutex.
    std::atomic<std::thread::id> uiThread{};
    // False until a thread attaches and again after Reset. While it is false, blocking calls from
    // other threads return at once instead of waiting on a loop that may never run.
    bool accepting = false;
    bool quit = false;
    int exitCode = 0;
    // UI thread only:
    std::vector<Timer> timers;
    std::uint64_t timerOrder = 0;
    int depth = 0;
    int abortDepth = 0;
};

MessageQueue& MessageQueue::Get()
{
    // Never destroyed: worker threads may still post while static objects go away at exit.
    static MessageQueue* queue = new MessageQueue;
    return *queue;
}

MessageQueue::MessageQueue() : state_(new State) {}

MessageQueue::~MessageQueue()
{
    delete state_;
}

void MessageQueue::AttachCurrentThread()
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->uiThread.store(std::this_thread::get_id());
    state_->accepting = true;
}

bool MessageQueue::IsUiThread() const
{
    return state_->uiThread.load() == std::this_thread::get_id();
}

std::int64_t MessageQueue::NowMs() const
{
    return HostNow();
}

// Never waits. Fails only when the handle is not registered, and the message is handled later on
// the UI thread.
bool MessageQueue::PostMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->windows.count(window)) return false;
        state_->queue.push_back(MessageItem(window, message, wParam, lParam));
    }
    WakeHost();
    return true;
}

LResult MessageQueue::SendMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    // On the UI thread the handler runs directly, since queuing and then waiting would block the
    // only thread that could run it.
    if (IsUiThread()) {
        CWindowWnd* target = FindWindow(window);
        return target ? target->HandleMessage(message, wParam, lParam) : 0;
    }
    auto wait = std::make_shared<SyncWait>();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Returns 0 without queuing when there is no UI thread or the window is gone, so the
        // caller is never left waiting.
        if (!state_->accepting || !state_->windows.count(window)) return 0;
        Item item = MessageItem(window, message, wParam, lParam);
        item.wait = wait;
        state_->queue.push_back(std::move(item));
    }
    WakeHost();
    std::unique_lock<std::mutex> lock(wait->mutex);
    // Woken either by DispatchOne after the handler returns or by Reset dropping the item.
    wait->done.wait(lock, [&] { return wait->finished; });
    return wait->result;
}

// Quit is a flag, not a queued item, so it takes effect before anything still queued and ends the
// loop on its next check.
void MessageQueue::PostQuitMessage(int exitCode)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->quit = true;
        state_->exitCode = exitCode;
    }
    WakeHost();
}

// Queued even before a UI thread attaches, and runs on the first loop that processes the queue.
void MessageQueue::InvokeAsync(std::function<void()> closure)
{
    if (!closure) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        Item item;
        item.kind = Item::Kind::Closure;
        item.closure = std::move(closure);
        state_->queue.push_back(std::move(item));
    }
    WakeHost();
}

bool MessageQueue::InvokeSync(const std::function<void()>& closure)
{
    if (!closure) return false;
    // A closure run inline on the UI thread always counts as run.
    if (IsUiThread()) {
        closure();
        return true;
    }
    auto wait = std::make_shared<SyncWait>();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->accepting) return false;
        Item item;
        item.kind = Item::Kind::Closure;
        item.closure = closure;
        item.wait = wait;
        state_->queue.push_back(std::move(item));
    }
    WakeHost();
    std::unique_lock<std::mutex> lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished; });
    // The result is false when Reset dropped the closure before it ran.
    return wait->ran;
}

// Called on the UI thread only, since timers are not locked. The interval is at least 1 ms, so
// elapse 0 at time 1000 becomes due at 1001.
bool MessageQueue::SetTimer(WindowHandle window, std::uintptr_t id, unsigned elapseMs)
{
    if (!FindWindow(window)) return false;
    unsigned interval = std::max(1u, elapseMs);
    std::int64_t due = HostNow() + interval;
    for (auto& t : state_->timers) {
        // Setting an existing window and id pair again restarts it with the new interval and moves
        // it behind other timers due at the same time. No duplicate is created.
        if (t.window == window && t.id == id) {
            t.interval = interval;
            t.due = due;
            t.order = ++state_->timerOrder;
            return true;
        }
    }
    state_->timers.push_back(Timer{window, id, interval, due, ++state_->timerOrder});
    WakeHost();
    return true;
}

bool MessageQueue::KillTimer(WindowHandle window, std::uintptr_t id)
{
    auto& timers = state_->timers;
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

// The earliest due time of any timer, or -1 when none exist.
std::int64_t MessageQueue::NextTimerDue() const
{
    std::int64_t next = -1;
    for (const auto& t : state_->timers)
        if (next < 0 || t.due < next) next = t.due;
    return next;
}

int MessageQueue::LoopDepth() const
{
    return state_->depth;
}

bool MessageQueue::IsQuitPending() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->quit;
}

namespace {

// Runs one queued item; false when the queue was empty.
bool DispatchOne(MessageQueue& q, std::mutex& mutex, std::deque<Item>& queue)
{
    Item item;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.empty()) return false;
        item = std::move(queue.front());
        queue.pop_front();
    }
    if (item.kind == Item::Kind::Closure) {
        item.closure();
        if (item.wait) item.wait->Finish(true, 0);
        return true;
    }
    CWindowWnd* window = q.FindWindow(item.window);
    LResult result = window ? window->HandleMessage(item.message, item.wParam, item.lParam) : 0;
    // A message for a window that is gone reports not-run with result 0, which unblocks any
    // sender.
    if (item.wait) item.wait->Finish(window != nullptr, result);
    return true;
}

}  // namespace

// Drains queued items first and fires a due timer only when the queue is empty. It returns how
// many items and timers it handled.
int MessageQueue::ProcessPending()
{
    int handled = 0;
    // Bounded so a handler that keeps posting to itself cannot hold the caller forever.
    for (int guard = 0; guard < 100000; ++guard) {
        // Stops before dispatching anything further once quit is pending or the loop at the
        // current depth has been aborted.
        if (IsQuitPending() || (state_->abortDepth != 0 && state_->abortDepth == state_->depth)) break;
        if (DispatchOne(*this, state_->mutex, state_->queue)) {
            ++handled;
            continue;
        }
        // The earliest due timer, if its time has come.
        std::int64_t now = HostNow();
        auto& timers = state_->timers;
        auto due = timers.end();
        // Picks the timer that is overdue the longest, breaking ties by the order in which the
        // timers were set.
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->due <= now &&
                (due == timers.end() || it->due < due->due || (it->due == due->due && it->order < due->order)))
                due = it;
        if (due == timers.end()) break;
        // Copied, because the handler may set or kill timers and so invalidate the iterator.
        Timer fired = *due;
        // Rescheduled before dispatch. With interval 100, due 1000 and now 1350, the next due
        // would be 1100, which is still past, so it becomes 1450 and missed ticks are not
        // replayed.
        due->due += due->interval;
        if (due->due <= now)  // fell behind: one tick now, the next a full interval later
            due->due = now + due->interval;
        CWindowWnd* window = FindWindow(fired.window);
        // A timer whose window is gone is removed instead of firing.
        if (!window) {
            KillTimer(fired.window, fired.id);
            continue;
        }
        window->HandleMessage(msg::Timer, fired.id, 0);
        ++handled;
    }
    return handled;
}

namespace {

// -1 when there is no timer to wait for. Otherwise the milliseconds left until the earliest one,
// never negative.
std::int64_t WaitTimeout(const MessageQueue& q)
{
    std::int64_t next = q.NextTimerDue();
    if (next < 0) return -1;
    return std::max<std::int64_t>(0, next - q.NowMs());
}

}  // namespace

// Consumes the quit flag and returns its exit code, so an outer loop keeps running after an inner
// one quits. An abort returns -1.
int MessageQueue::Run()
{
    Host* host = GetHost();
    if (!host) {
        Log(LogLevel::Error, L"message loop started without a host");
        return -1;
    }
    const int depth = ++state_->depth;
    int result = -1;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->quit) {
                state_->quit = false;
                result = state_->exitCode;
                break;
            }
        }
        if (state_->abortDepth == depth) {
            state_->abortDepth = 0;
            break;
        }
        if (ProcessPending() > 0) continue;
        // Checked again before waiting, so a quit or abort set by a handler ends the loop without
        // blocking in the host.
        if (IsQuitPending() || state_->abortDepth == depth) continue;
        host->WaitForWork(WaitTimeout(*this));
    }
    --state_->depth;
    return result;
}

// Returns true once the window is unregistered. A pending quit ends this loop but is left set, so
// the enclosing Run still sees it and exits.
bool MessageQueue::RunUntilDestroyed(WindowHandle window)
{
    Host* host = GetHost();
    if (!host) return false;
    const int depth = ++state_->depth;
    bool destroyed = false;
    for (;;) {
        if (!FindWindow(window)) {
            destroyed = true;
            break;
        }
        if (IsQuitPending()) break;
        if (state_->abortDepth == depth) {
            state_->abortDepth = 0;
            break;
        }
        if (ProcessPending() > 0) continue;
        if (!FindWindow(window) || IsQuitPending() || state_->abortDepth == depth) continue;
        host->WaitForWork(WaitTimeout(*this));
    }
    --state_->depth;
    return destroyed;
}

void MessageQueue::AbortInnermostLoop()
{
    // Marks the innermost running loop. With no loop running, only the wake-up happens.
    if (state_->depth > 0) state_->abortDepth = state_->depth;
    WakeHost();
}

// Drops every queued item and wakes their waiters with ran false. Then it clears quit and all
// timers, and detaches the UI thread so later blocking calls fail fast. Registered windows are
// kept.
void MessageQueue::Reset()
{
    std::deque<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        dropped.swap(state_->queue);
        state_->quit = false;
        state_->exitCode = 0;
        state_->accepting = false;
        state_->uiThread.store(std::thread::id());
    }
    for (auto& item : dropped)
        if (item.wait) item.wait->Finish(false, 0);
    state_->timers.clear();
    state_->abortDepth = 0;
}

WindowHandle MessageQueue::RegisterWindow(CWindowWnd* window)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Handles start at 1 and only increase, so a destroyed window's handle is not reused while
    // this queue lives.
    WindowHandle handle = state_->nextHandle++;
    state_->windows[handle] = window;
    return handle;
}

void MessageQueue::UnregisterWindow(WindowHandle handle)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Removing the handle makes every later post or send to it fail, and queued messages for
        // it are dropped unhandled.
        state_->windows.erase(handle);
    }
    // Timers of the window go with it, on the UI thread without the lock.
    auto& timers = state_->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == handle; }),
                 timers.end());
}

CWindowWnd* MessageQueue::FindWindow(WindowHandle handle) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->windows.find(handle);
    return it == state_->windows.end() ? nullptr : it->second;
}

}  // namespace uikit
