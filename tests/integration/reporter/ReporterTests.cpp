// The usage event reporter: the dimensions of its hits, the order of queued and immediate events
// from several threads, its stop at exit, the site tables, and the process-wide reporter carrying a
// failed product start to the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CEventReporterTestAccess.h"
#include "src/FuntionImpl.h"
#include "SimulatorEndpoints.h"
#include "WebLogTestWorld.h"
#include "platform/service.h"

namespace {

using simulator::RouteScenario;
using simulator::SimulatorRecord;
using Records = std::vector<SimulatorRecord>;

// Installed for the whole process: a sender thread that outlives a test may still ask for them.
struct MachineFacts {
    // Tests change uiLanguage and hasFileVersion on this object between reporters; it stays
    // installed, so each change is seen by whatever reads the service next.
    wltest::FixedSystemInfo system;
    wltest::FixedMacNetwork network;
    MachineFacts()
    {
        // The services get pointers into an object that facts() never frees, so the pointers stay
        // valid until the process ends.
        platform::Service<platform::SystemInfo>::replace(&system);
        platform::Service<platform::Network>::replace(&network);
    }
};

// Built on the first call only and never deleted, so a sender thread or exit handler that runs
// after the tests still finds both services installed.
MachineFacts& facts()
{
    static MachineFacts* instance = new MachineFacts();
    return *instance;
}

// Keeps only hits on the collect route whose ea equals action, in arrival order; records for other
// routes such as QueryUser or softwarelog are skipped.
Records hitsWithAction(const Records& records, const std::string& action)
{
    Records selected;
    for (const auto& r : records) {
        if (r.route == "collect" && r.field("ea") == action) selected.push_back(r);
    }
    return selected;
}

// Returns hits.size() when nothing matches, so an EXPECT_LT against hits.size() fails for a
// missing hit.
size_t indexOf(const Records& hits, const std::string& category, const std::string& action)
{
    for (size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].field("ec") == category && hits[i].field("ea") == action) return i;
    }
    return hits.size();
}

class Reporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // facts() outlives each test and the locale test changes the language, so every test
        // starts again from 0x0409, which the fixed cd5 and cd6 values expect.
        facts().system.uiLanguage = 0x0409;
        // Without a running simulator no hit could be checked, so the test stops here.
        ASSERT_TRUE(sim_.started()) << sim_->lastError();
    }

    // A reporter destroyed within its stop bound may leave its sender running; TearDown waits for
    // every sender, so none still talks to the simulator, or runs while the process exits.
    void TearDown() override
    {
        // One deadline for all lifetimes, so TearDown waits at most Patience in total rather than
        // Patience per reporter.
        const auto deadline = std::chrono::steady_clock::now() + wltest::Patience;
        for (const std::weak_ptr<void>& lifetime : lifetimes_) {
            while (!lifetime.expired() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(lifetime.expired()) << "a sender still runs after the test";
        }
    }

    // The endpoint override is in effect only while the reporter is built; the lifetime is
    // recorded before the reporter is returned, so a test that fails early still has its sender
    // waited for.
    CEventReporterTestAccess::Ptr makeReporter()
    {
        simulator::ScopedServiceEndpoints use(sim_.endpoints());
        CEventReporterTestAccess::Ptr reporter = CEventReporterTestAccess::make();
        lifetimes_.push_back(CEventReporterTestAccess::lifetime(*reporter));
        return reporter;
    }

    Records collected() { return sim_->recordsFor("collect"); }

    // Members are destroyed only after TearDown, so senders waited on there can still reach the
    // simulator.
    wltest::TlsSimulator sim_;
    std::vector<std::weak_ptr<void>> lifetimes_;
};

