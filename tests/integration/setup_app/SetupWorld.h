// What the setup's tests share: one maker-services simulator on 127.0.0.1 for the whole binary
// (the event reporter is process-wide and keeps the services it was made with), machine facts the
// test machine cannot give (UI language, a 64-bit Windows 10 with a 1920 x 1080 screen), the
// headless host, and a look at the analytics hits that arrived.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "MakerSimulator.h"
#include "WebLogTestWorld.h"
#include "uikit/HeadlessHost.h"

class InstallUIMainWnd;

namespace setuptest {

constexpr std::chrono::seconds Patience{30};

struct Hit {
    std::string category, action, label;
    bool operator==(const Hit& o) const { return category == o.category && action == o.action && label == o.label; }
};
std::ostream& operator<<(std::ostream& out, const Hit& hit);

class SetupWorld {
public:
    static SetupWorld& get();

    simulator::MakerSimulator& services() { return simulator_; }
    wltest::FixedSystemInfo& system() { return system_; }
    std::string servicesUrl() const { return simulator_.baseUrl(); }

    // The analytics hits received so far, in order, but for the reporter's own "launchDownloader001".
    std::vector<Hit> hits() const;
    // Waits until a hit with this category and action arrived (count times).
    bool waitForHit(const std::string& category, const std::string& action, size_t count = 1) const;

    // Forgets GA_PC: the next set-up is the machine's first.
    void forgetMachine();

private:
    SetupWorld();
    simulator::MakerSimulator simulator_;
    wltest::FixedSystemInfo system_;
    wltest::FixedMacNetwork network_;
};

// A main window made and set up on the headless host, destroyed at the end.
class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    InstallUIMainWnd& operator*() { return *window_; }
    InstallUIMainWnd* operator->() { return window_; }
    uikit::HeadlessHost& host() { return host_; }
    bool created() const { return window_ != nullptr; }

private:
    uikit::HeadlessHost host_;
    InstallUIMainWnd* window_ = nullptr;
};

// Host path of a Windows path in the test's root.
std::string hostPath(const std::wstring& path);
std::string readFile(const std::string& hostFile);

}  // namespace setuptest
