// Linux has no firewall profile of the Windows kind. The answers are those of Wine's firewall
// manager: a profile is there, the firewall is off, and its list of authorised applications is not
// implemented.
#include "platform/firewall.h"

namespace platform {

namespace {

class PosixFirewall : public Firewall {
public:
    HResult openProfile(int*) override { return hr::Ok; }
    HResult firewallEnabled(bool* enabled) override
    {
        *enabled = false;
        return hr::Ok;
    }
    HResult isApplicationAuthorized(const std::wstring&, bool* authorized, FirewallStep* failedStep) override
    {
        *authorized = false;
        *failedStep = FirewallStep::AuthorizedApplications;
        return hr::NotImpl;
    }
    HResult authorizeApplication(const std::wstring&, const std::wstring&, FirewallStep* failedStep) override
    {
        *failedStep = FirewallStep::AuthorizedApplications;
        return hr::NotImpl;
    }
};

}  // namespace

template <>
Firewall& defaultService<Firewall>()
{
    return processLifetime<PosixFirewall>();
}

}  // namespace platform
