// Built only into the test copy of the shared library: lets a test point that copy's clients at
// the simulator, as the in-process tests do with ServiceEndpointsTestAccess.
#include "weblog/IWebLog.h"
#include "ServiceEndpointsTestAccess.h"

extern "C" void WEBLOG_CALL WebLogTestSetEndpoints(const char* logService, const char* baseUrlFile, const char* geoIp,
                                                   const char* analytics)
{
    ServiceEndpoints endpoints;
    endpoints.logServiceUrl = logService;
    endpoints.baseUrlFileUrl = baseUrlFile;
    endpoints.geoIpUrl = geoIp;
    endpoints.analyticsUrl = analytics;
    ServiceEndpointsTestAccess::setForNewObjects(&endpoints);
}