TEST_F(Reporter, HitCarriesTheSevenDimensionsBeforeAndAfterTheReportIds)
{
    auto reporter = makeReporter();
    // The cd5 to cd7 tail comes from uiLanguage 0x0409 and the fixed system facts, and does not
    // change with the report ids.
    const std::string fixed = "&cd5=United+States&cd6=English&cd7=Windows+10+64bit";
    // Before setReportIds the site part is cd2=SEO, cd3=0 and an empty cd4.
    EXPECT_EQ(reporter->buildCustomDimensions(), "&cd1=2.7.2.0&cd2=SEO&cd3=0&cd4=" + fixed);

    // An empty label still gives an el= field; true sends at once, so the hit is already recorded
    // when this returns.
    EXPECT_EQ(reporter->sendEvent("CrashRate", "Close", "", true), 0);
    Records close = hitsWithAction(collected(), "Close");
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].body, "v=1&tid=UA-582039465-3&cid=" + wltest::fixedClientId() +
                                 "&t=event&ec=CrashRate&ea=Close&el=&an=Downloader&av=2.7.2.0"
                                 "&cd1=2.7.2.0&cd2=SEO&cd3=0&cd4=" +
                                 fixed);

    // Site 106 with a download name containing _GOOGLE maps to PPC and VK-Google, as the site
    // table test also shows; the name has non-ASCII UTF-8 bytes.
    reporter->setReportIds(6, 106, 1033, "1.0.0.0", "Veskarodin Korvane \xE2\x9C\x93",
                           "https://dl.example.test/Korvane_GOOGLE.exe");
    // A null label gives the same el= as the empty one.
    EXPECT_EQ(reporter->sendEvent("CrashRate", "Close", nullptr, true), 0);
    close = hitsWithAction(collected(), "Close");
    ASSERT_EQ(close.size(), 2u);
    // In the body the name appears form-encoded, spaces as + and the UTF-8 bytes as %XX.
    EXPECT_NE(close[1].body.find("&el=&an=Downloader&av=2.7.2.0&cd1=2.7.2.0&cd2=PPC&cd3=VK-Google"
                                 "&cd4=Veskarodin+Korvane+%E2%9C%93" +
                                 fixed),
              std::string::npos)
        << close[1].body;
    // field() decodes the value, giving back the original bytes.
    EXPECT_EQ(close[1].field("cd4"), "Veskarodin Korvane \xE2\x9C\x93");
}

TEST_F(Reporter, LocaleNameGivesTheLanguageAndCountryDimensions)
{
    const struct {
        uint16_t langId;
        const char *country, *language;
    } cases[] = {
        {0x0409, "United+States", "English"},
        {0x0000, "Neutral", "Neutral"},
        {0x0C0B, "0x0c0b", "0x0c0b"},
        {0x0804, "PRC", "Chinese"},
    };
    for (const auto& k : cases) {
        // Set before each reporter is made, so every case gets a fresh reporter under its own
        // language.
        facts().system.uiLanguage = k.langId;
        auto reporter = makeReporter();
        const std::string dims = reporter->buildCustomDimensions();
        EXPECT_NE(dims.find(std::string("&cd5=") + k.country + "&cd6=" + k.language + "&cd7="), std::string::npos)
            << dims;
    }
}

TEST_F(Reporter, WithoutAVersionResourceNoHitIsDelivered)
{
    facts().system.hasFileVersion = false;
    auto reporter = makeReporter();
    // Restored before the send, so the -2 and the empty collect route show that the reporter keeps
    // what it found when it was built.
    facts().system.hasFileVersion = true;
    EXPECT_EQ(reporter->sendEvent("CrashRate", "Close", "", true), -2);
    EXPECT_TRUE(collected().empty());
}

