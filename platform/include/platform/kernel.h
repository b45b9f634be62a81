// Named kernel objects that other processes can see.
#pragma once

#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

// A held named mutex; the name stays taken while this object lives (and until the process ends).
class NamedMutexHandle {
public:
    virtual ~NamedMutexHandle() = default;
};

class KernelObjects {
public:
    virtual ~KernelObjects() = default;
    // CreateMutexW without initial ownership. `*alreadyExisted` is true when another holder
    // (this process or another) had the name (ERROR_ALREADY_EXISTS). nullptr with `*error` on failure.
    virtual std::unique_ptr<NamedMutexHandle> createMutex(const std::wstring& name, bool* alreadyExisted,
                                                          Win32Error* error) = 0;
};

inline KernelObjects& kernelObjects()
{
    return Service<KernelObjects>::get();
}

}  // namespace platform
