// korvane-setup as the road tests start it: the shipped start-up on the headless host, the maker's
// services at KORVANE_TEST_SERVICES, and a script of steps run on the window once it shows, in order:
//   --click NAME       click the main window's control NAME
//   --shot FILE.png    screenshot of the main window as it is now
//   --wait-visible NAME  wait until the main window's control NAME is visible
//   --wait-box         wait until a message box is open; prints its description text
//   --box-click NAME   click the control NAME of the open message box
//   --box-shot FILE.png  screenshot of the open message box
//   --quit-after MS    (anywhere) end the loop after MS milliseconds with nothing left to do
// Each step prints "STEP ARG: done" or "STEP ARG: failed"; a wait fails after --patience MS (60000).
// A system message box (answered at once on this host) prints "system box: TEXT".
// The steps run from the loop's idle moments, so they go on inside modal loops (a message box, the
// launch window) and while the install thread posts its changes. Waits let the window's virtual
// clock follow real time, so timers run as they would on a screen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ServiceEndpointsTestAccess.h"
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "uikit/Control.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/MessageQueue.h"
#include "uikit/WindowImplBase.h"
#include "weblog/ServiceEndpoints.h"

extern "C" const char KorvaneModuleVersion[] = KORVANE_SETUP_VERSION;

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t BoxClass[] = L"MESSAGEBOX_UI_Frame";
constexpr auto PollInterval = std::chrono::milliseconds(20);

struct Step {
    std::string action;
    std::string argument;
};

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        const unsigned long u = static_cast<unsigned long>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// System boxes answer at once on this host: the output says what they said.
class ProbeHost : public uikit::HeadlessHost {
public:
    int SystemMessageBox(uikit::NativeWindow* owner, const std::wstring& text, const std::wstring& caption,
                         unsigned type) override
    {
        std::printf("system box: %s\n", Utf8(text).c_str());
        std::fflush(stdout);
        return HeadlessHost::SystemMessageBox(owner, text, caption, type);
    }
};

class Script {
public:
    Script(uikit::HeadlessHost& host, std::vector<Step> steps, std::chrono::milliseconds patience)
        : host_(host),
          steps_(std::move(steps)),
          patience_(patience)
    {}

    void Start(InstallUIMainWnd& window)
    {
        window_ = &window;
        host_.RunUntilIdle();
        host_.WhenIdle([this] { Run(0); });
    }

private:
    // The newest shown message box, or null.
    uikit::CWindowWnd* OpenBox() const
    {
        uikit::CWindowWnd* box = nullptr;
        for (uikit::HeadlessWindow* w : host_.Windows()) {
            if (w->ClassName() == BoxClass && w->IsVisible() && !w->IsDestroyed())
                box = dynamic_cast<uikit::CWindowWnd*>(&w->Sink());
        }
        return box;
    }

    std::wstring BoxText(uikit::CWindowWnd& box) const
    {
        auto* impl = dynamic_cast<uikit::WindowImplBase*>(&box);
        uikit::Control* text = impl ? impl->GetPaintManager().FindControl(L"msg_describe") : nullptr;
        return text ? text->GetText() : std::wstring();
    }

    bool Satisfied(const Step& step) const
    {
        if (step.action == "--wait-visible") return !host_.ControlRect(*window_, Wide(step.argument)).IsEmpty();
        return OpenBox() != nullptr;  // --wait-box
    }

    void Report(const Step& step, bool done, const std::string& detail = std::string())
    {
        std::printf("%s %s: %s%s\n", step.action.c_str(), step.argument.c_str(), done ? "done" : "failed",
                    detail.c_str());
        std::fflush(stdout);
    }

    void Run(size_t index)
    {
        if (index >= steps_.size()) return;
        const Step& step = steps_[index];
        if (step.action.rfind("--wait-", 0) == 0) {
            if (!waiting_) {
                waiting_ = true;
                waitStart_ = Clock::now();
                lastTick_ = waitStart_;
            }
            const bool met = Satisfied(step);
            if (!met && Clock::now() - waitStart_ < patience_) {
                std::this_thread::sleep_for(PollInterval);
                const auto now = Clock::now();
                host_.AdvanceClock(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick_).count());
                lastTick_ = now;
                host_.WhenIdle([this, index] { Run(index); });
                return;
            }
            waiting_ = false;
            uikit::CWindowWnd* box = OpenBox();
            Report(step, met, met && box && step.action == "--wait-box" ? " " + Utf8(BoxText(*box)) : "");
            host_.WhenIdle([this, index] { Run(index + 1); });
            return;
        }
        // The next step is queued first: a click may open a modal loop, in which the script goes on.
        host_.WhenIdle([this, index] { Run(index + 1); });
        uikit::CWindowWnd* target = step.action.rfind("--box-", 0) == 0 ? OpenBox() : window_;
        if (target == nullptr) {
            Report(step, false);
        } else if (step.action == "--click" || step.action == "--box-click") {
            // Said before the click: a click may end the process (the launch window does).
            const bool clickable = !host_.ControlRect(*target, Wide(step.argument)).IsEmpty();
            Report(step, clickable);
            if (clickable) host_.Click(*target, Wide(step.argument));
        } else {
            Report(step, host_.Screenshot(*target, step.argument));
        }
    }

    uikit::HeadlessHost& host_;
    InstallUIMainWnd* window_ = nullptr;
    std::vector<Step> steps_;
    std::chrono::milliseconds patience_;
    bool waiting_ = false;
    Clock::time_point waitStart_;
    Clock::time_point lastTick_;
};

bool TakesArgument(const std::string& option)
{
    return option == "--click" || option == "--shot" || option == "--wait-visible" || option == "--box-click" ||
           option == "--box-shot";
}

}  // namespace

int main(int argc, char** argv)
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
    std::vector<Step> steps;
    long long quitAfterMs = 0;
    long long patienceMs = 60000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--wait-box") {
            steps.push_back({option, ""});
        } else if ((option == "--quit-after" || option == "--patience") && i + 1 < argc) {
            (option == "--quit-after" ? quitAfterMs : patienceMs) = std::atoll(argv[++i]);
        } else if (TakesArgument(option) && i + 1 < argc) {
            steps.push_back({option, argv[++i]});
        } else {
            std::fprintf(stderr,
                         "usage: %s [--click NAME] [--shot FILE.png] [--wait-visible NAME] [--wait-box]\n"
                         "       [--box-click NAME] [--box-shot FILE.png] ... [--quit-after MS] [--patience MS]\n",
                         argv[0]);
            return 2;
        }
    }
    ProbeHost host;
    host.SetIdleLimitMs(quitAfterMs > 0 ? quitAfterMs : 60000);
    Script script(host, std::move(steps), std::chrono::milliseconds(patienceMs));
    SetupHooks hooks;
    hooks.onShown = [&](InstallUIMainWnd& window) { script.Start(window); };
    return RunSetup(L"", hooks);
}
