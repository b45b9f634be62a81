#include "MachineIdentityLock.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

#ifdef _WIN32
MachineIdentityLock::MachineIdentityLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\korvane-tests-identity"))
{
    if (mutex_ != nullptr) ::WaitForSingleObject(mutex_, INFINITE);
}

MachineIdentityLock::~MachineIdentityLock()
{
    if (mutex_ == nullptr) return;
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
}
#else
MachineIdentityLock::MachineIdentityLock() = default;
MachineIdentityLock::~MachineIdentityLock() = default;
#endif

}  // namespace testsupport
