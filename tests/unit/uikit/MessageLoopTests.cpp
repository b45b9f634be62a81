/*
 * Exercises the MessageQueue singleton and the headless host. The tests cover closures and
 * messages posted from worker threads, and synchronous calls that block a worker until the UI
 * thread answers. They also cover timers driven by a virtual clock, and modal loops with their
 * return values, owner disabling and quit handling. The test thread runs the loop and is the UI
 * thread; workers post a quit so Run returns, and are joined after it.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "UikitTestWorld.h"

using namespace uikit;
using namespace uikit_test;

namespace {

// A two-button skin: btn_yes for a close value set by the test, and closebtn, which the kit treats
// as its close button.
const char* Box = R"(<Window size="200,100" caption="0,0,0,20">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Button name="btn_yes" text="Yes" height="30"/>
    <Button name="closebtn" text="X" height="30"/>
  </VerticalLayout></Window>)";

class MessageLoopTest : public UikitTest {
protected:
    TestSkin skin{{{"box.xml", Box}}};
    // The one process-wide queue.
    MessageQueue& queue = MessageQueue::Get();
};

}  // namespace

// 500 closures posted from one worker must run on the UI thread in posting order. The final
// closure posts quit 5, which becomes Run's return value.
TEST_F(MessageLoopTest, ClosuresPostedFromWorkersRunOnTheUiThreadInPostingOrder)
{
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnUi = true;
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            queue.InvokeAsync([&, i] {
                order.push_back(i);
                allOnUi = allOnUi && std::this_thread::get_id() == ui;
            });
        queue.InvokeAsync([&] { queue.PostQuitMessage(5); });
    });
    EXPECT_EQ(queue.Run(), 5);
    worker.join();
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(allOnUi);
}

TEST_F(MessageLoopTest, InvokeSyncWaitsForTheUiThreadAndRunsInlineThere)
{
    const std::thread::id ui = std::this_thread::get_id();
    int inline_ = 0;
    EXPECT_TRUE(queue.InvokeSync([&] { inline_ = 1; }));  // on the UI thread: at once
    EXPECT_EQ(inline_, 1);

    int answer = 0;
    std::thread::id ranOn;
    bool sawAnswer = false;
    std::thread worker([&] {
        bool ran = queue.InvokeSync([&] {
            ranOn = std::this_thread::get_id();
            answer = 42;
        });
        sawAnswer = ran && answer == 42;  // the closure finished before InvokeSync returned
        queue.PostQuitMessage(0);
    });
    queue.Run();
    worker.join();
    EXPECT_TRUE(sawAnswer);
    EXPECT_EQ(ranOn, ui);
}

// A worker blocked in InvokeSync gets false when Reset tears down the queue before the closure
// runs. The 20 ms sleep gives the worker time to enter InvokeSync after setting started.
TEST_F(MessageLoopTest, InvokeSyncIsReleasedWhenTheQueueGoesAway)
{
    std::atomic<bool> started{false};
    std::atomic<int> result{-1};
    std::thread worker([&] {
        started = true;
        result = queue.InvokeSync([] {}) ? 1 : 0;
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Reset();  // as a host going away does; nothing ran the closure
    worker.join();
    EXPECT_EQ(result.load(), 0);
    // Attaches the test thread to the queue again after Reset.
    queue.AttachCurrentThread();
}

TEST_F(MessageLoopTest, MessagesFromAnotherThreadReachTheWindowOnTheUiThread)
{
    TestWindow window(L"box.xml");
    ASSERT_NE(window.Create(NoWindow, L"box", style::Popup, 0), NoWindow);
    // Answers only User+3, doubling wParam, so 21 sent returns 42.
    window.onMessage = [](unsigned m, WParam w, LParam, bool& handled) -> LResult {
        if (m != msg::User + 3) return 0;
        handled = true;
        return static_cast<LResult>(w * 2);
    };
    const WindowHandle handle = window.GetHWND();
    LResult sent = 0;
    std::thread worker([&] {
        queue.PostMessage(handle, msg::User + 1);
        queue.PostMessage(handle, msg::User + 2);
        sent = queue.SendMessage(handle, msg::User + 3, 21);  // waits for the UI thread's answer
        queue.PostQuitMessage(0);
    });
    queue.Run();
    worker.join();
    EXPECT_EQ(sent, 42);
    // Both posted messages and the sent one arrive in the order the worker issued them, all on the
    // UI thread.
    EXPECT_EQ(window.messages, (std::vector<unsigned>{msg::User + 1, msg::User + 2, msg::User + 3}));
    EXPECT_EQ(window.lastMessageThread, std::this_thread::get_id());

    window.DestroyWindow();
    EXPECT_FALSE(queue.PostMessage(handle, msg::User + 1));  // the window is gone
    // SendMessage to a destroyed window returns 0.
    EXPECT_EQ(queue.SendMessage(handle, msg::User + 3, 1), 0);
}

TEST_F(MessageLoopTest, TimersRunOnTheVirtualClock)
{
    TestWindow window(L"box.xml");
    ASSERT_NE(window.Create(NoWindow, L"box", style::Popup, 0), NoWindow);
    // Timer 1000 is due every 50 ms and timer 2000 every 7000 ms, both counted on the virtual
    // clock.
    window.SetTimer(1000, 50);
    window.SetTimer(2000, 7000);
    host.AdvanceClock(49);
    EXPECT_TRUE(window.timers.empty());
    host.AdvanceClock(1);
    EXPECT_EQ(window.timers, std::vector<WParam>{1000});
    // At 3000 ms the 50 ms timer has fired 3000 / 50 = 60 times.
    host.AdvanceClock(3000 - 50);
    EXPECT_EQ(std::count(window.timers.begin(), window.timers.end(), 1000u), 60);
    window.timers.clear();
    host.AdvanceClock(4000);  // 7000 passed: one tick of 2000 among the 1000s
    EXPECT_EQ(std::count(window.timers.begin(), window.timers.end(), 2000u), 1);
    // After KillTimer no 1000 ticks arrive in the next 200 ms, and 2000 is next due only at 14000.
    EXPECT_TRUE(window.KillTimer(1000));
    window.timers.clear();
    host.AdvanceClock(200);
    EXPECT_TRUE(window.timers.empty());
    window.DestroyWindow();
    EXPECT_EQ(queue.NextTimerDue(), -1);  // timers die with their window
}

// ShowModal disables the owner while its loop runs, returns the value passed to Close, and
// re-enables the owner afterwards.
TEST_F(MessageLoopTest, AModalLoopReturnsTheClosingValueAndFreesItsOwner)
{
    TestWindow owner(L"box.xml");
    ASSERT_NE(owner.Create(NoWindow, L"owner", style::Popup | style::Visible, 0), NoWindow);
    bool deleted = false;
    // Heap allocated because the box deletes itself on its final message; deletedFlag records
    // that.
    auto* box = new TestWindow(L"box.xml", /*deleteOnFinal=*/true);
    box->deletedFlag = &deleted;
    box->onNotify = [box](Notification& n) {
        if (n.type == notify::Click && n.sender->GetName() == L"btn_yes") box->Close(1);
    };
    ASSERT_NE(box->Create(owner, L"box", style::Popup, 0), NoWindow);
    bool ownerDisabledMeanwhile = false;
    // Runs once the modal loop is pumping: the owner must be disabled by then, and the click
    // closes the box with 1.
    queue.InvokeAsync([&] {
        ownerDisabledMeanwhile = !owner.GetNativeWindow()->IsEnabled();
        EXPECT_TRUE(host.Click(*box, L"btn_yes"));
    });
    EXPECT_EQ(box->ShowModal(), 1);
    EXPECT_TRUE(deleted);  // the box deleted itself on its final message
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(owner.GetNativeWindow()->IsEnabled());

    // Closed by the system (Alt+F4): the plain close value.
    auto* second = new TestWindow(L"box.xml", true);
    ASSERT_NE(second->Create(owner, L"box", style::Popup, 0), NoWindow);
    // SystemClose ends the modal loop with 0, the plain close value.
    queue.InvokeAsync([&] { host.SystemClose(*second); });
    EXPECT_EQ(second->ShowModal(), 0);

    // The kit's default close button.
    auto* third = new TestWindow(L"box.xml", true);
    ASSERT_NE(third->Create(owner, L"box", style::Popup, 0), NoWindow);
    queue.InvokeAsync([&] { host.Click(*third, L"closebtn"); });
    EXPECT_EQ(third->ShowModal(), 0);
}