TEST_F(Reporter, QueuedEventsKeepEachThreadsOrderAndImmediateOnesGoAtOnce)
{
    // QueryUser and softwarelog are delayed by 300 ms, so the sender is still busy with them while
    // the Early events are queued.
    RouteScenario slowIdentity;
    slowIdentity.delayMs = 300;
    sim_->setRoute("QueryUser", slowIdentity);
    sim_->setRoute("softwarelog", slowIdentity);

    auto reporter = makeReporter();
    // Queued while the sender still asks for the identity: these go out before its launch event.
    EXPECT_EQ(reporter->sendEvent("Early", "first", "", false), 0);
    // The label passed here is expected to be absent from the hit, which carries el= empty.
    EXPECT_EQ(reporter->sendEventEx(10202, "second", false, 7, "not sent", nullptr, "Early"), 0);

    constexpr int Threads = 4;
    constexpr int PerThread = 25;
    std::vector<std::thread> producers;
    // Preset to 1, so a thread that never reached its immediate send fails the check for 0.
    std::vector<int> immediateResults(Threads, 1);
    for (int t = 0; t < Threads; ++t) {
        producers.emplace_back([&, t] {
            const std::string category = "T" + std::to_string(t);
            for (int n = 0; n < PerThread; ++n) {
                reporter->sendEvent(category.c_str(), std::to_string(n).c_str(), "", false);
                // With PerThread 25 the immediate send happens after queued event 12, in the
                // middle of the thread's stream.
                if (n == PerThread / 2) {
                    immediateResults[t] = reporter->sendEvent("CrashRate", "Close", category.c_str(), true);
                }
            }
        });
    }
    for (auto& p : producers) p.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(immediateResults[t], 0) << t;

    // 2 Early events, 1 launch event, 4 times 25 queued events and 4 immediate Close hits: 107
    // collect records.
    const size_t expected = 2 + 1 + Threads * PerThread + Threads;
    ASSERT_TRUE(sim_->waitForRecords("collect", expected, wltest::Patience));
    const Records hits = collected();
    EXPECT_EQ(hits.size(), expected);

    const size_t first = indexOf(hits, "Early", "first");
    const size_t second = indexOf(hits, "Early", "second");
    const size_t launch = indexOf(hits, "DownloaderInfo00", "launchDownloader001");
    EXPECT_LT(first, second);
    EXPECT_LT(second, launch);
    // A found index is below hits.size(), so this proves the launch event arrived.
    EXPECT_LT(launch, hits.size());
    EXPECT_EQ(hits[second].field("el"), "");
    for (int t = 0; t < Threads; ++t) {
        const std::string category = "T" + std::to_string(t);
        std::vector<int> order;
        for (const auto& h : hits) {
            if (h.field("ec") == category) order.push_back(std::stoi(h.field("ea")));
        }
        ASSERT_EQ(order.size(), static_cast<size_t>(PerThread)) << category;
        // Only each thread's own order is checked; how threads interleave is left open.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << category;
    }
    EXPECT_EQ(hitsWithAction(hits, "Close").size(), static_cast<size_t>(Threads));
}

TEST_F(Reporter, StopAtExitSendsWhatIsQueuedThenFreesTheClient)
{
    auto reporter = makeReporter();
    // A bound of Patience lets destruction wait for the sender to work through the whole queue.
    CEventReporterTestAccess::setShutdownBound(*reporter, wltest::Patience);
    constexpr int Queued = 10;
    for (int n = 0; n < Queued; ++n) reporter->sendEvent("Exit", std::to_string(n).c_str(), "", false);
    const std::weak_ptr<void> lifetime = CEventReporterTestAccess::lifetime(*reporter);
    reporter.reset();

    // Checked without polling: the reset itself must have joined the sender and released the
    // shared state.
    EXPECT_TRUE(lifetime.expired()) << "the sender was joined and the client freed";
    std::vector<int> sent;
    for (const auto& h : collected()) {
        if (h.field("ec") == "Exit") sent.push_back(std::stoi(h.field("ea")));
    }
    ASSERT_EQ(sent.size(), static_cast<size_t>(Queued));
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
}

