// What the download tests share: a private Windows-like root, scratch folders, the run log's
// lines, a clock that runs faster than real time, a network whose liveness a test decides, and
// the usage events as the maker's analytics endpoint (a simulator on loopback) receives them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/network.h"
#include "RunLogCapture.h"
#include "src/AutoResetEvent.h"
#include "src/CDownloadThread.h"
#include "src/RemoteFile.h"
#include "src/Task.h"

namespace dltest {

// A fresh folder under the temporary folder, removed with the object.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::wstring path(const std::wstring& name = L"") const { return folder_ + name; }
    // The Windows-style path in the ANSI code page, as the engine takes it.
    std::string ansi(const std::wstring& name) const;
    std::string host(const std::wstring& name = L"") const;

    std::string read(const std::wstring& name) const;
    bool write(const std::wstring& name, const std::string& bytes) const;
    bool exists(const std::wstring& name) const;

private:
    std::wstring folder_;
};

// The messages the run log receives while it lives, in this process's own log file.
class LogCapture : public testsupport::RunLogCapture {
public:
    LogCapture();
};

// The process's clock and network while the tests run: installed once, before the reporter's
// thread starts using them, and never removed (a scoped replacement could vanish under that thread).
//
// Time can run `speed` times faster than real time, so long time-outs pass in moments; the count
// stays monotonic across changes of speed.
class TestClock : public platform::Clock {
public:
    uint64_t tickCount() override;
    void sleep(unsigned long milliseconds) override;
    platform::LocalTime localTime() override;
    void setSpeed(unsigned speed);
    // Every reading later than the previous one, as if each took a millisecond at least.
    void setStrict(bool strict);
    // Every reading the same, the one when it stopped.
    void setStopped(bool stopped);

private:
    // Makes the change with the readings going on from where they got to.
    void runOnChanged(const std::function<void()>& change);

    std::mutex mutex_;
    unsigned speed_ = 1;
    bool strict_ = false;
    bool stopped_ = false;
    uint64_t last_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    uint64_t base_ = 0;
    bool started_ = false;
};

// The real network, except that a test says whether it is alive.
class TestNetwork : public platform::Network {
public:
    std::atomic<bool> alive{true};
    bool isAlive() override { return alive.load(); }
    bool connectedThroughProxy() override;
    bool firstAdapterMac(uint8_t mac[6]) override;
    bool ieProxy(platform::ProxySettings* settings) override;
    platform::HttpGetResult httpGet(const platform::HttpGetRequest& request) override;
};

TestClock& testClock();
TestNetwork& testNetwork();

// Time runs `speed` times faster while this lives.
class FastTime {
public:
    explicit FastTime(unsigned speed) { testClock().setSpeed(speed); }
    ~FastTime() { testClock().setSpeed(1); }
    FastTime(const FastTime&) = delete;
    FastTime& operator=(const FastTime&) = delete;
};

// The clock moves between any two readings while this lives.
class StrictTicks {
public:
    StrictTicks() { testClock().setStrict(true); }
    ~StrictTicks() { testClock().setStrict(false); }
    StrictTicks(const StrictTicks&) = delete;
    StrictTicks& operator=(const StrictTicks&) = delete;
};

// The clock's millisecond does not move while this lives.
class StoppedTicks {
public:
    StoppedTicks() { testClock().setStopped(true); }
    ~StoppedTicks() { testClock().setStopped(false); }
    StoppedTicks(const StoppedTicks&) = delete;
    StoppedTicks& operator=(const StoppedTicks&) = delete;
};

// The network is down while this lives.
class NetworkDown {
public:
    NetworkDown() { testNetwork().alive = false; }
    ~NetworkDown() { testNetwork().alive = true; }
    NetworkDown(const NetworkDown&) = delete;
    NetworkDown& operator=(const NetworkDown&) = delete;
};

// One download worker, with what its pool's manager would share with it, for one task of the
// whole `length` bytes written into `file`.
struct LoneWorker {
    LoneWorker(FILE* file, int64_t length, const std::string& url = std::string())
        : worker(&writeMutex, &finished, file, &remote, &writeError)
    {
        remote.length.store(length);
        task.RemotePath = url;
        task.EndPos = length;  // the last range holds the content length itself
        worker.SetTask(&task);
    }

    std::mutex writeMutex;
    AutoResetEvent finished;
    RemoteFile remote;
    std::atomic<platform::Win32Error> writeError{platform::err::Success};
    Task task;
    CDownloadThread worker;
};

struct Event {
    std::string category, action, label;
};

// The usage events that reached the analytics endpoint so far, oldest first.
std::vector<Event> events();
// Waits until an event with this category and action (and label, when given) has arrived.
bool waitForEvent(const std::string& category, const std::string& action, std::chrono::milliseconds timeout,
                  const std::string* label = nullptr);
// Count of arrived events with this category and action.
size_t eventCount(const std::string& category, const std::string& action);
// Waits until the reporter's queue has drained to the endpoint (a marker event sent last has arrived).
void flushEvents();
// Starts the loopback analytics endpoint and the reporter (a test binary does it before its tests;
// a helper program without tests calls it itself).
void startEventSink();
void stopEventSink();

// Empty when the host file holds exactly `size` bytes of the generated content of `seed`;
// otherwise what differs.
std::string differenceFromGenerated(const std::string& hostFile, uint64_t seed, uint64_t size);

}  // namespace dltest
