// korvane-setup as the road tests start it: the shipped start-up on the headless host, the maker's
// services at KORVANE_TEST_SERVICES, and a script of steps run on the window once it shows, in order:
//   --click NAME       click the main window's control NAME
//   --shot FILE.png    screenshot of the main window as it is now
//   --wait-visible NAME  wait until the main window's control NAME is visible
//   --wait-end-page    wait until the end row shows; fails when it is the failed page (Start is
//                      then the Try-again button)
//   --wait-box         wait until a message box is open; prints its description text
//   --box-click NAME   click the control NAME of the open message box
//   --box-shot FILE.png  screenshot of the open message box
//   --launch-escape    press Esc on the open launch window
//   --launch-close     close the open launch window as the window manager does
//   --system-close     close the main window as the window manager does
//   --quit-setup       post the main window the quit a message box asks for
//   --quit-after MS    (anywhere) end the loop after MS milliseconds with nothing left to do
// What the machine cannot give, as the platform layer's replacements (anywhere on the line):
//   --free-bytes N     the install volume has N bytes free
//   --fast-clock N     sleeps and timed waits for a process take 1/N of their time
//   --fast-ticks N     the tick count runs N times as fast (the download's no-progress limit comes
//                      sooner; transfers themselves keep their real time)
//   --network-down     the network-state service says the network is not there
// Shell opens print "shell open: TARGET PARAMETERS", a file shown in the file manager "file manager:
// PATH", before they are handed on.
// Each step prints "STEP ARG: done" or "STEP ARG: failed" (an action before it acts: it may hold
// the loop or end the process); a wait fails after --patience MS (60000). After a failed step the
// probe prints "stopped on PAGE" (the page the main window shows, with the text of a message box
// open on it) and the later steps only print "STEP ARG: skipped", screenshots excepted: they change
// nothing and show where the road ended.
// A system message box (answered at once on this host) prints "system box: TEXT".
// The steps run from the loop's idle moments, so they go on inside modal loops (a message box, the
// launch window) and while the install thread posts its changes. Waits let the window's virtual
// clock follow real time, so timers run as they would on a screen.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ForwardingFileSystem.h"
#include "ServiceEndpointsTestAccess.h"
#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "app/WindowMessages.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/process.h"
#include "uikit/Control.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/Utf.h"
#include "uikit/MessageQueue.h"
#include "uikit/WindowImplBase.h"
#include "weblog/ServiceEndpoints.h"

extern "C" const char KorvaneModuleVersion[] = KORVANE_SETUP_VERSION;

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t BoxClass[] = L"MESSAGEBOX_UI_Frame";
constexpr wchar_t LaunchClass[] = L"CALIENTWND_UI_Frame";
constexpr auto PollInterval = std::chrono::milliseconds(20);

struct Step {
    std::string action;
    std::string argument;
};

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// A text without the kit's inline markup ({f 1}, {c #RRGGBB}, {/c} ...).
std::wstring Plain(const std::wstring& text)
{
    std::wstring plain;
    bool inTag = false;
    for (wchar_t c : text) {
        if (c == L'{') inTag = true;
        if (!inTag) plain += c;
        if (c == L'}') inTag = false;
    }
    return plain;
}

// System boxes answer at once on this host: the output says what they said.
class ProbeHost : public uikit::HeadlessHost {
public:
    int SystemMessageBox(uikit::NativeWindow* owner, const std::wstring& text, const std::wstring& caption,
                         unsigned type) override
    {
        std::printf("system box: %s\n", uikit::WideToUtf8(text).c_str());
        std::fflush(stdout);
        return HeadlessHost::SystemMessageBox(owner, text, caption, type);
    }
};

// The volume's free bytes as the test says; everything else from the real file system.
class FreeBytesFileSystem : public testsupport::ForwardingFileSystem {
public:
    explicit FreeBytesFileSystem(std::uint64_t freeBytes) : freeBytes_(freeBytes) {}
    bool freeDiskSpace(const std::wstring&, uint64_t* freeBytes) override
    {
        *freeBytes = freeBytes_;
        return true;
    }

private:
    std::uint64_t freeBytes_;
};

// A clock whose sleeps are `sleepFactor` times shorter and whose tick count runs `tickFactor` times
// faster from the start. With a real tick count the download's own time limits keep their length.
class FastClock : public platform::Clock {
public:
    FastClock(unsigned long sleepFactor, unsigned long tickFactor)
        : real_(platform::clock()),
          sleepFactor_(sleepFactor),
          tickFactor_(tickFactor),
          start_(real_.tickCount())
    {}
    uint64_t tickCount() override { return start_ + (real_.tickCount() - start_) * tickFactor_; }
    void sleep(unsigned long milliseconds) override { real_.sleep(milliseconds / sleepFactor_); }
    platform::LocalTime localTime() override { return real_.localTime(); }

private:
    platform::Clock& real_;
    unsigned long sleepFactor_;
    unsigned long tickFactor_;
    uint64_t start_;
};

