// korvane-setup.exe as the Wine tests start it: the same program, with the maker's services at the
// address the test names in KORVANE_TEST_SERVICES. KORVANE_TEST_LANGUAGE (0 to 19) chooses a
// language in the combo once the window shows, with the settings open, as a user would: this
// machine's Wine has no locales to start in another language.
//
// A test clicks a control by name: it posts the registered message "KorvaneProbeClick" to one of
// the setup's windows with a global atom of the control's name as lParam; the probe presses the
// mouse on the middle of that control if it is shown.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "weblog/ServiceEndpoints.h"
#include "ServiceEndpointsTestAccess.h"
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "uikit/Combo.h"
#include "uikit/CWindowWnd.h"
#include "uikit/WindowImplBase.h"
#include "uikit/Win32Host.h"

// After the kit's headers: its members share names with the system's macros.
#include <windows.h>

namespace {

// Kit handles are numbered from 1 as windows are made; a setup makes a few dozen at most.
constexpr uikit::WindowHandle HandlesToSearch = 4096;

// The kit window shown in `window`: the one whose screen rectangle it has.
uikit::WindowImplBase* KitWindowOf(HWND window)
{
    RECT native{};
    if (!GetWindowRect(window, &native)) return nullptr;
    for (uikit::WindowHandle h = 1; h < HandlesToSearch; ++h) {
        auto* kit = dynamic_cast<uikit::WindowImplBase*>(uikit::CWindowWnd::FromHandle(h));
        if (kit == nullptr || !kit->IsWindowVisible()) continue;
        const uikit::Rect r = kit->GetWindowRect();
        if (r.left == native.left && r.top == native.top && r.right == native.right && r.bottom == native.bottom)
            return kit;
    }
    return nullptr;
}

void ClickControl(HWND window, ATOM nameAtom)
{
    wchar_t name[256] = {};
    if (GlobalGetAtomNameW(nameAtom, name, 256) == 0) return;
    uikit::WindowImplBase* kit = KitWindowOf(window);
    if (kit == nullptr) return;
    uikit::PaintManager& pm = kit->GetPaintManager();
    pm.UpdateLayout();
    uikit::Control* control = pm.FindControl(name);
    if (control == nullptr || !control->IsVisible()) return;
    const uikit::Rect r = control->GetPos();
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

LRESULT CALLBACK ProbeMessageHook(int code, WPARAM removal, LPARAM data)
{
    static const UINT clickMessage = RegisterWindowMessageW(L"KorvaneProbeClick");
    auto* message = reinterpret_cast<MSG*>(data);
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == clickMessage) {
        ClickControl(message->hwnd, static_cast<ATOM>(message->lParam));
        message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, data);
}

}  // namespace

extern "C" int __stdcall wWinMain(HINSTANCE, HINSTANCE, wchar_t* commandLine, int)
{
    static ServiceEndpoints endpoints;
    if (const char* base = std::getenv("KORVANE_TEST_SERVICES")) {
        endpoints.logServiceUrl = base;
        endpoints.baseUrlFileUrl = std::string(base) + "/downloads/service/softwarelog.txt";
        endpoints.geoIpUrl = std::string(base) + "/csv";
        endpoints.analyticsUrl = std::string(base) + "/collect";
        endpoints.exceptionReportUrl = std::string(base) + "/api/exception/send";
        ServiceEndpointsTestAccess::setForNewObjects(&endpoints);
    }
    std::unique_ptr<uikit::Win32Host> host = uikit::Win32Host::Create();
    if (!host) return 0;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, ProbeMessageHook, nullptr, GetCurrentThreadId());
    SetupHooks hooks;
    if (const char* language = std::getenv("KORVANE_TEST_LANGUAGE")) {
        const int index = std::atoi(language);
        hooks.onShown = [index](InstallUIMainWnd& window) {
            window.FoldWindow(false);
            window.language_combox->SelectItem(index);
        };
    }
    const int result = RunSetup(commandLine != nullptr ? commandLine : L"", hooks);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    return result;
}
