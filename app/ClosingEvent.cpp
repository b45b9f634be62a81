#include "app/ClosingEvent.h"

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "src/CEventReporter.h"

namespace {

// The analytics host may be unreachable without refusing: the process ends after this anyway.
constexpr std::chrono::milliseconds CloseEventBound{3000};

}  // namespace

void SendClosingEvent()
{
    CEventReporter* reporter = CEventReporter::getInstance();
    // The hit goes out on a thread of its own, so a host that takes the connection and never
    // answers holds the caller no longer than the bound; the reporter's stop at exit has its own.
    auto sent = std::make_shared<std::promise<void>>();
    std::future<void> done = sent->get_future();
    try {
        std::thread([reporter, sent] {
            reporter->sendEvent("CrashRate", "Close", "", true);
            sent->set_value();
        }).detach();
        done.wait_for(CloseEventBound);
    } catch (const std::system_error&) {
        reporter->sendEvent("CrashRate", "Close", "", true);
    }
}
