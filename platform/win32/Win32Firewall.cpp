// Windows Firewall through its COM manager (HNetCfg.FwMgr). The calling thread must have
// initialised COM. Every call opens the current profile itself and releases all it obtained,
// so no interface pointer outlives the caller's COM initialisation.
#include <windows.h>
#include <ole2.h>
#include <initguid.h>  // defines the firewall's CLSIDs and IIDs in this file
#include <netfw.h>

#include "platform/firewall.h"
#include "Win32Handles.h"

namespace platform {
namespace {

using win32::ComPtr;

// Owns one BSTR copy of a wide string and frees it when the owner goes out of scope. Copying is
// deleted, so exactly one owner calls SysFreeString. If allocation fails, s_ stays null; operator
// bool reports that, and callers check it before calling get().
class UniqueBstr {
public:
    // The length comes from size(), not from a terminator, so the BSTR holds exactly the string's
    // characters.
    explicit UniqueBstr(const std::wstring& text)
        : s_(::SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size())))
    {}
    ~UniqueBstr() { ::SysFreeString(s_); }
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    BSTR get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    BSTR s_;
};

// Walks from the manager to its local policy and then to the current profile. Only the profile
// reaches the caller; the manager and policy are released on return. On failure it writes the
// failing step's index (0 create, 1 policy, 2 profile), and it leaves *failedStep untouched on
// success.
HResult currentProfile(ComPtr<INetFwProfile>* profile, int* failedStep)
{
    ComPtr<INetFwMgr> manager;
    HRESULT hr =
        ::CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr, manager.receiveVoid());
    if (FAILED(hr)) {
        *failedStep = 0;
        return hr;
    }
    ComPtr<INetFwPolicy> policy;
    hr = manager->get_LocalPolicy(policy.receive());
    if (FAILED(hr)) {
        *failedStep = 1;
        return hr;
    }
    // receive() releases whatever the caller's ComPtr already held before the profile is written
    // into it.
    hr = policy->get_CurrentProfile(profile->receive());
    if (FAILED(hr)) {
        *failedStep = 2;
        return hr;
    }
    return S_OK;
}

// Turns currentProfile's integer step into a FirewallStep through ProfileSteps, so the table's
// order must match the indices 0, 1 and 2 written there. For example, a failing get_LocalPolicy
// writes 1, which maps to FirewallStep::LocalPolicy. On success *failedStep keeps whatever the
// caller set.
HResult applications(ComPtr<INetFwAuthorizedApplications>* collection, FirewallStep* failedStep)
{
    static const FirewallStep ProfileSteps[] = {FirewallStep::CreateManager, FirewallStep::LocalPolicy,
                                                FirewallStep::CurrentProfile};
    ComPtr<INetFwProfile> profile;
    int step = 0;
    HRESULT hr = currentProfile(&profile, &step);
    if (FAILED(hr)) {
        *failedStep = ProfileSteps[step];
        return hr;
    }
    // The collection keeps its own reference, so the profile can be released when this function
    // returns.
    hr = profile->get_AuthorizedApplications(collection->receive());
    if (FAILED(hr)) *failedStep = FirewallStep::AuthorizedApplications;
    return hr;
}

// The HRESULT of a failed step, with the step recorded.
HResult failedAt(FirewallStep step, HResult hr, FirewallStep* failedStep)
{
    *failedStep = step;
    return hr;
}

// No interface is cached between calls: each method rebuilds its manager, policy and profile chain
// and releases it before returning.
class Win32Firewall final : public Firewall {
public:
    // Only checks that the chain can be opened, and the profile is dropped at once. A 0 in
    // *failedStep means either success or a failed CreateInstance, so the HRESULT decides which.
    HResult openProfile(int* failedStep) override
    {
        *failedStep = 0;
        ComPtr<INetFwProfile> profile;
        return currentProfile(&profile, failedStep);
    }

    // Any failure leaves *enabled false, and the failing step is not reported to the caller.
    HResult firewallEnabled(bool* enabled) override
    {
        *enabled = false;
        ComPtr<INetFwProfile> profile;
        int step = 0;
        HRESULT hr = currentProfile(&profile, &step);
        if (FAILED(hr)) return hr;
        VARIANT_BOOL on = VARIANT_FALSE;
        hr = profile->get_FirewallEnabled(&on);
        if (SUCCEEDED(hr)) *enabled = on != VARIANT_FALSE;
        return hr;
    }

    // A path the collection does not hold is simply not authorised (S_OK, false).
    HResult isApplicationAuthorized(const std::wstring& path, bool* authorized, FirewallStep* failedStep) override
    {
        *authorized = false;
        *failedStep = FirewallStep::None;
        ComPtr<INetFwAuthorizedApplications> collection;
        HRESULT hr = applications(&collection, failedStep);
        if (FAILED(hr)) return hr;
        UniqueBstr image(path);
        if (!image) return failedAt(FirewallStep::PathText, E_OUTOFMEMORY, failedStep);
        ComPtr<INetFwAuthorizedApplication> app;
        // Any failure of Item, not only an absent entry, is treated as "not authorised" and
        // returns S_OK.
        if (FAILED(collection->Item(image.get(), app.receive()))) return S_OK;
        VARIANT_BOOL on = VARIANT_FALSE;
        hr = app->get_Enabled(&on);
        if (FAILED(hr)) return failedAt(FirewallStep::Enabled, hr, failedStep);
        *authorized = on != VARIANT_FALSE;
        return hr;
    }

    // Adds `path` as an enabled application for every address and IP version.
    HResult authorizeApplication(const std::wstring& path, const std::wstring& name, FirewallStep* failedStep) override
    {
        *failedStep = FirewallStep::None;
        ComPtr<INetFwAuthorizedApplications> collection;
        HRESULT hr = applications(&collection, failedStep);
        if (FAILED(hr)) return hr;
        ComPtr<INetFwAuthorizedApplication> app;
        // The new entry exists only in this process until collection->Add, so returning early on
        // any failure below leaves the firewall unchanged.
        hr = ::CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                IID_INetFwAuthorizedApplication, app.receiveVoid());
        if (FAILED(hr)) return failedAt(FirewallStep::CreateApplication, hr, failedStep);
        UniqueBstr image(path);
        if (!image) return failedAt(FirewallStep::PathText, E_OUTOFMEMORY, failedStep);
        hr = app->put_ProcessImageFileName(image.get());
        if (FAILED(hr)) return failedAt(FirewallStep::ProcessImageFileName, hr, failedStep);
        app->put_Scope(NET_FW_SCOPE_ALL);
        app->put_IpVersion(NET_FW_IP_VERSION_ANY);
        app->put_Enabled(VARIANT_TRUE);
        UniqueBstr entryName(name);
        // An empty name is reported the same way as a failed allocation: NameText with
        // E_OUTOFMEMORY.
        if (name.empty() || !entryName) return failedAt(FirewallStep::NameText, E_OUTOFMEMORY, failedStep);
        hr = app->put_Name(entryName.get());
        if (FAILED(hr)) return failedAt(FirewallStep::Name, hr, failedStep);
        hr = collection->Add(app.get());
        if (FAILED(hr)) return failedAt(FirewallStep::Add, hr, failedStep);
        return hr;
    }
};

}  // namespace

// On this platform, the Firewall service is the Win32Firewall held by processLifetime.
template <>
Firewall& defaultService<Firewall>()
{
    return processLifetime<Win32Firewall>();
}

}  // namespace platform