TEST_F(MessageLoopTest, AQuitInsideAModalLoopEndsEveryLoop)
{
    TestWindow owner(L"box.xml");
    ASSERT_NE(owner.Create(NoWindow, L"owner", style::Popup | style::Visible, 0), NoWindow);
    TestWindow box(L"box.xml");
    ASSERT_NE(box.Create(owner, L"box", style::Popup, 0), NoWindow);
    int modalResult = -5;
    // The quit is queued before ShowModal starts, so the modal loop itself picks it up.
    queue.InvokeAsync([&] {
        queue.InvokeAsync([&] { queue.PostQuitMessage(3); });
        modalResult = box.ShowModal();
    });
    EXPECT_EQ(queue.Run(), 3);
    EXPECT_EQ(modalResult, 0);  // not closed: the quit ended its loop
    // The quit ended the loops without closing the box, so its handle remains.
    EXPECT_NE(box.GetHWND(), NoWindow);
}

TEST_F(MessageLoopTest, AModalLoopNobodyEndsIsStoppedByTheHeadlessIdleLimit)
{
    // The host stops any loop that stays idle for 100 ms, so a ShowModal nobody closes returns 0.
    host.SetIdleLimitMs(100);
    TestWindow box(L"box.xml");
    ASSERT_NE(box.Create(NoWindow, L"box", style::Popup, 0), NoWindow);
    EXPECT_EQ(box.ShowModal(), 0);
    EXPECT_NE(box.GetHWND(), NoWindow);
}

TEST_F(MessageLoopTest, WindowsWithoutASkinAreNotCreated)
{
    // With no missing.xml in the skin, Create returns NoWindow, ShowModal returns -1, and the host
    // records no windows.
    TestWindow window(L"missing.xml");
    EXPECT_EQ(window.Create(NoWindow, L"none", style::Popup, 0), NoWindow);
    EXPECT_EQ(window.ShowModal(), -1);
    EXPECT_TRUE(host.Windows().empty());
}
