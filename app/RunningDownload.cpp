#include "app/RunningDownload.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "src/DownLoadImpl.h"

namespace {

// The engine stops within a pass of its watch; the task file is saved by then.
constexpr std::chrono::milliseconds ExitStopBound{2000};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    CDownLoadImpl* running = nullptr;
    bool ending = false;
    bool hooked = false;
};

State& state()
{
    // Never destroyed: the exit hook and a late install thread may use it while statics go away.
    static State* const instance = new State();
    return *instance;
}

void StopAtExit()
{
    RunningDownload::StopForExit(ExitStopBound);
}

}  // namespace

RunningDownload::RunningDownload(CDownLoadImpl& driver)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.hooked) {
        s.hooked = true;
        std::atexit(StopAtExit);
    }
    s.running = &driver;
    if (s.ending) driver.RequestStop();
}

RunningDownload::~RunningDownload()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.running = nullptr;
    s.changed.notify_all();
}

bool RunningDownload::StopForExit(std::chrono::milliseconds bound)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.ending = true;
    if (s.running != nullptr) s.running->RequestStop();
    return s.changed.wait_for(lock, bound, [&] { return s.running == nullptr; });
}

bool RunningDownload::SetupEnding()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.ending;
}

void RunningDownload::Reset()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ending = false;
}
