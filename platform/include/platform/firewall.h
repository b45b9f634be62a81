// Windows Firewall: the current profile's authorised applications (INetFwMgr).
// The calling thread must have initialised COM; every call obtains and releases what it uses.
#pragma once

#include <string>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

// The call that failed, so the caller can name it.
enum class FirewallStep {
    None,
    CreateManager,           // CoCreateInstance(NetFwMgr)
    LocalPolicy,             // get_LocalPolicy
    CurrentProfile,          // get_CurrentProfile
    AuthorizedApplications,  // get_AuthorizedApplications
    PathText,                // SysAllocString of the path
    Enabled,                 // get_Enabled
    CreateApplication,       // CoCreateInstance(NetFwAuthorizedApplication)
    ProcessImageFileName,    // put_ProcessImageFileName
    NameText,                // SysAllocString of the entry's name
    Name,                    // put_Name
    Add,                     // Add to the authorised applications
};

class Firewall {
public:
    virtual ~Firewall() = default;
    // CoCreateInstance(NetFwMgr) + LocalPolicy + CurrentProfile: Ok, or the failing step's HRESULT.
    // `*failedStep` is 0 (manager), 1 (policy) or 2 (profile) on failure.
    virtual HResult openProfile(int* failedStep) = 0;
    virtual HResult firewallEnabled(bool* enabled) = 0;
    // Authorised applications: whether `path` is listed and enabled. A path the list does not hold
    // is not authorised (Ok, false). On failure `*failedStep` names the call that failed.
    virtual HResult isApplicationAuthorized(const std::wstring& path, bool* authorized, FirewallStep* failedStep) = 0;
    virtual HResult authorizeApplication(const std::wstring& path, const std::wstring& name,
                                         FirewallStep* failedStep) = 0;
};

inline Firewall& firewall()
{
    return Service<Firewall>::get();
}

}  // namespace platform