// The machine's network, but gone as far as the network-state service can tell.
class DownNetwork : public platform::Network {
public:
    DownNetwork() : real_(platform::network()) {}
    bool isAlive() override { return false; }
    bool connectedThroughProxy() override { return real_.connectedThroughProxy(); }
    bool firstAdapterMac(uint8_t mac[6]) override { return real_.firstAdapterMac(mac); }
    bool ieProxy(platform::ProxySettings* settings) override { return real_.ieProxy(settings); }
    platform::HttpGetResult httpGet(const platform::HttpGetRequest& request) override { return real_.httpGet(request); }

private:
    platform::Network& real_;
};

// A started process whose timed waits follow the fast clock.
class FastWaitHandle : public platform::ProcessHandle {
public:
    FastWaitHandle(std::unique_ptr<platform::ProcessHandle> real, unsigned long factor)
        : real_(std::move(real)),
          factor_(factor)
    {}
    unsigned long id() const override { return real_->id(); }
    platform::WaitResult wait(unsigned long timeoutMs) override
    {
        return real_->wait(timeoutMs == platform::WaitInfinite ? timeoutMs : timeoutMs / factor_);
    }
    bool exitCode(unsigned long* code) override { return real_->exitCode(code); }

private:
    std::unique_ptr<platform::ProcessHandle> real_;
    unsigned long factor_;
};

// The real processes; shell opens are printed first, and waits follow the clock's factor.
class ProbeProcesses : public platform::Processes {
public:
    explicit ProbeProcesses(unsigned long waitFactor) : real_(platform::processes()), waitFactor_(waitFactor) {}
    platform::Win32Error start(const platform::StartRequest& request,
                               std::unique_ptr<platform::ProcessHandle>* started) override
    {
        const platform::Win32Error error = real_.start(request, started);
        if (*started && waitFactor_ > 1) *started = std::make_unique<FastWaitHandle>(std::move(*started), waitFactor_);
        return error;
    }
    std::vector<platform::ProcessEntry> list() override { return real_.list(); }
    unsigned long currentId() override { return real_.currentId(); }
    bool shellOpen(const std::wstring& target, const std::wstring& parameters) override
    {
        std::printf("shell open: %s %s\n", uikit::WideToUtf8(target).c_str(), uikit::WideToUtf8(parameters).c_str());
        std::fflush(stdout);
        return real_.shellOpen(target, parameters);
    }
    bool showInFileManager(const std::wstring& file) override
    {
        std::printf("file manager: %s\n", uikit::WideToUtf8(file).c_str());
        std::fflush(stdout);
        return real_.showInFileManager(file);
    }

private:
    platform::Processes& real_;
    unsigned long waitFactor_;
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
    // The newest shown window of the class, or null.
    uikit::CWindowWnd* OpenWindow(const wchar_t* className) const
    {
        uikit::CWindowWnd* found = nullptr;
        for (uikit::HeadlessWindow* w : host_.Windows()) {
            if (w->ClassName() == className && w->IsVisible() && !w->IsDestroyed())
                found = dynamic_cast<uikit::CWindowWnd*>(&w->Sink());
        }
        return found;
    }
    uikit::CWindowWnd* OpenBox() const { return OpenWindow(BoxClass); }

    std::wstring BoxText(uikit::CWindowWnd& box) const
    {
        auto* impl = dynamic_cast<uikit::WindowImplBase*>(&box);
        uikit::Control* text = impl ? impl->GetPaintManager().FindControl(L"msg_describe") : nullptr;
        return text ? text->GetText() : std::wstring();
    }

    bool Shown(const wchar_t* name) const { return !host_.ControlRect(*window_, name).IsEmpty(); }

    // The page the main window shows. The end row's Start button is the Try-again button on the
    // failed page.
    std::string Page() const
    {
        if (Shown(L"text_fail_advice")) return "the failed page";
        if (Shown(L"start_app")) return "the end page";
        if (Shown(L"install_progress")) return "the install page";
        return "the first page";
    }

    bool Satisfied(const Step& step) const
    {
        if (step.action == "--wait-visible") return Shown(Wide(step.argument).c_str());
        if (step.action == "--wait-end-page") return Shown(L"start_app") || Shown(L"text_fail_advice");
        return OpenBox() != nullptr;  // --wait-box
    }

