#include "GalleryWorld.h"

#include <cstdlib>

#include "MakerSimulator.h"
#include "SimulatorEndpoints.h"

bool GalleryWorld::Start(std::string* error)
{
    // Both live as long as the process: the event reporter keeps the services it was made with
    // and its sender may still post after the last window.
    static simulator::MakerSimulator* services = nullptr;
    if (services != nullptr) return true;
    auto* started = new simulator::MakerSimulator();
    if (!started->start()) {
        if (error != nullptr) *error = started->lastError();
        delete started;
        return false;
    }
    services = started;
    // Stopped as the process ends, after the reporter's own exit handler (registered later, with the
    // first window) has sent its last hits; the stop joins the connections' threads.
    std::atexit([] { services->stop(); });
    static const ServiceEndpoints endpoints = simulator::endpointsOf(*services);
    static const simulator::ScopedServiceEndpoints scoped(endpoints);
    return true;
}
