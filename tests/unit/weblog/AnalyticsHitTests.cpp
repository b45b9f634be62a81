// The analytics hit: its exact body, its client id, how the answer decides the result, and the
// failure log beside the executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>

#include "weblog/MachineFingerprint.h"
#include "weblog/WebLog.h"
#include "WebLogTestWorld.h"
#include "weblog/WriteLogLine.h"
#include "platform/service.h"

namespace {

using simulator::RouteScenario;

// Appended to the body exactly as given, after the event fields and without further encoding.
const char* const Dimensions = "&cd1=2.7.2.0&cd2=SEO&cd3=0&cd4=&cd5=United+States&cd6=English&cd7=Windows+10+64bit";

class AnalyticsHit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.started()) << sim_->lastError(); }

    // Sends one event with a fixed tracking id, application name and version, plus the given
    // category, action and label; the tests compare the int result.
    int send(WebLog& c, const char* category = "DownloaderInfo00", const char* action = "launchDownloader001",
             const char* label = "")
    {
        return c.SendAnalyticsEvent("UA-582039465-3", "Downloader", "2.7.2.0", category, action, label, Dimensions);
    }

    // The fake facts and network are declared before the ScopedService members that install them,
    // since members are built in declaration order.
    wltest::FixedSystemInfo facts_;
    wltest::FixedMacNetwork network_;
    platform::ScopedService<platform::SystemInfo> useFacts_{facts_};
    platform::ScopedService<platform::Network> useNetwork_{network_};
    wltest::TlsSimulator sim_;
};

TEST_F(AnalyticsHit, BodyIsTheEventWithEveryValueEncodedThenTheDimensions)
{
    WebLog c(sim_.endpoints());
    // Category, action and label are form-encoded: spaces become '+', '&' becomes %26 and '='
    // becomes %3D, while Dimensions is appended untouched.
    ASSERT_EQ(send(c, "Click Install", "a&b=c", "label one"), 0);
    const auto hits = sim_->recordsFor("collect");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_TRUE(hits[0].tls);
    EXPECT_EQ(hits[0].body, "v=1&tid=UA-582039465-3&cid=" + wltest::fixedClientId() +
                                "&t=event&ec=Click+Install&ea=a%26b%3Dc&el=label+one&an=Downloader&av=2.7.2.0" +
                                Dimensions);
    // field decodes the value again, so the encoded action reads back as it was given.
    EXPECT_EQ(hits[0].field("ea"), "a&b=c");
}

TEST_F(AnalyticsHit, ClientIdLosesTheVolumeSerialOrTheAddressWhenTheMachineHasNone)
{
    // With both pieces missing, the client id shrinks to the part that remains, which is the same
    // string MachineFingerprint fills in while it returns false.
    facts_.hasVolumeSerial = false;
    network_.hasMac = false;
    WebLog c(sim_.endpoints());
    ASSERT_EQ(send(c), 0);
    EXPECT_EQ(sim_->recordsFor("collect").at(0).field("cid"), "BFEBFBFF000906EA");

    std::string fingerprint;
    EXPECT_FALSE(MachineFingerprint(fingerprint));
    EXPECT_EQ(fingerprint, "BFEBFBFF000906EA");
}

TEST_F(AnalyticsHit, ResultFollowsTheAnswer)
{
    // A default scenario answers with the image, and only that answer counts as success.
    RouteScenario gif;
    RouteScenario page;
    page.hasBody = true;
    page.body = "<html>hello</html>";
    RouteScenario empty;
    empty.hasBody = true;
    RouteScenario noContent;
    noContent.status = 204;
    noContent.hasBody = true;
    RouteScenario serverError;
    serverError.status = 500;  // with the image as body: the status alone decides

    const struct {
        const char* what;
        RouteScenario scenario;
        int result;
    } cases[] = {
        {"image", gif, 0},      {"page", page, -3},       {"empty 200", empty, -1},
        {"204", noContent, -1}, {"500", serverError, -1},
    };
    // One client serves every case, and the route changes before each send.
    WebLog c(sim_.endpoints());
    for (const auto& k : cases) {
        sim_->setRoute("collect", k.scenario);
        EXPECT_EQ(send(c), k.result) << k.what;
    }
    EXPECT_EQ(sim_->recordsFor("collect").size(), 5u) << "one post per hit, no retry";

    ServiceEndpoints nowhere = sim_.endpoints();
    // A closed port fails the connection, which also gives -1.
    nowhere.analyticsUrl = wltest::closedPortUrl("/collect");
    WebLog unreachable(nowhere);
    EXPECT_EQ(send(unreachable), -1) << "transport failure";
}

TEST_F(AnalyticsHit, EmptyArgumentsAreRefusedBeforeAnythingIsSent)
{
    WebLog c(sim_.endpoints());
    const char* const full[7] = {"UA-582039465-3", "Downloader", "2.7.2.0", "Category", "Action", "Label", Dimensions};
    // Blanks each of the seven arguments in turn, first as an empty string and then as null, for
    // 14 calls. Only index 5, the label, still sends, so exactly two hits arrive.
    for (int empty = 0; empty < 7; ++empty) {
        for (const char* blank : {"", static_cast<const char*>(nullptr)}) {
            const char* a[7];
            for (int i = 0; i < 7; ++i) a[i] = i == empty ? blank : full[i];
            const int expected = empty == 5 ? 0 : -2;  // only the label may be empty
            EXPECT_EQ(c.SendAnalyticsEvent(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), expected) << empty;
        }
    }
    const auto hits = sim_->recordsFor("collect");
    ASSERT_EQ(hits.size(), 2u);
    // A blank label is still sent, as an empty el field.
    EXPECT_NE(hits[0].body.find("&el=&an="), std::string::npos);
}

TEST_F(AnalyticsHit, FailuresAreLoggedInLogsBesideTheExecutableWhenThatFolderExists)
{
    const std::filesystem::path logs = wltest::hostPath(ModuleDirectory() + L"\\Logs");
    std::error_code ignored;
    // The Logs folder beside the executable may already exist, and that also passes.
    ASSERT_TRUE(std::filesystem::create_directory(logs, ignored) || std::filesystem::is_directory(logs));
    // Removes the folder on every exit from the test, including after a failed check.
    struct RemoveLogs {
        std::filesystem::path folder;
        ~RemoveLogs()
        {
            std::error_code e;
            std::filesystem::remove_all(folder, e);
        }
    } removeLogs{logs};

    ServiceEndpoints nowhere = sim_.endpoints();
    nowhere.analyticsUrl = wltest::closedPortUrl("/collect");
    WebLog unreachable(nowhere);
    EXPECT_EQ(send(unreachable), -1);

    std::ifstream in(logs / "weblog.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The pattern wants a bracketed year/month/day-hour:minute:second timestamp followed by the
    // failure line with its code in brackets.
    EXPECT_TRUE(std::regex_search(text.str(), std::regex(R"(\[\d{4}/\d{1,2}/\d{1,2}-\d{1,2}:\d{1,2}:\d{1,2}\] )"
                                                         R"(Failed to perform request \[7\]\n)")))
        << text.str();
}

}  // namespace
