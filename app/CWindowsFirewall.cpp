/*
 * Adds a program to the Windows Firewall's authorised applications and prints each failing step to
 * standard output. AuthorizeProgram sets up COM for the calling thread and checks that the current
 * profile opens. It then asks whether the path is already authorised and enabled, and adds it only
 * when it is not. Each helper prints its own failure and passes the HResult back.
 */
#include "app/CWindowsFirewall.h"

#include <cstdio>

#include "platform/errors.h"
#include "platform/firewall.h"
#include "platform/startup.h"

namespace {

// The entry's name, spelled as the maker's earlier setups registered it.
constexpr const wchar_t* EntryName = L"Veskarodin_steup1.0.0.1";

// Converted through uint32_t so a negative HResult prints with "%08lx" as its 32-bit pattern
// rather than sign-extended.
unsigned long Code(platform::HResult hr)
{
    return static_cast<unsigned long>(static_cast<uint32_t>(hr));
}

// Only negative HResults are failures; positive codes such as SFalse count as success.
bool Failed(platform::HResult hr)
{
    return hr < 0;
}

platform::HResult WindowsFirewallInitialize()
{
    int failedStep = 0;
    const platform::HResult hr = platform::firewall().openProfile(&failedStep);
    if (Failed(hr)) {
        // Indexed by the step openProfile reports; an index outside 0 to 2 falls back to the first
        // line.
        static const char* const Steps[] = {"CoCreateInstance failed: 0x%08lx\n", "get_LocalPolicy failed: 0x%08lx\n",
                                            "get_CurrentProfile failed: 0x%08lx\n"};
        std::printf(Steps[failedStep >= 0 && failedStep <= 2 ? failedStep : 0], Code(hr));
    }
    return hr;
}

// The console line of a failed firewall call.
void PrintFailure(platform::FirewallStep step, platform::HResult hr)
{
    using platform::FirewallStep;
    const char* line = nullptr;
    // Both creation steps share the CoCreateInstance line and both string steps the SysAllocString
    // line; None, left when no step was reported, prints as the Add failure.
    switch (step) {
    case FirewallStep::CreateManager:
    case FirewallStep::CreateApplication: line = "CoCreateInstance failed: 0x%08lx\n"; break;
    case FirewallStep::LocalPolicy: line = "get_LocalPolicy failed: 0x%08lx\n"; break;
    case FirewallStep::CurrentProfile: line = "get_CurrentProfile failed: 0x%08lx\n"; break;
    case FirewallStep::AuthorizedApplications: line = "get_AuthorizedApplications failed: 0x%08lx\n"; break;
    case FirewallStep::PathText:
    case FirewallStep::NameText: line = "SysAllocString failed: 0x%08lx\n"; break;
    case FirewallStep::Enabled: line = "get_Enabled failed: 0x%08lx\n"; break;
    case FirewallStep::ProcessImageFileName: line = "put_ProcessImageFileName failed: 0x%08lx\n"; break;
    case FirewallStep::Name: line = "put_Name failed: 0x%08lx\n"; break;
    case FirewallStep::Add:
    case FirewallStep::None: line = "Add failed: 0x%08lx\n"; break;
    }
    std::printf(line, Code(hr));
}

platform::HResult WindowsFirewallAppIsEnabled(const std::wstring& path, bool* enabled)
{
    *enabled = false;
    platform::FirewallStep step = platform::FirewallStep::None;
    const platform::HResult hr = platform::firewall().isApplicationAuthorized(path, enabled, &step);
    if (Failed(hr)) {
        PrintFailure(step, hr);
        return hr;
    }
    std::printf(*enabled ? "Authorized application %ls is enabled in the firewall.\n"
                         : "Authorized application %ls is disabled in the firewall.\n",
                path.c_str());
    return hr;
}

platform::HResult WindowsFirewallAuthorizeApp(const std::wstring& path, const wchar_t* name)
{
    bool enabled = false;
    platform::HResult hr = WindowsFirewallAppIsEnabled(path, &enabled);
    if (Failed(hr)) {
        std::printf("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    // An entry already enabled is left as it is: nothing is added and the check's code is
    // returned.
    if (enabled) return hr;
    platform::FirewallStep step = platform::FirewallStep::None;
    hr = platform::firewall().authorizeApplication(path, name, &step);
    if (Failed(hr)) {
        PrintFailure(step, hr);
        return hr;
    }
    std::printf("Authorized application %ls is now enabled in the firewall.\n", path.c_str());
    return hr;
}

}  // namespace

int CWindowsFirewall::AuthorizeProgram(const std::wstring& path)
{
    int result = -1;
    const platform::HResult com = platform::comInitializeApartment();
    // RpcChangedMode means COM is already set up on this thread in another mode; the firewall
    // calls go ahead on that.
    if (Failed(com) && com != platform::RpcChangedMode) {
        std::printf("CoInitializeEx failed: 0x%08lx\n", Code(com));
        return -1;
    }
    const platform::HResult profile = WindowsFirewallInitialize();
    if (Failed(profile)) {
        std::printf("WindowsFirewallInitialize failed: 0x%08lx\n", Code(profile));
    } else {
        // The authorisation's own result is not looked at: once the profile opened, the call
        // returns 0.
        WindowsFirewallAuthorizeApp(path, EntryName);
        result = 0;
    }
    // Uninitialised only when this call's own initialisation took, so a COM set up elsewhere is
    // not released.
    if (com == platform::hr::Ok || com == platform::SFalse) platform::comUninitialize();
    return result;
}
