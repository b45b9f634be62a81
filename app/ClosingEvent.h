// The closing usage event ("CrashRate", "Close"), sent at once rather than queued, by whatever ends
// the setup: the close question's "Yes", the end page's close, the system close, the quit a box asks
// for, the end page's Start and the launch window's worker. Every one goes through this one bound.
#pragma once

// Returns once the event is out or after a few seconds, whichever comes first; any thread.
void SendClosingEvent();
