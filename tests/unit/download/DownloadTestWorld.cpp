/*
 * Builds the process-wide world the download tests run in: a loopback maker simulator, started
 * once as a gtest global environment, with the clock and network services replaced by test ones
 * and the version and machine identity stood in for, all before the event reporter is first made.
 * start must therefore run before anything makes the reporter; static registration arranges that,
 * and startEventSink can call it earlier. Tests then read the analytics hits the simulator
 * recorded (events, waitForEvent, eventCount) and push pending ones through with flushEvents.
 * Alongside are per-test scratch folders, a clock that can run fast, stand still or tick strictly
 * upward, and a check of a downloaded file against generated content.
 */
#include "DownloadTestWorld.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include <easylogging++.h>
#include <gtest/gtest.h>

#include "src/CEventReporter.h"
#include "HttpGeneratedContent.h"
#include "MakerSimulator.h"
#include "SimulatorEndpoints.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "PrivateRoot.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "UniqueTag.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace dltest {
namespace {

testsupport::PrivateRoot privateRoot{"korvane-dl-"};

// Where LogCapture has the run log written: one file per process, removed when it ends.
struct LogFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("korvane-dl-log-" + testsupport::uniqueTagA() + ".txt")).string();
    ~LogFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& logFilePath()
{
    // The file object is made on first use and kept for the rest of the process.
    static LogFile file;
    return file.path;
}

std::wstring uniqueName(const wchar_t* prefix)
{
    // The counter keeps names apart within one process, since the tag alone is shared by every
    // call.
    static std::atomic<int> counter{0};
    return prefix + testsupport::uniqueTag() + L"-" + std::to_wstring(counter++);
}

std::string readHost(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    // A file that cannot be opened gives an empty string.
    all << in.rdbuf();
    return all.str();
}

// The setup's own version as the reporter reads it: test executables carry no version resource,
// and the analytics hit refuses an empty version.
class VersionedSystemInfo : public platform::SystemInfo {
public:
    VersionedSystemInfo() : real_(platform::defaultService<platform::SystemInfo>()) {}
    bool ntVersion(platform::NtVersion* v) override { return real_.ntVersion(v); }
    bool osVersion(platform::OsVersionInfo* v) override { return real_.osVersion(v); }
    unsigned short processorArchitecture() override { return real_.processorArchitecture(); }
    int systemMetric(int index) override { return real_.systemMetric(index); }
    bool isWow64(bool* available) override { return real_.isWow64(available); }
    uint16_t userDefaultUILanguage() override { return real_.userDefaultUILanguage(); }
    bool displayMode(platform::DisplayMode* mode) override { return real_.displayMode(mode); }
    int screenWidth() override { return real_.screenWidth(); }
    int screenHeight() override { return real_.screenHeight(); }
    bool fileVersion(const std::wstring&, platform::FileVersion* version) override
    {
        version->mostSignificant = 0x00020007;
        version->leastSignificant = 0x00020000;
        return true;
    }
    bool volumeSerial(const std::wstring& root, uint32_t* serial) override { return real_.volumeSerial(root, serial); }
    bool cpuidLeaf1(uint32_t* eax, uint32_t* edx) override { return real_.cpuidLeaf1(eax, edx); }

private:
    platform::SystemInfo& real_;
};

// The registry, except that the service client's identity of the machine (HKLM
// "SOFTWARE\VadiZedi13") lives in this process only. On Windows the real key is one for every test
// process of the prefix: the service client's own tests change it, and a download test that made or
// read it would have to wait for them.
class PrivateIdentityRegistry : public platform::Registry {
public:
    PrivateIdentityRegistry() : real_(platform::defaultService<platform::Registry>()) {}

