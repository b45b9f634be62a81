#include "weblog/WriteLogLine.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

// Nothing else names the file; "weblog" says whose lines they are.
const wchar_t* const LogName = L"weblog";

// Decided by the first line of the process and kept. Never destroyed: a sender thread may still
// log while the process runs its exit handlers.
const std::wstring& logPath()
{
    static const std::wstring& path = *new std::wstring(ModuleDirectory() + L"\\Logs\\" + LogName + L".log");
    return path;
}

std::mutex& writeMutex()
{
    static std::mutex& mutex = *new std::mutex();
    return mutex;
}

std::string format(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace

std::wstring ModuleDirectory()
{
    const std::wstring module = platform::knownFolders().modulePath();
    const size_t slash = module.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : module.substr(0, slash);
}

void WriteLogLine(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string message = format(fmt, args);
    va_end(args);

    const platform::LocalTime now = platform::clock().localTime();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "[%u/%u/%u-%u:%u:%u] ", static_cast<unsigned>(now.year),
                  static_cast<unsigned>(now.month), static_cast<unsigned>(now.day), static_cast<unsigned>(now.hour),
                  static_cast<unsigned>(now.minute), static_cast<unsigned>(now.second));

    // Lines from several threads: one open-append-close at a time.
    std::lock_guard<std::mutex> lock(writeMutex());
    platform::UniqueFile file(platform::fileSystem().openFile(logPath(), "ab+"));
    if (!file) return;  // no "Logs" folder: the line is dropped
    std::fputs(prefix, file.get());
    std::fputs(message.c_str(), file.get());
}
