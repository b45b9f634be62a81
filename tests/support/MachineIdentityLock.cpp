#include "MachineIdentityLock.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace testsupport {

#ifdef _WIN32
namespace {

// A waiter says so every few seconds, so a run that waits on another process shows why in its output.
constexpr DWORD NoticeMs = 5000;
// Held this long, the lock belongs to a process that is stuck, not at work: the waiter goes on
// without it instead of stalling until its time-out ends it.
constexpr DWORD GiveUpMs = 120000;

}  // namespace

MachineIdentityLock::MachineIdentityLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\korvane-tests-identity"))
{
    if (mutex_ == nullptr) return;
    for (DWORD waited = 0;;) {
        const DWORD result = ::WaitForSingleObject(mutex_, NoticeMs);
        // An abandoned lock (its holder was killed) is owned now all the same.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
            owned_ = true;
            if (waited > 0)
                std::fprintf(stderr, "MachineIdentityLock: process %lu got the machine identity's lock after %lu s\n",
                             ::GetCurrentProcessId(), waited / 1000);
            return;
        }
        if (result != WAIT_TIMEOUT) return;
        waited += NoticeMs;
        std::fprintf(stderr,
                     "MachineIdentityLock: process %lu has waited %lu s for another test process to release the "
                     "machine identity's lock%s\n",
                     ::GetCurrentProcessId(), waited / 1000, waited >= GiveUpMs ? "; going on without it" : "");
        if (waited >= GiveUpMs) return;
    }
}

MachineIdentityLock::~MachineIdentityLock()
{
    if (mutex_ == nullptr) return;
    if (owned_) ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
}
#else
MachineIdentityLock::MachineIdentityLock() = default;
MachineIdentityLock::~MachineIdentityLock() = default;
#endif

}  // namespace testsupport