TEST_F(Reporter, StopAtExitWithASlowEndpointReturnsAndTheSenderFreesEverythingAfterItsHit)
{
    RouteScenario slow;
    // Each collect hit takes 2 s while the stop waits only 200 ms, so the stop returns with hits
    // still queued.
    slow.delayMs = 2000;
    sim_->setRoute("collect", slow);
    auto reporter = makeReporter();
    CEventReporterTestAccess::setShutdownBound(*reporter, std::chrono::milliseconds(200));
    constexpr int Queued = 10;
    for (int n = 0; n < Queued; ++n) reporter->sendEvent("Exit", std::to_string(n).c_str(), "", false);
    // Waiting for the first arrival makes sure one hit is in flight when the reporter is
    // destroyed.
    ASSERT_TRUE(sim_->waitForRecords("collect", 1, wltest::Patience));
    const std::weak_ptr<void> lifetime = CEventReporterTestAccess::lifetime(*reporter);
    reporter.reset();

    const auto deadline = std::chrono::steady_clock::now() + wltest::Patience;
    while (!lifetime.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(lifetime.expired()) << "the sender ended after its hit in flight";
    // All ten queued events plus the launch event would make 11 collect records, so fewer than 11
    // means at least one was dropped.
    EXPECT_LT(collected().size(), static_cast<size_t>(Queued + 1)) << "the rest of the queue was dropped";
}

// A host that answers every hit but those whose action is `action`, which it holds open.
RouteScenario Holding(const std::string& action)
{
    RouteScenario scenario;
    // Requests whose ea field equals the value are held open; all others are answered.
    scenario.hasHold = true;
    scenario.holdField = "ea";
    scenario.holdValue = action;
    return scenario;
}

// A held hit counts as arrived, since the tests wait for hits the host never answers.
bool Arrived(wltest::TlsSimulator& sim, const std::string& action, size_t count)
{
    return sim->waitUntil([&](const Records& records) { return hitsWithAction(records, action).size() >= count; },
                          wltest::Patience);
}

TEST_F(Reporter, AnImmediateHitDoesNotWaitBehindAQueuedHitTheHostHolds)
{
    // Well under the service client's own 20 s limit, which a queued hit would hold it for.
    constexpr std::chrono::seconds Bound{10};
    sim_->setRoute("collect", Holding("Held"));
    auto reporter = makeReporter();
    CEventReporterTestAccess::setShutdownBound(*reporter, std::chrono::milliseconds(200));
    // The held queued hit keeps the sender busy, so the immediate send below must go out past it.
    reporter->sendEvent("Queued", "Held", "", false);
    ASSERT_TRUE(Arrived(sim_, "Held", 1));

    std::promise<int> result;
    std::future<int> sent = result.get_future();
    // Sent on its own thread so the test can time it with wait_for instead of blocking.
    std::thread immediate([&] { result.set_value(reporter->sendEvent("CrashRate", "Close", "", true)); });
    const bool inTime = sent.wait_for(Bound) == std::future_status::ready;
    // Must come before join: an immediate send that still waited would otherwise block join
    // forever.
    sim_->stop();  // ends the held hit, and the immediate one if it still waits
    immediate.join();
    EXPECT_TRUE(inTime);
    EXPECT_EQ(sent.get(), 0);
    EXPECT_EQ(hitsWithAction(collected(), "Close").size(), 1u);
}

TEST_F(Reporter, StopAtExitKeepsTheDeadlineOfTheCloseAndWaitsForNoHeldRequest)
{
    constexpr std::chrono::seconds Bound{10};
    // Every Close is held, the queued one and the immediate one alike.
    sim_->setRoute("collect", Holding("Close"));
    auto reporter = makeReporter();
    // Only the close's deadline can make the stop return before the test gives up.
    CEventReporterTestAccess::setShutdownBound(*reporter, wltest::Patience);
    reporter->sendEvent("Queued", "Close", "", false);
    ASSERT_TRUE(Arrived(sim_, "Close", 1));
    int closingResult = 1;
    std::thread closing([&] { closingResult = reporter->sendEvent("CrashRate", "Close", "", true); });
    // Two arrivals mean both the queued Close and the immediate Close now sit open at the host.
    ASSERT_TRUE(Arrived(sim_, "Close", 2));

    // Only this 200 ms deadline, not the shutdown bound, can end the stop within Bound.
    reporter->setStopDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    const auto stopped = std::chrono::steady_clock::now();
    CEventReporterTestAccess::stop(*reporter);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, Bound);

    sim_->stop();
    closing.join();
    // Once the simulator stops, the held immediate send reports -1.
    EXPECT_EQ(closingResult, -1);
    // Freed only after the closing thread has left the reporter; stop alone does not free it.
    reporter.reset();
}