    platform::Win32Error openKey(platform::RegRoot root, const std::wstring& subkey,
                                 platform::RegAccess access) override
    {
        if (!isIdentity(root, subkey)) return real_.openKey(root, subkey, access);
        std::lock_guard<std::mutex> lock(mutex_);
        return values_.empty() ? platform::err::FileNotFound : platform::err::Success;
    }
    platform::Win32Error queryValue(platform::RegRoot root, const std::wstring& subkey, const std::wstring& name,
                                    platform::RegAccess access, size_t capacity, platform::RegValue* out) override
    {
        if (!isIdentity(root, subkey)) return real_.queryValue(root, subkey, name, access, capacity, out);
        std::lock_guard<std::mutex> lock(mutex_);
        const auto value = values_.find(lower(name));
        if (value == values_.end()) return platform::err::FileNotFound;
        // A value larger than the caller's capacity returns MoreData and leaves out untouched.
        if (value->second.data.size() > capacity) return platform::err::MoreData;
        *out = value->second;
        return platform::err::Success;
    }
    platform::Win32Error setValue(platform::RegRoot root, const std::wstring& subkey, const std::wstring& name,
                                  const platform::RegValue& value) override
    {
        if (!isIdentity(root, subkey)) return real_.setValue(root, subkey, name, value);
        std::lock_guard<std::mutex> lock(mutex_);
        values_[lower(name)] = value;
        return platform::err::Success;
    }
    platform::Win32Error deleteValue(platform::RegRoot root, const std::wstring& subkey,
                                     const std::wstring& name) override
    {
        if (!isIdentity(root, subkey)) return real_.deleteValue(root, subkey, name);
        std::lock_guard<std::mutex> lock(mutex_);
        return values_.erase(lower(name)) > 0 ? platform::err::Success : platform::err::FileNotFound;
    }

private:
    static std::wstring lower(std::wstring text)
    {
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
        return text;
    }
    static bool isIdentity(platform::RegRoot root, const std::wstring& subkey)
    {
        // Only this one key under LocalMachine is kept here, matched without regard to case;
        // everything else reaches the real registry.
        return root == platform::RegRoot::LocalMachine && lower(subkey) == L"software\\vadizedi13";
    }

    platform::Registry& real_;
    std::mutex mutex_;
    std::map<std::wstring, platform::RegValue> values_;
};

// The maker's services on loopback for the whole process; the reporter is made against them before
// any test runs, so no event of a test leaves the machine.
class EventSink : public ::testing::Environment {
public:
    void SetUp() override { start(); }
    // What is queued goes out while the endpoint still listens.
    void TearDown() override
    {
        flushEvents();
        stop();
    }

    static EventSink& instance()
    {
        // The same object serves the registration below and startEventSink.
        static EventSink* sink = new EventSink;  // handed to gtest, which deletes it
        return *sink;
    }

    void start()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Later calls return at once, so starting twice is harmless.
        if (simulator_) return;
        // The engine logs a line per worker pass; tests read the log through LogCapture instead.
        el::Configurations quiet;
        // Keeps the logger's defaults but stops its output to standard output.
        quiet.setToDefault();
        quiet.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
        el::Loggers::setDefaultConfigurations(quiet, true);
        simulator_ = std::make_unique<simulator::MakerSimulator>();
        if (!simulator_->start()) {
            ADD_FAILURE() << "simulator: " << simulator_->lastError();
            return;
        }
        // The real services the test ones hand on to are made now, before the reporter registers its
        // exit handler, so they outlive the hits it sends at exit.
        platform::defaultService<platform::Clock>();
        platform::defaultService<platform::Network>();
        platform::Service<platform::Clock>::replace(&testClock());
        platform::Service<platform::Network>::replace(&testNetwork());
        // Points the services at the simulator's endpoints until the sink is destroyed.
        endpoints_ = std::make_unique<simulator::ScopedServiceEndpoints>(simulator::endpointsOf(*simulator_));
        // The reporter reads the version as it is made; its sender thread may already be asking the
        // same service for the machine's fingerprint, so the stand-in is never destroyed.
        static VersionedSystemInfo* const versioned = new VersionedSystemInfo;
        platform::ScopedService<platform::SystemInfo> scoped(*versioned);
        // The reporter's sender reads (or makes) the machine's identity before its first hit: a
        // private one, so this process waits for no other.
        static PrivateIdentityRegistry* const identity = new PrivateIdentityRegistry;
        // Unlike the version, the identity registry stays in place for the rest of the process.
        platform::Service<platform::Registry>::replace(identity);
        CEventReporter::getInstance();
        // Waits up to 20 s for the reporter's launch hit, so tests begin after it is recorded; the
        // result is not checked.
        simulator_->waitUntil(
            [](const std::vector<simulator::SimulatorRecord>& records) {
                for (const auto& r : records)
                    if (r.route == "collect" && r.field("ea") == "launchDownloader001") return true;
                return false;
            },
            std::chrono::seconds(20));
    }

    void stop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (simulator_) simulator_->stop();
    }

    std::vector<Event> events()
    {
        std::vector<Event> out;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!simulator_) return out;
        for (const auto& record : simulator_->recordsFor("collect"))
            out.push_back({record.field("ec"), record.field("ea"), record.field("el")});
        return out;
    }

