// Points the service client at a simulator. For tests and the simulator's demo only: the shipped
// program links none of this, so nothing it reads can move it off the maker's services.
#pragma once

#include <string>

#include "MakerSimulator.h"
#include "weblog/ServiceEndpoints.h"
#include "ServiceEndpointsTestAccess.h"

namespace simulator {

// The simulator's addresses for every service. In TLS mode the clients must trust its CA
// (platform::trust().addTrustedRoot).
ServiceEndpoints endpointsOf(const MakerSimulator& simulator);

// The endpoints of new clients for the lifetime of this object.
class ScopedServiceEndpoints {
public:
    explicit ScopedServiceEndpoints(const ServiceEndpoints& endpoints)
    {
        ServiceEndpointsTestAccess::setForNewObjects(&endpoints);
    }
    ~ScopedServiceEndpoints() { ServiceEndpointsTestAccess::setForNewObjects(nullptr); }
    ScopedServiceEndpoints(const ScopedServiceEndpoints&) = delete;
    ScopedServiceEndpoints& operator=(const ScopedServiceEndpoints&) = delete;
};

}  // namespace simulator
