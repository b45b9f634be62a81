// The clock: milliseconds of the monotonic clock, sleeping, and the local time.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

// The Linux clock service, created once by defaultService and never destroyed.
class PosixClock : public Clock {
public:
    // CLOCK_BOOTTIME keeps counting through suspend and does not move when the wall clock is set;
    // seconds and nanoseconds become milliseconds, e.g. 12 s and 345678901 ns give 12345.
    uint64_t tickCount() override
    {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    }

    void sleep(unsigned long milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    LocalTime localTime() override
    {
        timespec now{};
        // The milliseconds come from the same reading as the seconds, so the two always agree.
        clock_gettime(CLOCK_REALTIME, &now);
        tm parts{};
        const time_t seconds = now.tv_sec;
        localtime_r(&seconds, &parts);
        LocalTime t;
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.dayOfWeek = parts.tm_wday;
        t.day = parts.tm_mday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        // A leap second (tm_sec 60) is held at 59, so seconds stay within 0..59.
        t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
        t.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
        return t;
    }
};

}  // namespace

template <>
Clock& defaultService<Clock>()
{
    return processLifetime<PosixClock>();
}

}  // namespace platform
