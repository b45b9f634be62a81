// The shared library as an installer script uses it: loaded at run time, its three exports looked
// up by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "weblog/IWebLog.h"
#include "WebLogTestWorld.h"
#include "platform/registry.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#endif

namespace {

using CreateFn = IWebLog*(WEBLOG_CALL*)();
using DestroyFn = void(WEBLOG_CALL*)(IWebLog*);
using NsisLogFn = int(WEBLOG_CALL*)(int, int, int, int);
using SetEndpointsFn = void(WEBLOG_CALL*)(const char*, const char*, const char*, const char*);

// Loaded once and kept: workers that NSISLog started may still run when a test ends.
class Library {
public:
    // Opens the library once, at construction, and loaded() tells whether that worked. Under Wine,
    // a path such as /tmp/a.dll becomes Z:\tmp\a.dll. There is no destructor, so the library stays
    // loaded for the rest of the process.
    explicit Library(std::string path)
    {
#ifdef _WIN32
        // The build passes a Unix path under Wine: the whole host is drive Z:.
        if (!path.empty() && path[0] == '/') path = "Z:" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
        handle_ = ::LoadLibraryA(path.c_str());
#else
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
        // at the first call; RTLD_LOCAL keeps the library's symbols out of lookups made for other
        // libraries.
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    bool loaded() const
    {
        return handle_ != nullptr;
    }
    // Looks an export up by name and casts it to Fn, giving null when the export is absent; on
    // Windows the cast goes through void* to turn GetProcAddress's function pointer into Fn.
    template <class Fn>
    Fn symbol(const char* name) const
    {
#ifdef _WIN32
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
        return reinterpret_cast<Fn>(::dlsym(handle_, name));
#endif
    }

private:
    void* handle_ = nullptr;
};

// Two separate loads, each kept in a function-local static that loads on first use: the shipped
// library, and a test copy that also exports WebLogTestSetEndpoints.
const Library& shipped()
{
    static const Library library(WEBLOG_SHIPPED_LIBRARY);
    return library;
}

const Library& testCopy()
{
    static const Library library(WEBLOG_TEST_LIBRARY);
    return library;
}

// Threads of this process; 0 where the test cannot count them.
int threadCount()
{
    // Each entry under /proc/self/task is one thread, and names starting with '.' are the . and ..
    // entries. On Windows the count stays 0, which turns the TearDown wait into a no-op.
    int count = 0;
#ifndef _WIN32
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
#endif
    return count;
}

TEST(SharedLibrary, ExportsMakeAndFreeClientsByName)
{
    const Library& lib = shipped();
    ASSERT_TRUE(lib.loaded());
    const auto create = lib.symbol<CreateFn>("CreateExportObj");
    const auto destroy = lib.symbol<DestroyFn>("DestroyExportObj");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    ASSERT_NE(lib.symbol<NsisLogFn>("NSISLog"), nullptr);
    EXPECT_EQ(lib.symbol<SetEndpointsFn>("WebLogTestSetEndpoints"), nullptr) << "the product has no such seam";

    IWebLog* client = create();
    ASSERT_NE(client, nullptr);
    // Calls that a guard answers before any network work.
    EXPECT_EQ(client->AddUserLog(0, 1, "", 141, 1033, 101, "", "", 0, 0), -1);
    char* reply = nullptr;
    EXPECT_EQ(client->QueryDownloader(&reply, 0, 1033, 101), -1);
    EXPECT_EQ(client->SendAnalyticsEvent("UA-1", "Downloader", "", "c", "a", "", "&cd1="), -2);

    testing::internal::CaptureStdout();
    // Destroying null is accepted; together, the two calls must print exactly 35 '0' characters.
    destroy(nullptr);
    destroy(client);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(35, '0'));
}

class NsisLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.started()) << sim_->lastError();
        ASSERT_TRUE(testCopy().loaded());
        nsisLog_ = testCopy().symbol<NsisLogFn>("NSISLog");
        ASSERT_NE(nsisLog_, nullptr);
        const auto setEndpoints = testCopy().symbol<SetEndpointsFn>("WebLogTestSetEndpoints");
        ASSERT_NE(setEndpoints, nullptr);
        const ServiceEndpoints e = sim_.endpoints();
        // Points the test copy at the simulator's four services, so each worker's record reaches
        // sim_.
        setEndpoints(e.logServiceUrl.c_str(), e.baseUrlFileUrl.c_str(), e.geoIpUrl.c_str(), e.analyticsUrl.c_str());
        // The baseline is taken after the simulator has started, so its threads are not counted as
        // workers.
        threadsBefore_ = threadCount();
    }

    // The workers end by themselves once their record is sent (and their connections closed).
    void TearDown() override
    {
        // Polls every 20 ms until the count falls back to the baseline or Patience runs out.
        const auto deadline = std::chrono::steady_clock::now() + wltest::Patience;
        while (threadCount() > threadsBefore_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_LE(threadCount(), threadsBefore_) << "an NSISLog worker is still running";
    }

    int threadsBefore_ = 0;
    NsisLogFn nsisLog_ = nullptr;
    wltest::TlsSimulator sim_;
};

TEST_F(NsisLog, SendsOneRecordFromItsOwnThreadAndReturnsAtOnce)
{
    // Returns 0 at once; the worker sends the record later, so the test waits for it.
    EXPECT_EQ(nsisLog_(10202, 141, 1033, 101), 0);
    ASSERT_TRUE(sim_->waitForRecords("AddUserLog", 1, wltest::Patience));
    const auto r = sim_->recordsFor("AddUserLog").at(0);
    // Each id is sent as 8 zero-padded digits, so 10202 becomes 00010202; Result is 1 and the
    // activity and version ids are 0 here.
    EXPECT_EQ(r.field("OP_ID"), "00010202");
    EXPECT_EQ(r.field("SoftWareID"), "00000141");
    EXPECT_EQ(r.field("LanguageId"), "00001033");
    EXPECT_EQ(r.field("SiteID"), "00000101");
    EXPECT_EQ(r.field("Result"), "00000001");
    EXPECT_EQ(r.field("ActivityID"), "00000000");
    EXPECT_EQ(r.field("VersionID"), "00000000");
    EXPECT_EQ(r.field("ResultData"), "");
    EXPECT_FALSE(r.field("USER_ID").empty());
}

TEST_F(NsisLog, OverlappingCallsEachSendTheirOwnIds)
{
    // Two calls in a row with different software, language and site ids; both workers may run at
    // the same time.
    EXPECT_EQ(nsisLog_(10201, 141, 1033, 101), 0);
    EXPECT_EQ(nsisLog_(10201, 217, 2052, 128), 0);
    ASSERT_TRUE(sim_->waitForRecords("AddUserLog", 2, wltest::Patience));
    // Each record's language and site must match its own software id, so no worker sent another
    // call's values; the two records must also differ from each other.
    for (const auto& r : sim_->recordsFor("AddUserLog")) {
        const std::string software = r.field("SoftWareID");
        ASSERT_TRUE(software == "00000141" || software == "00000217") << software;
        EXPECT_EQ(r.field("LanguageId"), software == "00000141" ? "00001033" : "00002052");
        EXPECT_EQ(r.field("SiteID"), software == "00000141" ? "00000101" : "00000128");
    }
    EXPECT_NE(sim_->recordsFor("AddUserLog").at(0).field("SoftWareID"),
              sim_->recordsFor("AddUserLog").at(1).field("SoftWareID"));
}

}  // namespace
