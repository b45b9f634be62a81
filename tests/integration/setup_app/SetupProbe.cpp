// korvane-setup as the tests start it: the same program, with the maker's services at the address
// a test names in KORVANE_TEST_SERVICES and, when KORVANE_TEST_ARCHIVE names one, another skin
// archive (another embedded descriptor).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LinuxEntry.h"
#include "weblog/ServiceEndpoints.h"
#include "ServiceEndpointsTestAccess.h"
#include "uikit/Archive.h"
#include "uikit/ResourceRegistry.h"

int main(int argc, char** argv)
{
    static ServiceEndpoints endpoints;
    if (const char* base = std::getenv("KORVANE_TEST_SERVICES")) {
        endpoints.logServiceUrl = base;
        endpoints.baseUrlFileUrl = std::string(base) + "/downloads/service/softwarelog.txt";
        endpoints.geoIpUrl = std::string(base) + "/csv";
        endpoints.analyticsUrl = std::string(base) + "/collect";
        ServiceEndpointsTestAccess::setForNewObjects(&endpoints);
    }
    if (const char* file = std::getenv("KORVANE_TEST_ARCHIVE")) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto archive = uikit::Archive::OpenCopy(std::move(bytes), &error);
        if (!archive) {
            std::fprintf(stderr, "%s: %s\n", file, error.c_str());
            return 3;
        }
        uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, 138, archive);
    }
    return LinuxSetupMain(argc, argv);
}
