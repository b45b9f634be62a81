// Linux has no Windows services: every name is unknown to the service manager, as Wine answers for
// a service it does not have.
#include "platform/services.h"

namespace platform {

namespace {

class PosixServiceControl : public ServiceControl {
public:
    Win32Error query(const std::wstring&, ServiceState*) override { return err::ServiceDoesNotExist; }
    Win32Error stop(const std::wstring&, ServiceState*) override { return err::ServiceDoesNotExist; }
};

}  // namespace

template <>
ServiceControl& defaultService<ServiceControl>()
{
    return processLifetime<PosixServiceControl>();
}

}  // namespace platform
