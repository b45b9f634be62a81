// korvane-setup.exe as the Wine tests start it: the same program, with the maker's services at the
// address the test names in KORVANE_TEST_SERVICES. KORVANE_TEST_LANGUAGE (0 to 19) chooses a
// language in the combo once the window shows, with the settings open, as a user would: this
// machine's Wine has no locales to start in another language.
#include <cstdlib>
#include <memory>
#include <string>

#include "weblog/ServiceEndpoints.h"
#include "ServiceEndpointsTestAccess.h"
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "uikit/Combo.h"
#include "uikit/Win32Host.h"

struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__*, HINSTANCE__*, wchar_t* commandLine, int)
{
    static ServiceEndpoints endpoints;
    if (const char* base = std::getenv("KORVANE_TEST_SERVICES")) {
        endpoints.logServiceUrl = base;
        endpoints.baseUrlFileUrl = std::string(base) + "/downloads/service/softwarelog.txt";
        endpoints.geoIpUrl = std::string(base) + "/csv";
        endpoints.analyticsUrl = std::string(base) + "/collect";
        ServiceEndpointsTestAccess::setForNewObjects(&endpoints);
    }
    std::unique_ptr<uikit::Win32Host> host = uikit::Win32Host::Create();
    if (!host) return 0;
    SetupHooks hooks;
    if (const char* language = std::getenv("KORVANE_TEST_LANGUAGE")) {
        const int index = std::atoi(language);
        hooks.onShown = [index](InstallUIMainWnd& window) {
            window.FoldWindow(false);
            window.language_combox->SelectItem(index);
        };
    }
    return RunSetup(commandLine != nullptr ? commandLine : L"", hooks);
}
