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
        std::thread sender([reporter, sent] {
            reporter->sendEvent("CrashRate", "Close", "", true);
            sent->set_value();
        });
        // A sender that is done is joined: the process ends next, and the thread's own clean-up at
        // its end (the TLS library's) must be over by then. One still waiting is left behind.
        if (done.wait_for(CloseEventBound) == std::future_status::ready) {
            sender.join();
        } else {
            sender.detach();
        }
    } catch (const std::system_error&) {
        reporter->sendEvent("CrashRate", "Close", "", true);
    }
}
