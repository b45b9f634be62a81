/*
 * Builds one set of service addresses from a started simulator, so each client service is sent to
 * its own route on the simulator's base URL.
 */
#include "SimulatorEndpoints.h"

namespace simulator {

ServiceEndpoints endpointsOf(const MakerSimulator& simulator)
{
    ServiceEndpoints endpoints;
    // The log service gets the bare base URL, and its route names follow it.
    endpoints.logServiceUrl = simulator.baseUrl();
    endpoints.baseUrlFileUrl = simulator.url("/downloads/service/softwarelog.txt");
    endpoints.geoIpUrl = simulator.url("/csv");
    endpoints.analyticsUrl = simulator.url("/collect");
    endpoints.exceptionReportUrl = simulator.url("/api/exception/send");
    return endpoints;
}

}  // namespace simulator
