// The closing usage event ("CrashRate", "Close"), sent at once rather than queued, by whatever ends
// the setup: the close question's "Yes", the launch window's worker.
#pragma once

// Returns once the event is out or after a few seconds, whichever comes first; any thread.
void SendClosingEvent();
