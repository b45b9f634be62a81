// A picture of the whole X screen (the root window), as PNG: how the scripts see windows of other
// programs (the Windows build under Wine) on a virtual display. A screen of one colour is an empty
// one: no window is drawn on it.
#pragma once

#include <string>

// false with a message on standard error when there is no display, the file cannot be written or
// the picture (written all the same) is all one colour.
bool GrabRootWindow(const std::string& pngPath);
// Waits up to `timeoutMs` for a window to be drawn on the screen; false with a message when none is.
bool WaitForWindow(long long timeoutMs);
