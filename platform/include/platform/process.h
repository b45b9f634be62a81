// Processes: start by command line, wait, exit codes, look-up by image name, shell verbs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

constexpr unsigned long CreateDefaultErrorMode = 0x04000000;  // CREATE_DEFAULT_ERROR_MODE
constexpr unsigned long WaitInfinite = 0xFFFFFFFF;

enum class WaitResult { Exited, TimedOut, Failed };

// A started process; closing it does not end the process.
class ProcessHandle {
public:
    virtual ~ProcessHandle() = default;
    virtual unsigned long id() const = 0;
    virtual WaitResult wait(unsigned long timeoutMs) = 0;
    // GetExitCodeProcess: 259 (STILL_ACTIVE) while it runs.
    virtual bool exitCode(unsigned long* code) = 0;
};

struct StartRequest {
    std::wstring applicationName;  // may be empty: the program is the command line's first token
    std::wstring commandLine;      // the raw Windows command line, passed unchanged
    std::wstring workingFolder;    // empty: the caller's current folder
    bool inheritHandles = false;
    unsigned long creationFlags = 0;
};

struct ProcessEntry {
    unsigned long id = 0;
    std::wstring imageName;  // "name.exe" as Toolhelp's szExeFile shows it
};

class Processes {
public:
    virtual ~Processes() = default;
    // CreateProcessW. Success and a handle, or the system error code.
    virtual Win32Error start(const StartRequest& request, std::unique_ptr<ProcessHandle>* started) = 0;
    // Toolhelp snapshot of the running processes.
    virtual std::vector<ProcessEntry> list() = 0;
    virtual unsigned long currentId() = 0;
    // ShellExecuteW(nullptr, "open", target, params, nullptr, SW_SHOWNORMAL); true when it was handed over (> 32).
    virtual bool shellOpen(const std::wstring& target, const std::wstring& parameters) = 0;
    // Explorer with the file selected.
    virtual bool showInFileManager(const std::wstring& file) = 0;
};

inline Processes& processes()
{
    return Service<Processes>::get();
}

// Splits a Windows command line as CommandLineToArgvW does (quotes, backslash runs).
std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine);
// Quotes one argument so that splitCommandLine gives it back unchanged.
std::wstring quoteArgument(const std::wstring& argument);

}  // namespace platform
