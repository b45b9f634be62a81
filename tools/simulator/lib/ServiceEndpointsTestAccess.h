// The one way to point new service clients elsewhere than the build's addresses. It exists only in
// the test tree and the simulator's demo: the shipped program defines no such class, so nothing it
// reads at run time can redirect it.
#pragma once

#include "weblog/ServiceEndpoints.h"

class ServiceEndpointsTestAccess {
public:
    // Every client made afterwards by CreateExportObj or NSISLog uses these; nullptr restores the build's.
    static void setForNewObjects(const ServiceEndpoints* endpoints) { ServiceEndpoints::setForNewObjects(endpoints); }
};
