#include "LinuxEntry.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/InstallUIMainWnd.h"
#include "app/SetupMain.h"
#include "uikit/GtkHost.h"
#include "uikit/HeadlessHost.h"
#include "uikit/MessageQueue.h"

// The file version the set-up logs and the events carry (the Windows build's version resource).
extern "C" const char KorvaneModuleVersion[] = KORVANE_SETUP_VERSION;

namespace {

// Without --quit-after a headless setup waits as a shown window would.
constexpr std::int64_t HeadlessIdleLimitMs = 24LL * 60 * 60 * 1000;

struct EntryOptions {
    bool headless = false;
    std::string screenshot;
    long long quitAfterMs = 0;
    std::wstring commandLine;  // what the Windows build would get: the remaining words
};

bool Parse(int argc, char** argv, EntryOptions& o)
{
    std::string words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--screenshot" && i + 1 < argc) {
            o.screenshot = argv[++i];
        } else if (a == "--quit-after" && i + 1 < argc) {
            o.quitAfterMs = std::atoll(argv[++i]);
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            words += (words.empty() ? "" : " ") + a;
        }
    }
    o.commandLine.assign(words.begin(), words.end());
    return true;
}

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Ends the loop after a while unless the run ended first.
class QuitTimer {
public:
    explicit QuitTimer(long long ms)
    {
        if (ms <= 0) return;
        thread_ = std::thread([this, ms] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; }))
                uikit::MessageQueue::Get().PostQuitMessage(0);
        });
    }
    ~QuitTimer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace

int LinuxSetupMain(int argc, char** argv)
{
    EntryOptions options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [debug] [--headless] [--screenshot FILE.png] [--quit-after MS]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<uikit::GtkHost> gtk;
    if (!options.headless && HasDisplay()) {
        // A display that is named but cannot be opened ends the setup: no window would ever show.
        std::string whyNot;
        gtk = uikit::GtkHost::Create(&whyNot);
        if (!gtk) {
            std::fprintf(stderr, "%s: %s; without a window: %s --headless\n", argv[0], whyNot.c_str(), argv[0]);
            return 1;
        }
    }
    std::unique_ptr<uikit::HeadlessHost> headless;
    if (!gtk) {
        headless = std::make_unique<uikit::HeadlessHost>();
        headless->SetIdleLimitMs(options.quitAfterMs > 0 ? options.quitAfterMs + 1000 : HeadlessIdleLimitMs);
    }
    SetupHooks hooks;
    if (headless && !options.screenshot.empty()) {
        // Each time the window is shown: at the start, and when another setup brings it back.
        hooks.onShown = [&](InstallUIMainWnd& window) {
            headless->RunUntilIdle();
            if (!headless->Screenshot(window, options.screenshot))
                std::fprintf(stderr, "cannot write %s\n", options.screenshot.c_str());
        };
        hooks.onRaised = hooks.onShown;
    }
    QuitTimer quit(options.quitAfterMs);
    return RunSetup(options.commandLine, hooks);
}
