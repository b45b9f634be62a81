// Setup windows found by class across the setups of one root: found while announced, brought to
// the front through their owner, gone with their announcement.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "UniqueTag.h"
#include "platform/toplevel.h"

using namespace platform;

namespace {

bool WaitFor(const std::atomic<int>& value, int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (value.load() != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value.load() == expected;
}

TEST(TopLevelWindows, AnnouncedWindowIsFoundAndRaisedByItsOwner)
{
    const std::wstring className = L"VESKARODIN_UI_Frame_" + testsupport::uniqueTag();
    TopLevelWindows& windows = topLevelWindows();
    EXPECT_EQ(windows.findWindow(className), 0u);

    std::atomic<int> raised{0};
    auto announced = windowAnnouncer().announce(className, [&raised] { ++raised; });
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(windows.findWindow(className + L"x"), 0u) << "another class";
    const TopLevelWindow found = windows.findWindow(className);
    ASSERT_NE(found, 0u);
    windows.switchToThisWindow(found);
    EXPECT_TRUE(WaitFor(raised, 1));
    windows.switchToThisWindow(found);
    EXPECT_TRUE(WaitFor(raised, 2));

    announced.reset();
    EXPECT_EQ(windows.findWindow(className), 0u) << "the window is gone";
    windows.switchToThisWindow(found);  // a window that went away in between: nothing happens
    EXPECT_EQ(raised.load(), 2);
}

}  // namespace
