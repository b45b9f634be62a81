// The service control manager: query and stop a Windows service by name.
#pragma once

#include <string>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

enum class ServiceState : unsigned long {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7
};

class ServiceControl {
public:
    virtual ~ServiceControl() = default;
    // OpenSCManager + OpenService + QueryServiceStatus. ServiceDoesNotExist when there is no such service.
    virtual Win32Error query(const std::wstring& name, ServiceState* state) = 0;
    // ControlService(SERVICE_CONTROL_STOP); `*state` gets the state reported back.
    virtual Win32Error stop(const std::wstring& name, ServiceState* state) = 0;
};

inline ServiceControl& serviceControl()
{
    return Service<ServiceControl>::get();
}

}  // namespace platform
