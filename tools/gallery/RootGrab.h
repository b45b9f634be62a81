// A picture of the whole X screen (the root window), as PNG: how the scripts see windows of other
// programs (the Windows build under Wine) on a virtual display.
#pragma once

#include <string>

// false with a message on standard error when there is no display or the file cannot be written.
bool GrabRootWindow(const std::string& pngPath);