    void Report(const Step& step, bool done, const std::string& detail = std::string())
    {
        std::printf("%s %s: %s%s\n", step.action.c_str(), step.argument.c_str(), done ? "done" : "failed",
                    detail.c_str());
        if (!done && !stopped_) {
            stopped_ = true;
            uikit::CWindowWnd* box = OpenBox();
            std::printf("stopped on %s%s\n", Page().c_str(),
                        box ? (" with the box: " + uikit::WideToUtf8(Plain(BoxText(*box)))).c_str() : "");
        }
        std::fflush(stdout);
    }

    void Run(size_t index)
    {
        if (index >= steps_.size()) return;
        const Step& step = steps_[index];
        const bool shot = step.action == "--shot" || step.action == "--box-shot";
        if (stopped_ && !shot) {
            std::printf("%s %s: skipped\n", step.action.c_str(), step.argument.c_str());
            std::fflush(stdout);
            host_.WhenIdle([this, index] { Run(index + 1); });
            return;
        }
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
            if (step.action == "--wait-end-page" && met && Shown(L"text_fail_advice")) {
                Report(step, false, " (the failed page)");
            } else {
                Report(step, met,
                       met && box && step.action == "--wait-box" ? " " + uikit::WideToUtf8(BoxText(*box)) : "");
            }
            host_.WhenIdle([this, index] { Run(index + 1); });
            return;
        }
        // The next step is queued first: a click may open a modal loop, in which the script goes on.
        host_.WhenIdle([this, index] { Run(index + 1); });
        uikit::CWindowWnd* target = window_;
        if (step.action.rfind("--box-", 0) == 0) target = OpenBox();
        if (step.action.rfind("--launch-", 0) == 0) target = OpenWindow(LaunchClass);
        if (target == nullptr) {
            Report(step, false);
        } else if (step.action == "--launch-escape") {
            Report(step, true);
            host_.PressKey(*target, uikit::key::Escape);
        } else if (step.action == "--launch-close" || step.action == "--system-close") {
            Report(step, true);
            host_.SystemClose(*target);
        } else if (step.action == "--quit-setup") {
            Report(step, true);
            uikit::MessageQueue::Get().PostMessage(target->GetHWND(), WM_QUIT_SETUP);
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
    bool stopped_ = false;  // a step failed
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
    std::uint64_t freeBytes = 0;
    bool hasFreeBytes = false;
    unsigned long clockFactor = 1;
    unsigned long tickFactor = 1;
    bool networkDown = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--wait-box" || option == "--wait-end-page" || option == "--launch-escape" ||
            option == "--launch-close" || option == "--system-close" || option == "--quit-setup") {
            steps.push_back({option, ""});
        } else if ((option == "--quit-after" || option == "--patience") && i + 1 < argc) {
            (option == "--quit-after" ? quitAfterMs : patienceMs) = std::atoll(argv[++i]);
        } else if (option == "--free-bytes" && i + 1 < argc) {
            freeBytes = std::strtoull(argv[++i], nullptr, 10);
            hasFreeBytes = true;
        } else if (option == "--fast-clock" && i + 1 < argc) {
            clockFactor = std::max(1ul, std::strtoul(argv[++i], nullptr, 10));
        } else if (option == "--fast-ticks" && i + 1 < argc) {
            tickFactor = std::max(1ul, std::strtoul(argv[++i], nullptr, 10));
        } else if (option == "--network-down") {
            networkDown = true;
        } else if (TakesArgument(option) && i + 1 < argc) {
            steps.push_back({option, argv[++i]});
        } else {
            std::fprintf(stderr,
                         "usage: %s [--click NAME] [--shot FILE.png] [--wait-visible NAME] [--wait-end-page]\n"
                         "       [--wait-box] [--box-click NAME] [--box-shot FILE.png] [--launch-escape]\n"
                         "       [--launch-close] [--system-close] [--quit-setup] ... [--quit-after MS]\n"
                         "       [--patience MS] [--free-bytes N] [--fast-clock N] [--fast-ticks N] [--network-down]\n",
                         argv[0]);
            return 2;
        }
    }
    // Kept to the process's end: the reporter's sender may still use a service after main returns.
    if (hasFreeBytes) platform::Service<platform::FileSystem>::replace(new FreeBytesFileSystem(freeBytes));
    if (clockFactor > 1 || tickFactor > 1)
        platform::Service<platform::Clock>::replace(new FastClock(clockFactor, tickFactor));
    if (networkDown) platform::Service<platform::Network>::replace(new DownNetwork());
    platform::Service<platform::Processes>::replace(new ProbeProcesses(clockFactor));
    ProbeHost host;
    host.SetIdleLimitMs(quitAfterMs > 0 ? quitAfterMs : 60000);
    Script script(host, std::move(steps), std::chrono::milliseconds(patienceMs));
    SetupHooks hooks;
    hooks.onShown = [&](InstallUIMainWnd& window) { script.Start(window); };
    return RunSetup(L"", hooks);
}