private:
    std::mutex mutex_;
    std::unique_ptr<simulator::MakerSimulator> simulator_;
    std::unique_ptr<simulator::ScopedServiceEndpoints> endpoints_;
};

// Registration happens during static initialisation, so the sink is set up before the first test
// without help from main.
const bool sinkRegistered = [] {
    ::testing::AddGlobalTestEnvironment(&EventSink::instance());
    return true;
}();

}  // namespace

void startEventSink()
{
    EventSink::instance().start();
}

void stopEventSink()
{
    EventSink::instance().stop();
}

// Each Scratch gets its own folder under temp; the trailing backslash lets names be appended as
// they are.
Scratch::Scratch() : folder_(platform::knownFolders().temp() + uniqueName(L"dl-") + L"\\")
{
    platform::fileSystem().createDirectoryTree(folder_);
}

Scratch::~Scratch()
{
    std::error_code ignored;
    // Removes the folder and all it holds; errors are ignored.
    std::filesystem::remove_all(host(), ignored);
}

std::string Scratch::ansi(const std::wstring& name) const
{
    // The full path in the ANSI code page.
    return platform::wideToMultiByte(folder_ + name, platform::CodePageAnsi);
}

std::string Scratch::host(const std::wstring& name) const
{
    return platform::fileSystem().hostPath(folder_ + name);
}

std::string Scratch::read(const std::wstring& name) const
{
    return readHost(host(name));
}

bool Scratch::write(const std::wstring& name, const std::string& bytes) const
{
    platform::UniqueFile file(platform::fileSystem().openFile(folder_ + name, "wb"));
    // True only if the file opened and every byte was written; UniqueFile closes the file.
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

bool Scratch::exists(const std::wstring& name) const
{
    return platform::fileSystem().exists(folder_ + name);
}

LogCapture::LogCapture() : testsupport::RunLogCapture(logFilePath()) {}

// The first reading anchors base_ to the real tick count; after that the reading is base_ plus
// real elapsed ms times speed_, never going back below last_, and in strict mode always at least
// one above it. At speed 10, 50 ms after the anchor, it reads base_ + 500.
uint64_t TestClock::tickCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        base_ = platform::defaultService<platform::Clock>().tickCount();
        start_ = std::chrono::steady_clock::now();
        started_ = true;
    }
    // A stopped clock keeps returning the point it stopped at.
    if (stopped_) return base_;
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    uint64_t now = base_ + static_cast<uint64_t>(real.count()) * speed_;
    if (now < last_ || (strict_ && now == last_)) now = strict_ ? last_ + 1 : last_;
    last_ = now;
    return now;
}

void TestClock::sleep(unsigned long milliseconds)
{
    unsigned speed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        speed = speed_;
    }
    // The wait is divided by the speed: 1000 ms at speed 4 waits 250 ms; setSpeed keeps speed_
    // from being zero.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<uint64_t>(milliseconds) * 1000 / speed));
}

platform::LocalTime TestClock::localTime()
{
    // Local time is not scaled or stopped.
    return platform::defaultService<platform::Clock>().localTime();
}

