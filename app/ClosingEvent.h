// The closing usage event ("CrashRate", "Close"), sent at once rather than queued, by whatever ends
// the setup: the close question's "Yes", the end page's close, the system close, the quit a box asks
// for, the end page's Start and the launch window's worker. Every one goes through this one bound,
// which the event reporter's stop at exit shares: from here to the process's end takes no longer.
#pragma once

#include <functional>

// Returns once the event is out or when the bound is up, whichever comes first; any thread.
// `meanwhile` runs on the caller's thread once the hit is on its way, inside the bound: the caller
// takes its window off the screen there, which some systems take a while to do.
void SendClosingEvent(const std::function<void()>& meanwhile = nullptr);
