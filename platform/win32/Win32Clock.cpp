// Time. GetTickCount64 arrived with Vista; every program of ours links the stand-in of
// cmake/xpcompat, which calls kernel32's where there is one and widens GetTickCount on XP.
#include <windows.h>

#include "platform/clock.h"

namespace platform {
namespace {

class Win32Clock final : public Clock {
public:
    uint64_t tickCount() override { return ::GetTickCount64(); }

    void sleep(unsigned long milliseconds) override { ::Sleep(milliseconds); }

    LocalTime localTime() override
    {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        LocalTime t;
        t.year = st.wYear;
        t.month = st.wMonth;
        t.dayOfWeek = st.wDayOfWeek;
        t.day = st.wDay;
        t.hour = st.wHour;
        t.minute = st.wMinute;
        t.second = st.wSecond;
        t.milliseconds = st.wMilliseconds;
        return t;
    }
};

}  // namespace

template <>
Clock& defaultService<Clock>()
{
    return processLifetime<Win32Clock>();
}

}  // namespace platform
