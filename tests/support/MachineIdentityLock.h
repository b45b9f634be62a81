// On Windows the machine's identity (the service client's guid and user id under HKLM) is one for all
// the test processes that ctest runs side by side in the same prefix. A process that reads or writes
// it holds this lock meanwhile. Elsewhere each test has a root of its own and the lock does nothing.
#pragma once

namespace testsupport {

class MachineIdentityLock {
public:
    MachineIdentityLock();
    ~MachineIdentityLock();
    MachineIdentityLock(const MachineIdentityLock&) = delete;
    MachineIdentityLock& operator=(const MachineIdentityLock&) = delete;

private:
    void* mutex_ = nullptr;
    bool owned_ = false;
};

}  // namespace testsupport
