#include "SetupWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "PrivateRoot.h"
#include "SimulatorEndpoints.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/service.h"

namespace setuptest {

namespace {

// Before any platform service runs; the setups this binary starts share it.
const testsupport::PrivateRoot root{"korvane-setup-"};

SetupWorld* world = nullptr;

// The simulator's threads end with the tests; a hit the reporter still sends after that fails.
class StopServicesAfterTheTests : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (world != nullptr) world->services().stop();
    }
};
::testing::Environment* const stopServices = ::testing::AddGlobalTestEnvironment(new StopServicesAfterTheTests);

}  // namespace

std::ostream& operator<<(std::ostream& out, const Hit& hit)
{
    return out << "(" << hit.category << ", " << hit.action << ", " << hit.label << ")";
}

SetupWorld& SetupWorld::get()
{
    // Lives as long as the process: the reporter's sender may still post after the last test.
    static SetupWorld* instance = new SetupWorld();
    world = instance;
    return *instance;
}

SetupWorld::SetupWorld()
{
    simulator_.start();
    platform::Service<platform::SystemInfo>::replace(&system_);
    platform::Service<platform::Network>::replace(&network_);
    static ServiceEndpoints endpoints = simulator::endpointsOf(simulator_);
    static simulator::ScopedServiceEndpoints scoped(endpoints);
}

std::vector<Hit> SetupWorld::hits() const
{
    std::vector<Hit> out;
    for (const auto& r : simulator_.recordsFor("collect")) {
        // The reporter's own first event: its place depends on the sender thread, not on the window.
        if (r.field("ea") == "launchDownloader001") continue;
        out.push_back({r.field("ec"), r.field("ea"), r.field("el")});
    }
    return out;
}

bool SetupWorld::waitForHit(const std::string& category, const std::string& action, size_t count) const
{
    return simulator_.waitUntil(
        [&](const std::vector<simulator::SimulatorRecord>& records) {
            size_t seen = 0;
            for (const auto& r : records)
                if (r.route == "collect" && r.field("ec") == category && r.field("ea") == action) ++seen;
            return seen >= count;
        },
        Patience);
}

void SetupWorld::forgetMachine()
{
    platform::registry().deleteValue(platform::RegRoot::LocalMachine, L"SOFTWARE\\Veskarodin\\Downloader2.5.0",
                                     L"GA_PC");
}

MainWindow::MainWindow()
{
    SetupWorld::get();
    window_ = new InstallUIMainWnd();
    if (window_->Create(uikit::NoWindow, L"Veskarodin Korvane", uikit::style::Popup, 0, 0, 0, 600, 400) ==
        uikit::NoWindow) {
        delete window_;
        window_ = nullptr;
        return;
    }
    // Shown as the start-up shows it: a hidden window takes no input.
    window_->CenterWindow();
    window_->ShowWindow(true, true);
    host_.RunUntilIdle();
}

MainWindow::~MainWindow()
{
    if (window_ != nullptr) window_->DestroyWindow();
    host_.RunUntilIdle();
}

std::string hostPath(const std::wstring& path)
{
    return platform::fileSystem().hostPath(path);
}

std::string readFile(const std::string& hostFile)
{
    std::ifstream in(hostFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace setuptest
