// Unfinished ranges wait before they are handed out again: longer after each pass that brought
// nothing, briefly after one that moved the range, not at all once it is finished.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "src/CTaskManager.h"
#include "DownloadTestWorld.h"
#include "platform/clock.h"

namespace {

TEST(TaskRetries, GrowWithEachFailedPassAndPassOverTheWaitingTask)
{
    CTaskManager manager;
    for (int id = 1; id <= 2; ++id) {
        auto* t = new Task;
        t->TaskId = id;
        t->StartPos = (id - 1) * 1000;
        t->EndPos = id * 1000 - 1;
        t->DownloadedPos = t->StartPos;
        manager.addTask(t);
    }
    Task* second = manager.getReadyTask(platform::clock().tickCount());
    ASSERT_EQ(second->TaskId, 2);

    // One pass of the second task that leaves it at `pos`: what the requeue saw, and the wait it got.
    struct Pass {
        PassOutcomes outcomes;
        uint64_t waitMs;
    };
    auto pass = [&](int64_t pos) {
        second->DownloadedPos = pos;
        second->TaskStatus = TaskStatusTried;
        const uint64_t before = platform::clock().tickCount();
        Pass result{};
        manager.requeueUnfinished(&result.outcomes);
        result.waitMs = second->RetryTick > before ? second->RetryTick - before : 0;
        return result;
    };
    const Pass failed = pass(1000);
    EXPECT_EQ(failed.outcomes.failed, 1);
    EXPECT_EQ(failed.outcomes.advanced, 0);
    EXPECT_GE(failed.waitMs, 500u);
    // The waiting range stays pending while the ready one goes out.
    const uint64_t now = platform::clock().tickCount();
    EXPECT_EQ(manager.getReadyTask(now)->TaskId, 1);
    EXPECT_EQ(manager.getReadyTask(now), nullptr);
    EXPECT_EQ(manager.hasPendingTask(), 1);

    const std::vector<uint64_t> expected = {1000, 2000, 4000, 8000, 8000};
    uint64_t previous = failed.waitMs;
    for (uint64_t wait : expected) {
        ASSERT_EQ(manager.getReadyTask(second->RetryTick), second);
        const Pass next = pass(1000);
        EXPECT_GE(next.waitMs, wait);
        EXPECT_LE(next.waitMs, wait + 50);
        EXPECT_GE(next.waitMs, previous);
        previous = next.waitMs;
    }
    // A pass that moves the range forward waits the shortest time; a finished range none.
    ASSERT_EQ(manager.getReadyTask(second->RetryTick), second);
    const Pass moved = pass(1500);
    EXPECT_EQ(moved.outcomes.advanced, 1);
    EXPECT_GE(moved.waitMs, 500u);
    EXPECT_LE(moved.waitMs, 550u);
    ASSERT_EQ(manager.getReadyTask(second->RetryTick), second);
    const Pass finished = pass(1999);
    EXPECT_EQ(finished.outcomes.advanced, 1);
    EXPECT_EQ(finished.waitMs, 0u);
    EXPECT_EQ(manager.getReadyTask(platform::clock().tickCount()), second);
}

}  // namespace
