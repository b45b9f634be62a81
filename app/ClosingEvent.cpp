#include "app/ClosingEvent.h"

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "src/CEventReporter.h"

namespace {

// The analytics host may be unreachable without refusing: the process ends after this anyway.
constexpr std::chrono::milliseconds CloseBound{3000};

}  // namespace

void SendClosingEvent(const std::function<void()>& meanwhile)
{
    CEventReporter* reporter = CEventReporter::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + CloseBound;
    // What is still queued gets the rest of this bound at exit, not a bound of its own after it.
    reporter->setStopDeadline(deadline);
    // The hit goes out on a thread of its own, so a host that takes the connection and never
    // answers holds the caller no longer than the bound.
    auto sent = std::make_shared<std::promise<void>>();
    std::future<void> done = sent->get_future();
    try {
        std::thread sender([reporter, sent] {
            reporter->sendEvent("CrashRate", "Close", "", true);
            sent->set_value();
        });
        if (meanwhile) meanwhile();
        // A sender that is done is joined: the process ends next, and the thread's own clean-up at
        // its end (the TLS library's) must be over by then. One still waiting is left behind; the
        // process's end ends its request.
        if (done.wait_until(deadline) == std::future_status::ready) {
            sender.join();
        } else {
            sender.detach();
        }
    } catch (const std::system_error&) {
        if (meanwhile) meanwhile();
        reporter->sendEvent("CrashRate", "Close", "", true);
    }
}
