// The service client's own log: failures of the analytics post, one line each, in "Logs" beside
// the executable when that folder exists.
#pragma once

#include <string>

#if defined(__GNUC__)
#define WEBLOG_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define WEBLOG_PRINTF(f, a)
#endif

void WriteLogLine(const char* format, ...) WEBLOG_PRINTF(1, 2);

// Folder of the running executable without a trailing backslash; empty when it cannot be had.
std::wstring ModuleDirectory();
