/*
 * Runs the shared host scenarios on the fixture's ScenarioBox. OpenBox creates the hidden box and
 * starts its tick timer. Each scenario then sets an onTick step that acts as the user through the
 * derived fixture's hooks, and runs a loop (the box's modal loop or the message queue) until that
 * loop ends. Every onTick captures locals of the scenario's frame by reference, so each scenario
 * clears onTick as soon as its loop returns. TearDown destroys the box before the host.
 */
#include "HostScenarioTest.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "uikit/MessageQueue.h"

namespace hostscenarios {

using namespace uikit;

void HostScenarioTest::OpenBox()
{
    // The box has no parent and starts hidden (Dialog style with Visible cleared), sized 452 by
    // 190 at the origin; each scenario shows it itself.
    box_.reset(new ScenarioBox);
    ASSERT_NE(box_->Create(NoWindow, L"DOZIDEdaz", style::Dialog & ~style::Visible, 0, 0, 0, 452, 190), NoWindow);
    // Started here so that every scenario's onTick has a pump, and ScenarioBox's give-up count
    // bounds every scenario.
    box_->SetTimer(Tick, TickMs);
}

void HostScenarioTest::TearDown()
{
    // The box goes first, while the host that made its window still exists.
    box_.reset();
    host_.reset();
}

void HostScenarioTest::ClickAndPostedMessageScenario()
{
    // Started from inside onTick, so it can only be joined after the modal loop has returned.
    std::thread poster;
    bool posted = false, clicked = false;
    box_->onTick = [&](ScenarioBox& box) {
        if (!IsOnScreen(box)) return;
        if (!posted) {
            // The handle is copied into the thread, so the poster never touches the box object
            // itself.
            const WindowHandle handle = box.GetHWND();
            poster = std::thread([handle] { MessageQueue::Get().PostMessage(handle, Posted); });
            posted = true;
            return;
        }
        // The click waits until HandleMessage has recorded the posted message, so the order is:
        // post, arrival on the UI thread, then click.
        if (!clicked && box.postedOn != std::thread::id()) {
            Click(box, box.ControlPos(L"btn_yes").Center());
            clicked = true;
        }
    };
    // ShowModal returns the code given to Close: 1 from OnClick on btn_yes, or 99 once GiveUpTicks
    // have passed.
    const int result = box_->ShowModal();
    box_->onTick = nullptr;  // it refers to this frame; the test may still run the queue
    if (poster.joinable()) poster.join();

    EXPECT_EQ(result, 1);
    EXPECT_GT(box_->ticks, 1);
    // The message was posted from another thread but must have been handled on this one, the UI
    // thread.
    EXPECT_EQ(box_->postedOn, std::this_thread::get_id());
    EXPECT_NE(std::find(box_->notifications.begin(), box_->notifications.end(), L"click:btn_yes"),
              box_->notifications.end());
}

void HostScenarioTest::WorkerMessageBoxScenario()
{
    box_->ShowWindow(true, true);
    std::atomic<int> answer{0};
    std::thread worker([&] {
        OnMessageBoxThread();
        // The message box has no owner window; the worker blocks here until it is answered.
        answer = host_->SystemMessageBox(nullptr, MessageBoxText, L"", mb::OkCancel);
        // Ends the queue's Run on the test's thread once the box has returned, so Run yields this
        // 0.
        MessageQueue::Get().PostQuitMessage(0);
    });
    int ticksWhileOpen = 0;
    box_->onTick = [&](ScenarioBox&) {
        // The kit's timer keeps ticking while the box is up; then the user cancels.
        if (!MessageBoxIsUp() || ++ticksWhileOpen < 5) return;
        // Cancels only after five ticks with the box up, which shows the kit's timer ran while the
        // worker's box was open.
        CancelMessageBox();
    };
    const int code = MessageQueue::Get().Run();
    box_->onTick = nullptr;
    worker.join();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(answer.load(), id::Cancel);
    EXPECT_GE(ticksWhileOpen, 5);
}

std::wstring HostScenarioTest::FolderBrowserScenario(unsigned flags)
{
    box_->ShowWindow(true, true);
    bool chosen = false;
    std::wstring path;
    // Queued so the browse runs inside Run's loop below, which means the dialog opens from the
    // kit's loop.
    MessageQueue::Get().InvokeAsync([&] {
        chosen = host_->BrowseForFolder(box_->GetNativeWindow(), L"", flags, path);
        MessageQueue::Get().PostQuitMessage(0);
    });
    // The system's dialog runs its own loop: the kit's timer ticking meanwhile is the host's pump.
    int ticksInDialog = 0;
    box_->onTick = [&](ScenarioBox&) {
        if (!FolderDialogIsUp()) return;
        ++ticksInDialog;
        // Selecting at tick 3 and accepting at tick 10 leaves ticks between each step, so the
        // check of at least 10 ticks shows the timer ran throughout.
        if (ticksInDialog == 3)
            SelectFolderInDialog();
        else if (ticksInDialog == 10)
            AcceptFolderDialog();
    };
    MessageQueue::Get().Run();
    box_->onTick = nullptr;

    EXPECT_GE(ticksInDialog, 10);
    EXPECT_TRUE(chosen);
    return path;
}

}  // namespace hostscenarios
