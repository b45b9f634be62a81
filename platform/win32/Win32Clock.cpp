// Time. GetTickCount64 arrived with Vista; on XP the 32-bit GetTickCount is widened here by
// counting its wraps, which needs a call at least once every 49.7 days (the setup calls often).
#include <windows.h>

#include <mutex>

#include "platform/clock.h"
#include "Win32Handles.h"

namespace platform {
namespace {

class Win32Clock final : public Clock {
public:
    uint64_t tickCount() override
    {
        if (tickCount64_) return tickCount64_();
        std::lock_guard<std::mutex> lock(mutex_);
        DWORD now = ::GetTickCount();
        if (now < lastTick_) wraps_ += 1;
        lastTick_ = now;
        return (wraps_ << 32) | now;
    }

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

private:
    using GetTickCount64Fn = ULONGLONG(WINAPI*)();
    const GetTickCount64Fn tickCount64_ = win32::loadProc<GetTickCount64Fn>(L"kernel32.dll", "GetTickCount64");
    std::mutex mutex_;
    DWORD lastTick_ = 0;
    uint64_t wraps_ = 0;
};

}  // namespace

template <>
Clock& defaultService<Clock>()
{
    return processLifetime<Win32Clock>();
}

}  // namespace platform