TEST(SiteTables, ChannelAndSiteNameFollowTheSiteIdAndTheDownloadUrl)
{
    const struct {
        int site;
        const char* url;
        const char *channel, *name;
    } cases[] = {
        {0, "", "SEO", "0"},
        {999, "", "SEO", "999"},
        {101, "", "SEO", "VK"},
        {102, "", "SEO", "Mirelda"},
        {106, "https://dl.example.test/Korvane_Google_setup.exe", "PPC", "VK-Google"},
        {106, "https://dl.example.test/KORVANE_GOOGLE.EXE", "PPC", "VK-Google"},
        {106, "https://dl.example.test/korvane_bing.exe", "PPC", "VK-Bing"},
        {106, "https://dl.example.test/korvane_googlebing.exe", "PPC", "VK-Net"},
        {106, "https://dl.example.test/korvane.exe", "PPC", "VK-Net"},
        {114, "", "SEO", "OV"},
        {116, "", "PPC", "OV-Net"},
        {118, "", "SEO", "VKCN"},
        {123, "https://dl.example.test/t_Online_setup.exe", "SEO", "Tamberlyn Online"},
        {123, "https://dl.example.test/t_setup.exe", "SEO", "Tamberlyn"},
        {125, "", "PPC", "Tamberlyn-Net"},
        {126, "https://dl.example.test/x_QuillaraGoogle.exe", "PPC", "Quillara-Net-Google"},
        {126, "https://dl.example.test/x_quillara_google.exe", "PPC", "Quillara-Net"},
        {127, "", "SEO", "ZD"},
    };
    for (const auto& k : cases) {
        // Unknown sites such as 0 and 999 give SEO and their number as the name; for 106 the URL
        // match ignores case, and a name with both google and bing gives VK-Net.
        EXPECT_EQ(FuntionImpl::GetChannelType(k.site), k.channel) << k.site;
        EXPECT_EQ(FuntionImpl::GetSiteName(k.site, k.url), k.name) << k.site << " " << k.url;
    }
}

TEST(ProcessWideReporter, FailedProductStartArrivesAsAnEvent)
{
    // Installs the fixed system facts before the process-wide reporter is first created.
    facts();
    // Stopped by an exit handler registered before the reporter's, so it runs after the reporter
    // has sent what was queued.
    static wltest::TlsSimulator* const sim = new wltest::TlsSimulator();
    // The lambda captures nothing; sim is a static, so it is reachable at exit.
    std::atexit([] { (*sim)->stop(); });
    ASSERT_TRUE(sim->started());
    {
        // The override covers only the first getInstance call, which creates the reporter.
        simulator::ScopedServiceEndpoints use(sim->endpoints());
        ASSERT_NE(CEventReporter::getInstance(), nullptr);
    }
    EXPECT_EQ(CEventReporter::getInstance(), CEventReporter::getInstance());

    // The product path does not exist, so the start fails with -1 and the reporter queues an
    // Other/StartWindowError event with label 2.
    EXPECT_EQ(FuntionImpl::StartTargetMainExe(L"\"C:\\windows\\system32\\missing-product.exe\""), -1);
    ASSERT_TRUE((*sim)->waitUntil(
        [](const Records& records) { return !hitsWithAction(records, "StartWindowError").empty(); }, wltest::Patience));
    // at(0) cannot throw here, since waitUntil already saw at least one such hit.
    const SimulatorRecord hit = hitsWithAction((*sim)->records(), "StartWindowError").at(0);
    EXPECT_EQ(hit.field("ec"), "Other");
    EXPECT_EQ(hit.field("el"), "2");
}

}  // namespace
