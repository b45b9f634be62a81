/*
 * Keeps an optional process-wide override of the endpoint set behind a mutex. ForNewObjects
 * returns a copy of the override when one is set and the build's values otherwise.
 * setForNewObjects replaces or clears the override. Each object copies the endpoints when it is
 * constructed, so a change reaches only objects made afterwards.
 */
#include "weblog/ServiceEndpoints.h"

#include <memory>
#include <mutex>

#include "ServiceHosts.h"

namespace {

// Function-local statics are initialized on first use, and that initialization is thread-safe, so
// neither the lock nor the slot depends on the order of static initialization.
std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<ServiceEndpoints>& overrideSlot()
{
    static std::unique_ptr<ServiceEndpoints> slot;
    return slot;
}

}  // namespace

ServiceEndpoints ServiceEndpoints::Builtin()
{
    ServiceEndpoints endpoints;
    endpoints.logServiceUrl = KORVANE_LOG_SERVICE_URL;
    endpoints.baseUrlFileUrl = KORVANE_BASE_URL_FILE_URL;
    endpoints.geoIpUrl = KORVANE_GEOIP_URL;
    endpoints.analyticsUrl = KORVANE_ANALYTICS_URL;
    endpoints.exceptionReportUrl = KORVANE_EXCEPTION_REPORT_URL;
    return endpoints;
}

ServiceEndpoints ServiceEndpoints::ForNewObjects()
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    const std::unique_ptr<ServiceEndpoints>& slot = overrideSlot();
    return slot ? *slot : Builtin();
}

void ServiceEndpoints::setForNewObjects(const ServiceEndpoints* endpoints)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    // The slot stores its own copy, so the caller's object need not outlive the call. Passing null
    // makes ForNewObjects fall back to Builtin.
    overrideSlot().reset(endpoints ? new ServiceEndpoints(*endpoints) : nullptr);
}
