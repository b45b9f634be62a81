// What the install-road tests share: the signed installer copies, the simulator that serves them,
// a PATH on which "wine" is the Linux test installer, and looks into the Windows-like root.
#pragma once

#include <chrono>
#include <string>

#include "MakerSimulator.h"

namespace roadtest {

constexpr std::chrono::seconds Patience{60};

// Host path of a fixture: "installer.exe", "unsigned.exe", "tampered.exe", "untrusted.exe", ...
std::string Fixture(const std::string& name);

// A simulator serving `fixture` as the installer with the given installer.* scenario lines.
class RoadServices {
public:
    explicit RoadServices(const std::string& fixture, const std::string& scenario = "", bool tls = false);
    simulator::MakerSimulator& operator*() { return simulator_; }
    simulator::MakerSimulator* operator->() { return &simulator_; }
    bool started() const { return started_; }

private:
    simulator::MakerSimulator simulator_;
    bool started_ = false;
};

// While it lives, PATH starts with the folder whose "wine" is the Linux test installer.
class WineStandIn {
public:
    WineStandIn();
    ~WineStandIn();
    WineStandIn(const WineStandIn&) = delete;
    WineStandIn& operator=(const WineStandIn&) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

std::string HostPath(const std::wstring& windowsPath);
std::string ReadHostFile(const std::string& hostPath);
// The REG_SZ text of an HKLM value, or "<missing>".
std::wstring MachineText(const std::wstring& key, const std::wstring& name);

}  // namespace roadtest