void TestClock::setStrict(bool strict)
{
    runOnChanged([&] { strict_ = strict; });
}

void TestClock::setSpeed(unsigned speed)
{
    // Zero becomes 1, so sleep never divides by zero.
    runOnChanged([&] { speed_ = speed == 0 ? 1 : speed; });
}

void TestClock::setStopped(bool stopped)
{
    runOnChanged([&] { stopped_ = stopped; });
}

void TestClock::runOnChanged(const std::function<void()>& change)
{
    // Read before locking, since tickCount takes the same mutex.
    const uint64_t now = tickCount();
    std::lock_guard<std::mutex> lock(mutex_);
    // Runs on (or stands) from where the readings got to.
    base_ = now;
    start_ = std::chrono::steady_clock::now();
    change();
}

// Each call goes to the real network service, through which the service endpoints are reached.
bool TestNetwork::connectedThroughProxy()
{
    return platform::defaultService<platform::Network>().connectedThroughProxy();
}

bool TestNetwork::firstAdapterMac(uint8_t mac[6])
{
    return platform::defaultService<platform::Network>().firstAdapterMac(mac);
}

bool TestNetwork::ieProxy(platform::ProxySettings* settings)
{
    return platform::defaultService<platform::Network>().ieProxy(settings);
}

platform::HttpGetResult TestNetwork::httpGet(const platform::HttpGetRequest& request)
{
    return platform::defaultService<platform::Network>().httpGet(request);
}

TestClock& testClock()
{
    // Never destroyed, so threads still running at exit can read it.
    static TestClock* clock = new TestClock;  // lives as long as any thread may ask for the time
    return *clock;
}

TestNetwork& testNetwork()
{
    static TestNetwork* network = new TestNetwork;
    return *network;
}

std::vector<Event> events()
{
    return EventSink::instance().events();
}

// Polls every 20 ms and scans at least once even with a zero timeout; a null label matches any
// label.
bool waitForEvent(const std::string& category, const std::string& action, std::chrono::milliseconds timeout,
                  const std::string* label)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const Event& e : events())
            if (e.category == category && e.action == action && (!label || e.label == *label)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

size_t eventCount(const std::string& category, const std::string& action)
{
    size_t n = 0;
    for (const Event& e : events())
        if (e.category == category && e.action == action) ++n;
    return n;
}

void flushEvents()
{
    // The counter makes each flush's marker unique, so an earlier marker cannot satisfy a later
    // wait.
    static std::atomic<int> counter{0};
    const std::string marker = "flush-" + std::to_string(counter++);
    CEventReporter::getInstance()->sendEvent("TestMarker", marker.c_str(), "", false);
    // Waits up to 20 s for the simulator to record the marker; the result is not checked.
    waitForEvent("TestMarker", marker, std::chrono::seconds(20));
}

// Returns an empty string when the file matches, otherwise what differs first: a missing file, the
// wrong size, a read failure, or the first differing byte.
std::string differenceFromGenerated(const std::string& hostFile, uint64_t seed, uint64_t size)
{
    std::error_code ec;
    const uint64_t actual = std::filesystem::file_size(hostFile, ec);
    if (ec) return "no file " + hostFile;
    if (actual != size) return "size " + std::to_string(actual) + ", expected " + std::to_string(size);
    std::ifstream in(hostFile, std::ios::binary);
    std::vector<char> buffer(8 << 20);
    // Compares in 8 MiB chunks at their offsets: 20 MiB is read as 8, 8 and 4.
    for (uint64_t offset = 0; offset < size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - offset));
        if (!in.read(buffer.data(), static_cast<std::streamsize>(n))) return "read failed at " + std::to_string(offset);
        const int64_t bad = testsupport::firstGeneratedMismatch(seed, offset, buffer.data(), n);
        if (bad >= 0) return "byte " + std::to_string(offset + static_cast<uint64_t>(bad)) + " differs";
        offset += n;
    }
    return std::string();
}

}  // namespace dltest
