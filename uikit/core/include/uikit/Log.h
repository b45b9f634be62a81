// Where the kit reports problems (a layout that does not build, an image that does not decode).
// The kit includes no logging library; the program points this at its own log.
#pragma once

#include <functional>
#include <string>

namespace uikit {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, const std::wstring&)>;

// Default: one line on standard error. Thread-safe; a null sink restores the default.
void SetLogSink(LogSink sink);
void Log(LogLevel level, const std::wstring& message);

}  // namespace uikit
