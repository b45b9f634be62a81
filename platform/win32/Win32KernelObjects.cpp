// Named kernel mutexes, visible to every process of the session.
#include <windows.h>

#include "platform/kernel.h"
#include "Win32Handles.h"

namespace platform {
namespace {

// Only holds the handle; destroying the object closes it, and the system removes the named mutex
// once its last handle closes.
class Win32NamedMutex final : public NamedMutexHandle {
public:
    explicit Win32NamedMutex(HANDLE h) : handle_(h) {}

private:
    win32::UniqueHandle handle_;
};

class Win32KernelObjects final : public KernelObjects {
public:
    std::unique_ptr<NamedMutexHandle> createMutex(const std::wstring& name, bool* alreadyExisted,
                                                  Win32Error* error) override
    {
        *alreadyExisted = false;
        // FALSE means this thread does not take ownership. If a mutex of this name exists, the
        // call opens it instead of failing.
        HANDLE h = ::CreateMutexW(nullptr, FALSE, name.c_str());
        // Read straight away, because on success ERROR_ALREADY_EXISTS is the only sign that the
        // mutex was opened rather than created.
        DWORD rc = ::GetLastError();
        if (!h) {
            *error = rc;
            return nullptr;
        }
        *error = ERROR_SUCCESS;
        *alreadyExisted = rc == ERROR_ALREADY_EXISTS;
        return std::make_unique<Win32NamedMutex>(h);
    }
};

}  // namespace

template <>
KernelObjects& defaultService<KernelObjects>()
{
    return processLifetime<Win32KernelObjects>();
}

}  // namespace platform
