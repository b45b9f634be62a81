// Windows Firewall: the current profile's authorised applications (INetFwMgr).
// The calling thread must have initialised COM; every call obtains and releases what it uses.
#pragma once

#include <string>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

class Firewall {
public:
    virtual ~Firewall() = default;
    // CoCreateInstance(NetFwMgr) + LocalPolicy + CurrentProfile: Ok, or the failing step's HRESULT.
    // `*failedStep` is 0 (manager), 1 (policy) or 2 (profile) on failure.
    virtual HResult openProfile(int* failedStep) = 0;
    virtual HResult firewallEnabled(bool* enabled) = 0;
    // Authorised applications: whether `path` is listed and enabled.
    virtual HResult isApplicationAuthorized(const std::wstring& path, bool* authorized) = 0;
    virtual HResult authorizeApplication(const std::wstring& path, const std::wstring& name) = 0;
};

inline Firewall& firewall()
{
    return Service<Firewall>::get();
}

}  // namespace platform
