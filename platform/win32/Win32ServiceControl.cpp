// The service control manager of the local machine.
#include <windows.h>
#include <winsvc.h>

#include "platform/services.h"
#include "Win32Handles.h"

namespace platform {
namespace {

struct CloseServiceHandleFn {
    void operator()(SC_HANDLE h) const { ::CloseServiceHandle(h); }
};
using UniqueServiceHandle = win32::UniqueResource<SC_HANDLE, CloseServiceHandleFn>;

// Opens the manager and the service with the given rights; the error of the step that failed.
Win32Error openService(const std::wstring& name, DWORD managerAccess, DWORD serviceAccess, UniqueServiceHandle* manager,
                       UniqueServiceHandle* service)
{
    manager->reset(::OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, managerAccess));
    if (!*manager) return ::GetLastError();
    service->reset(::OpenServiceW(manager->get(), name.c_str(), serviceAccess));
    if (!*service) return ::GetLastError();
    return ERROR_SUCCESS;
}

class Win32ServiceControl final : public ServiceControl {
public:
    // Only the status is read, so only the rights to read it are asked for.
    Win32Error query(const std::wstring& name, ServiceState* state) override
    {
        UniqueServiceHandle manager, service;
        Win32Error rc = openService(name, SC_MANAGER_CONNECT, SERVICE_QUERY_STATUS, &manager, &service);
        if (rc != ERROR_SUCCESS) return rc;
        SERVICE_STATUS status;
        if (!::QueryServiceStatus(service.get(), &status)) return ::GetLastError();
        *state = static_cast<ServiceState>(status.dwCurrentState);
        return ERROR_SUCCESS;
    }

    Win32Error stop(const std::wstring& name, ServiceState* state) override
    {
        UniqueServiceHandle manager, service;
        Win32Error rc = openService(name, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS, &manager, &service);
        if (rc != ERROR_SUCCESS) return rc;
        SERVICE_STATUS status;
        ZeroMemory(&status, sizeof(status));
        if (!::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) return ::GetLastError();
        *state = static_cast<ServiceState>(status.dwCurrentState);
        return ERROR_SUCCESS;
    }
};

}  // namespace

template <>
ServiceControl& defaultService<ServiceControl>()
{
    return processLifetime<Win32ServiceControl>();
}

}  // namespace platform
