// Processes: CreateProcessW, Toolhelp snapshots and the shell's "open".
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/process.h"
#include "Win32Handles.h"

namespace platform {
namespace {

// Owns the process handle and closes it on destruction; start has already closed the thread
// handle.
class Win32ProcessHandle final : public ProcessHandle {
public:
    Win32ProcessHandle(HANDLE process, DWORD id) : process_(process), id_(id) {}

    unsigned long id() const override { return id_; }

    WaitResult wait(unsigned long timeoutMs) override
    {
        // WAIT_ABANDONED and WAIT_FAILED both fall to Failed.
        switch (::WaitForSingleObject(process_.get(), timeoutMs)) {
        case WAIT_OBJECT_0: return WaitResult::Exited;
        case WAIT_TIMEOUT: return WaitResult::TimedOut;
        default: return WaitResult::Failed;
        }
    }

    bool exitCode(unsigned long* code) override
    {
        DWORD value = 0;
        // While the process still runs, the code read is STILL_ACTIVE, so wait for Exited first if
        // the real exit code is needed.
        if (!::GetExitCodeProcess(process_.get(), &value)) return false;
        *code = value;
        return true;
    }

private:
    win32::UniqueHandle process_;
    DWORD id_;
};

// An empty string becomes null, which makes the Win32 call use its default, such as the caller's
// working folder.
const wchar_t* orNull(const std::wstring& text)
{
    return text.empty() ? nullptr : text.c_str();
}

class Win32Processes final : public Processes {
public:
    Win32Error start(const StartRequest& request, std::unique_ptr<ProcessHandle>* started) override
    {
        // Cleared first, so any failure leaves *started empty.
        started->reset();
        // CreateProcessW may write into the command line, so it gets a private copy of whatever length.
        std::vector<wchar_t> commandLine(request.commandLine.begin(), request.commandLine.end());
        // The vector is built from the characters alone, so the terminator is added here.
        commandLine.push_back(L'\0');

        STARTUPINFOW startup;
        ZeroMemory(&startup, sizeof(startup));
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info;
        ZeroMemory(&info, sizeof(info));
        if (!::CreateProcessW(orNull(request.applicationName), commandLine.data(), nullptr, nullptr,
                              request.inheritHandles ? TRUE : FALSE, request.creationFlags, nullptr,
                              orNull(request.workingFolder), &startup, &info)) {
            return ::GetLastError();
        }
        ::CloseHandle(info.hThread);
        *started = std::make_unique<Win32ProcessHandle>(info.hProcess, info.dwProcessId);
        return ERROR_SUCCESS;
    }

    std::vector<ProcessEntry> list() override
    {
        std::vector<ProcessEntry> entries;
        win32::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        // A failed snapshot returns an empty list, which looks the same as having no processes.
        if (!snapshot) return entries;
        PROCESSENTRY32W entry;
        // dwSize must be set before Process32FirstW, which checks it against the structure's size.
        entry.dwSize = sizeof(entry);
        for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
             more = ::Process32NextW(snapshot.get(), &entry)) {
            entries.push_back(ProcessEntry{entry.th32ProcessID, entry.szExeFile});
        }
        return entries;
    }

    unsigned long currentId() override { return ::GetCurrentProcessId(); }

    bool shellOpen(const std::wstring& target, const std::wstring& parameters) override
    {
        HINSTANCE rc = ::ShellExecuteW(nullptr, L"open", target.c_str(), orNull(parameters), nullptr, SW_SHOWNORMAL);
        // ShellExecuteW returns a value above 32 on success; values up to 32 are error codes.
        return reinterpret_cast<INT_PTR>(rc) > 32;
    }

    bool showInFileManager(const std::wstring& file) override
    {
        // Quoted, so a comma or a blank in the path cannot end the /select argument early.
        return shellOpen(L"explorer.exe", L"/select,\"" + file + L"\"");
    }
};

}  // namespace

template <>
Processes& defaultService<Processes>()
{
    return processLifetime<Win32Processes>();
}

}  // namespace platform
