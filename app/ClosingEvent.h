// The closing usage event ("CrashRate", "Close"), sent at once rather than queued, by whatever ends
// the setup: the close question's "Yes", the end page's close, the system close, the quit a box asks
// for, the end page's Start and the launch window's worker. Every one goes through this one bound,
// which the event reporter's stop at exit shares: from here to the process's end takes no longer.
#pragma once

// Returns once the event is out or when the bound is up, whichever comes first; any thread. The
// caller hides its window first: nothing of the setup stays on screen while the host is waited for.
void SendClosingEvent();
