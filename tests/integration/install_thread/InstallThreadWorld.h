// One install run against a real loopback server: the main window on the headless host with a
// descriptor naming the server's installer, the install thread on a thread of its own, and the test
// thread as the UI thread, answering each message box and noting its kind.
//
// Two things the machine cannot give are stood in for: the installer (a PE cannot run natively, so
// a shell script in the root runs in its place, started through the real process layer) and time
// (the clock runs fast, and so does each wait for the installer).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SetupWorld.h"
#include "TestHttpServer.h"
#include "WebLogTestWorld.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/service.h"

namespace installtest {

// What the stand-in installer does.
enum class Installer { Succeeds, ExitsWith7, NeverEnds, CannotStart };

// The process layer with the installer replaced; every request is kept.
class InstallerStandIn : public platform::Processes {
public:
    Installer behaviour = Installer::Succeeds;
    std::wstring script;  // Windows path of the script that runs in the installer's place

    platform::Win32Error start(const platform::StartRequest& request,
                               std::unique_ptr<platform::ProcessHandle>* started) override;
    std::vector<platform::ProcessEntry> list() override { return real().list(); }
    unsigned long currentId() override { return real().currentId(); }
    bool shellOpen(const std::wstring& target, const std::wstring& parameters) override;
    bool showInFileManager(const std::wstring& file) override { return true; }

    // Those of the last run.
    std::vector<platform::StartRequest> starts() const;
    void clear();
    std::vector<std::wstring> opened() const;

private:
    static platform::Processes& real() { return platform::defaultService<platform::Processes>(); }
    mutable std::mutex mutex_;
    std::vector<platform::StartRequest> starts_;
    std::vector<std::wstring> opened_;
    std::vector<std::unique_ptr<platform::ProcessHandle>> running_;
};

// The machine's clock, or while `fast` a hundred times faster, sleeps included.
class FastClock : public platform::Clock {
public:
    uint64_t tickCount() override;
    void sleep(unsigned long milliseconds) override;
    platform::LocalTime localTime() override { return platform::defaultService<platform::Clock>().localTime(); }
    void setFast(bool fast);

private:
    unsigned speed();
    std::mutex mutex_;
    uint64_t base_ = 1000000;
    std::chrono::steady_clock::time_point anchor_ = std::chrono::steady_clock::now();
    unsigned speed_ = 1;
};

class SwitchableNetwork : public wltest::FixedMacNetwork {
public:
    std::atomic<bool> alive{true};
    platform::ProxySettings proxy;
    bool isAlive() override { return alive && FixedMacNetwork::isAlive(); }
    bool ieProxy(platform::ProxySettings* settings) override
    {
        *settings = proxy;
        return true;
    }
};

struct RunOutcome {
    int result = 0;
    std::vector<std::wstring> boxes;  // description texts of the boxes shown, in order
    int page = -1;                    // main_tablayout's page at the end
    int closeMode = 0;
};

class InstallRunFixture {
public:
    InstallRunFixture();
    ~InstallRunFixture();

    testsupport::TestHttpServer& server() { return server_; }
    InstallUIMainWnd& window() { return *window_; }
    uikit::HeadlessHost& host() { return window_.host(); }
    InstallerStandIn& installer() { return installer_; }
    SwitchableNetwork& network() { return network_; }
    FastClock& clock() { return clock_; }

    // The descriptor names `path` on the server as the installer, with this MD5 expected; the window
    // is on its running page, as the install start leaves it.
    void describe(const std::string& path, const std::wstring& md5, const std::wstring& version = L"1.0.0.0");
    std::wstring localPath();  // where the installer is downloaded to
    std::string hostLocalPath() { return setuptest::hostPath(localPath()); }

    // Runs InstallThreadFunc to its end while this thread serves the window, answering every box
    // with its yes button.
    RunOutcome run();

    // The text a box of `key` shows in English.
    static std::wstring boxText(const wchar_t* key);

private:
    setuptest::MainWindow window_;
    testsupport::TestHttpServer server_;
    // Process-wide threads (the event reporter's sender) may still use them after a run: kept until
    // the process ends.
    template <class T>
    static T& KeptForTheProcess()
    {
        static auto* const kept = new std::vector<std::shared_ptr<void>>();
        auto made = std::make_shared<T>();
        kept->push_back(made);
        return *made;
    }
    InstallerStandIn& installer_ = KeptForTheProcess<InstallerStandIn>();
    FastClock& clock_ = KeptForTheProcess<FastClock>();
    SwitchableNetwork& network_ = KeptForTheProcess<SwitchableNetwork>();
    platform::ScopedService<platform::Processes> processes_{installer_};
    platform::ScopedService<platform::Clock> clockScope_{clock_};
    platform::ScopedService<platform::Network> networkScope_{network_};
};

// A signed program of the brand's publisher (or another), and the kinds the check must refuse.
enum class Signature { Good, Unsigned, Tampered, ForeignPublisher };
// Writes the program to `hostPath`; false with a reason when the machine cannot sign.
bool writeProgram(Signature kind, const std::string& hostPath, std::string* whyNot);
std::wstring md5Of(const std::string& hostPath);

}  // namespace installtest
