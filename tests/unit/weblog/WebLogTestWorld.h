// What the service-client and reporter tests share: a private Windows-like root for the binary,
// machine facts the test machine cannot give (a version resource, fixed processor and volume
// numbers, an adapter address, a clock that jumps), and a simulator over HTTPS whose test CA the
// machine trusts (added to the platform's trust store once per binary).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "MakerSimulator.h"
#include "weblog/ServiceEndpoints.h"
#include "platform/clock.h"
#include "platform/network.h"
#include "platform/system.h"

namespace wltest {

constexpr std::chrono::seconds Patience{30};  // bound of every wait for something to arrive

// Facts of a 64-bit Windows 10 machine in US English whose setup carries version 2.7.2.0.
class FixedSystemInfo : public platform::SystemInfo {
public:
    bool hasVolumeSerial = true;
    uint32_t volumeSerialNumber = 0x1A2B3C4D;
    uint32_t cpuEax = 0x000906EA;
    uint32_t cpuEdx = 0xBFEBFBFF;
    std::atomic<uint16_t> uiLanguage{0x0409};
    bool hasFileVersion = true;

    bool ntVersion(platform::NtVersion* v) override
    {
        v->major = 10;
        v->minor = 0;
        v->build = 19045;
        return true;
    }
    bool osVersion(platform::OsVersionInfo* v) override
    {
        v->major = 10;
        v->minor = 0;
        v->build = 19045;
        v->platformId = 2;
        v->productType = 1;
        return true;
    }
    unsigned short processorArchitecture() override { return platform::ProcessorArchitectureAmd64; }
    int systemMetric(int) override { return 0; }
    bool isWow64(bool* available) override
    {
        *available = true;
        return true;
    }
    uint16_t userDefaultUILanguage() override { return uiLanguage; }
    bool displayMode(platform::DisplayMode*) override { return false; }
    int screenWidth() override { return 1920; }
    int screenHeight() override { return 1080; }
    bool fileVersion(const std::wstring&, platform::FileVersion* v) override
    {
        if (!hasFileVersion) return false;
        v->mostSignificant = (2u << 16) | 7u;
        v->leastSignificant = (2u << 16) | 0u;
        return true;
    }
    bool volumeSerial(const std::wstring&, uint32_t* serial) override
    {
        if (hasVolumeSerial) *serial = volumeSerialNumber;
        return hasVolumeSerial;
    }
    bool cpuidLeaf1(uint32_t* eax, uint32_t* edx) override
    {
        *eax = cpuEax;
        *edx = cpuEdx;
        return true;
    }
};

// The machine's own network, with a chosen adapter address.
class FixedMacNetwork : public platform::Network {
public:
    bool hasMac = true;
    uint8_t macBytes[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};

    bool isAlive() override { return real().isAlive(); }
    bool connectedThroughProxy() override { return real().connectedThroughProxy(); }
    bool firstAdapterMac(uint8_t mac[6]) override
    {
        for (int i = 0; i < 6; ++i) mac[i] = macBytes[i];
        return hasMac;
    }
    bool ieProxy(platform::ProxySettings* settings) override { return real().ieProxy(settings); }
    platform::HttpGetResult httpGet(const platform::HttpGetRequest& request) override
    {
        return real().httpGet(request);
    }

private:
    static platform::Network& real() { return platform::defaultService<platform::Network>(); }
};

// Ticks that move only when told; the rest is the machine's clock.
class ManualClock : public platform::Clock {
public:
    std::atomic<uint64_t> ticks{1000000};
    uint64_t tickCount() override { return ticks; }
    void sleep(unsigned long ms) override { platform::defaultService<platform::Clock>().sleep(ms); }
    platform::LocalTime localTime() override { return platform::defaultService<platform::Clock>().localTime(); }
};

// The expected client id of the fixed facts: feature bits, signature, volume serial, MAC.
std::string fixedClientId();

// A simulator over HTTPS with a certificate of the trusted test CA.
class TlsSimulator {
public:
    TlsSimulator();
    ~TlsSimulator();
    bool started() const { return started_; }
    simulator::MakerSimulator& operator*() { return *sim_; }
    simulator::MakerSimulator* operator->() { return sim_.get(); }
    ServiceEndpoints endpoints() const;

private:
    std::unique_ptr<simulator::MakerSimulator> sim_;
    bool started_ = false;
};

// A 127.0.0.1 URL nothing listens on.
std::string closedPortUrl(const std::string& path);

// Host path of a Windows path (the posix root; identity on Windows).
std::string hostPath(const std::wstring& path);

}  // namespace wltest
