// Time: a monotonic 64-bit millisecond count, sleeping, and the local wall-clock time.
#pragma once

#include <cstdint>

#include "platform/service.h"

namespace platform {

struct LocalTime {  // SYSTEMTIME
    int year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t tickCount() = 0;  // GetTickCount64
    virtual void sleep(unsigned long milliseconds) = 0;
    virtual LocalTime localTime() = 0;  // GetLocalTime
};

inline Clock& clock()
{
    return Service<Clock>::get();
}

}  // namespace platform
