// Where the service client finds the maker's services. The shipped program only ever uses the
// addresses this build was configured with. Every address is verified against the machine's roots.
#pragma once

#include <string>

struct ServiceEndpoints {
    std::string logServiceUrl;   // base URL of the log service, no trailing slash
    std::string baseUrlFileUrl;  // text file that may name another log-service base URL
    std::string geoIpUrl;        // one CSV line about the caller's public address
    std::string analyticsUrl;    // Measurement Protocol collect endpoint
    std::string exceptionReportUrl;  // where a failed check of the downloaded installer is reported

    // The build's settings.
    static ServiceEndpoints Builtin();
    // What a new object from CreateExportObj uses: Builtin(), unless a test has named others.
    static ServiceEndpoints ForNewObjects();

private:
    // Defined in the test tree only; the product has no way to name other endpoints.
    friend class ServiceEndpointsTestAccess;
    static void setForNewObjects(const ServiceEndpoints* endpoints);
};
