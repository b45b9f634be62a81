// korvane-setup.exe as the slide show's Wine test starts it: the maker's services at the address in
// KORVANE_TEST_SERVICES; once the window shows, the language KORVANE_TEST_LANGUAGE (0 to 19) is
// chosen, the install page opens and its slide show starts, with KORVANE_TEST_SLIDE_MS between
// slides so that a test sees a slide soon.
#include <cstdlib>
#include <memory>
#include <string>

#include "ServiceEndpointsTestAccess.h"
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "uikit/Combo.h"
#include "uikit/TabLayout.h"
#include "uikit/Win32Host.h"
#include "weblog/ServiceEndpoints.h"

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
    const char* language = std::getenv("KORVANE_TEST_LANGUAGE");
    const char* slideMs = std::getenv("KORVANE_TEST_SLIDE_MS");
    const int index = language != nullptr ? std::atoi(language) : -1;
    const int interval = slideMs != nullptr ? std::atoi(slideMs) : 0;
    SetupHooks hooks;
    hooks.onShown = [index, interval](InstallUIMainWnd& window) {
        if (index >= 0) window.language_combox->SelectItem(index);
        if (interval > 0) window.slideInterval = interval;
        window.main_tablayout->SelectItem(1);
        window.GetPaintManager().UpdateLayout();
        window.ShowInstallPage();  // as an installation shows it, the slide show with it
    };
    return RunSetup(commandLine != nullptr ? commandLine : L"", hooks);
}
