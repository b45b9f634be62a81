// korvane-setup as the road tests start it: the shipped start-up on the headless host, the maker's
// services at KORVANE_TEST_SERVICES, and a script of steps run on the window once it shows:
//   --click NAME      click the control NAME and let the window settle
//   --shot FILE.png   screenshot of the window as it is now
//   --quit-after MS   end the loop after MS milliseconds of real time
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ServiceEndpointsTestAccess.h"
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "uikit/HeadlessHost.h"
#include "uikit/MessageQueue.h"
#include "weblog/ServiceEndpoints.h"

extern "C" const char KorvaneModuleVersion[] = KORVANE_SETUP_VERSION;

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
    std::vector<std::pair<std::string, std::string>> steps;
    long long quitAfterMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--quit-after") {
            quitAfterMs = std::atoll(argv[i + 1]);
        } else if (option == "--click" || option == "--shot") {
            steps.emplace_back(option, argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: %s [--click NAME] [--shot FILE.png] ... [--quit-after MS]\n", argv[0]);
            return 2;
        }
    }
    uikit::HeadlessHost host;
    host.SetIdleLimitMs(quitAfterMs > 0 ? quitAfterMs : 60000);
    SetupHooks hooks;
    hooks.onShown = [&](InstallUIMainWnd& window) {
        host.RunUntilIdle();
        for (const auto& step : steps) {
            const bool done = step.first == "--click"
                                  ? host.Click(window, std::wstring(step.second.begin(), step.second.end()))
                                  : host.Screenshot(window, step.second);
            std::printf("%s %s: %s\n", step.first.c_str(), step.second.c_str(), done ? "done" : "failed");
            std::fflush(stdout);
            host.RunUntilIdle();
        }
    };
    return RunSetup(L"", hooks);
}
