/*
 * Routes log messages to a replaceable sink, or to stderr as "uikit <level>: <text>" in UTF-8 when
 * no sink is set. One mutex serialises sink changes and every message.
 */
#include "uikit/Log.h"

#include <cstdio>
#include <mutex>

#include "uikit/Utf.h"

namespace uikit {

namespace {

std::mutex& SinkMutex()
{
    // Function-local statics are created on first use, so logging works no matter when other
    // static objects start up.
    static std::mutex m;
    return m;
}

LogSink& Sink()
{
    static LogSink sink;
    return sink;
}

}  // namespace

void SetLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

void Log(LogLevel level, const std::wstring& message)
{
    // The lock is held while the sink runs, so a sink must not call Log or SetLogSink itself.
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
    std::fprintf(stderr, "uikit %s: %s\n", tag, WideToUtf8(message).c_str());
}

}  // namespace uikit
