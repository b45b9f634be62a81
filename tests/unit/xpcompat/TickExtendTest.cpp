#include "TickExtend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// A fake 32-bit millisecond count: set by a test, or moved on by one at every read.
std::atomic<uint32_t> fakeTick{0};
uint32_t readFakeTick()
{
    return fakeTick.load();
}
uint32_t readAndAdvanceFakeTick()
{
    return fakeTick.fetch_add(1);
}

TEST(TickExtend, CarriesEachWrapIntoTheHighHalf)
{
    struct Step {
        uint32_t tick;
        uint64_t expected;
    };
    const Step steps[] = {
        {0xFFFFFF00u, 0xFFFFFF00u},                                // the first call takes the count as it is
        {0xFFFFFF00u, 0xFFFFFF00u},                                // no time passed
        {0xFFFFFFFFu, 0xFFFFFFFFu},  {0x00000005u, 0x100000005u},  // wrapped
        {0x80000000u, 0x180000000u}, {0x00000010u, 0x200000010u},  // wrapped again
        {0x0000000Fu, 0x30000000Fu},  // a gap one millisecond short of a whole period is still forward
    };
    alignas(8) uint64_t last = 0;
    for (const Step& s : steps) {
        fakeTick = s.tick;
        EXPECT_EQ(korvane_tick64_extend(&last, readFakeTick), s.expected) << std::hex << "tick 0x" << s.tick;
    }
}

// Threads racing across a wrap: a thread that read the count before the wrap but stores after
// another thread saw it must not add a period. Every read is a distinct millisecond here, so each
// result is the 64-bit value of that read: distinct, rising in each thread, never past the clock.
TEST(TickExtend, ThreadsRacingAcrossAWrapNeverJumpAhead)
{
    const uint64_t start = 0xFFFF8000u;
    constexpr int Threads = 8;
    constexpr int Calls = 20000;  // 160000 reads: the count wraps about two thirds of the way
    fakeTick = static_cast<uint32_t>(start);
    alignas(8) uint64_t last = 0;

    std::vector<std::vector<uint64_t>> results(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&last, &out = results[t]] {
            out.reserve(Calls);
            for (int i = 0; i < Calls; ++i) out.push_back(korvane_tick64_extend(&last, readAndAdvanceFakeTick));
        });
    }
    for (std::thread& th : threads) th.join();

    const uint64_t reads = static_cast<uint32_t>(fakeTick.load() - static_cast<uint32_t>(start));
    std::vector<uint64_t> all;
    for (const std::vector<uint64_t>& r : results) {
        ASSERT_TRUE(std::is_sorted(r.begin(), r.end()));
        all.insert(all.end(), r.begin(), r.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two calls gave the same value";
    EXPECT_GE(all.front(), start);
    EXPECT_LT(all.back(), start + reads);
    EXPECT_EQ(korvane_tick64_extend(&last, readAndAdvanceFakeTick), start + reads);
}

#ifdef _WIN32
// Every Windows program links a GetTickCount64 of its own (cmake/xpcompat); on Vista and later it
// hands over to kernel32's.
TEST(TickCountWin, GetTickCount64FollowsGetTickCount)
{
    const ULONGLONG before = ::GetTickCount64();
    const DWORD tick = ::GetTickCount();
    const ULONGLONG after = ::GetTickCount64();
    ASSERT_LE(before, after);
    // The same clock: GetTickCount lies between the two 64-bit readings.
    EXPECT_LE(static_cast<DWORD>(tick - static_cast<DWORD>(before)), static_cast<DWORD>(after - before));
}
#endif

}  // namespace
