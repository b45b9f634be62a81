// The speed test of the URL choice on the headless host's main window: real downloads from loopback
// servers throttled to different rates, the install page's bar moved on the UI thread while the
// install thread measures, the "UrlUsed" event, CDN candidates left out once the request counter
// says so, and the test download's files gone whatever happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RunLogCapture.h"
#include "SetupWorld.h"
#include "TestHttpServer.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "uikit/Label.h"
#include "uikit/Progress.h"

namespace {

using setuptest::MainWindow;
using setuptest::SetupWorld;

constexpr int SpeedTestMode = 3;
// Larger than the fast server delivers in the test's four seconds.
constexpr std::uint64_t InstallerSize = 256ull << 20;
constexpr std::uint64_t SlowBytesPerSecond = 32 << 10;
constexpr std::uint64_t FastBytesPerSecond = 1 << 20;

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A loopback server with one installer at `path`, each connection held to `rate` bytes a second.
class ThrottledServer {
public:
    ThrottledServer(const std::string& path, std::uint64_t rate) : path_(path)
    {
        server_.addGenerated(path, InstallerSize, 11);
        testsupport::HttpFault throttle;
        throttle.throttleBytesPerSecond = rate;
        server_.setFault(path, throttle);
        started_ = server_.start();
    }
    bool started() const { return started_; }
    std::wstring url() const { return Wide(server_.url(path_)); }
    size_t requests() const { return server_.requestsFor(path_).size(); }

private:
    testsupport::TestHttpServer server_;
    std::string path_;
    bool started_ = false;
};

struct SpeedRun {
    std::wstring chosen;
    std::vector<int> bar;  // the bar's values as the UI thread saw them, in order, without repeats
};

// Runs the URL choice on a thread of its own, as the install thread does, while this (the UI)
// thread handles what it posts.
SpeedRun RunSpeedTest(MainWindow& window, const std::vector<std::wstring>& candidates)
{
    SpeedRun run;
    std::atomic<bool> done{false};
    std::thread install([&] {
        run.chosen = window->checkRemotePath(candidates, SpeedTestMode);
        done = true;
    });
    auto look = [&] {
        window.host().RunUntilIdle();
        const int value = window->install_progress->GetValue();
        if (run.bar.empty() || run.bar.back() != value) run.bar.push_back(value);
    };
    while (!done) {
        look();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    install.join();
    look();
    return run;
}

bool Rising(const std::vector<int>& values)
{
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1]) return false;
    return true;
}

class SpeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window_.created());
        ASSERT_NE(window_->install_progress, nullptr);
        ASSERT_NE(window_->install_label, nullptr);
        ASSERT_TRUE(window_->GetDownloadDir(folder_));
    }
    bool TestFilesGone()
    {
        return !platform::fileSystem().exists(folder_ + L"temp") &&
               !platform::fileSystem().exists(folder_ + L"temp.xml");
    }

    MainWindow window_;
    std::wstring folder_;
};

TEST_F(SpeedTest, FasterOfTwoServersWinsAndTheBarEndsAtTen)
{
    ThrottledServer slow("/setup.exe", SlowBytesPerSecond);
    ThrottledServer fast("/setup.exe", FastBytesPerSecond);
    ASSERT_TRUE(slow.started() && fast.started());
    ASSERT_TRUE(window_->WriteUninstallValue(L"RequestTooMuchTimes", L"0"));

    testsupport::RunLogCapture log(
        platform::fileSystem().hostPath(platform::knownFolders().temp() + L"speed-test.log"));
    const SpeedRun run = RunSpeedTest(window_, {slow.url(), fast.url()});
    EXPECT_EQ(run.chosen, fast.url());
    EXPECT_GT(slow.requests(), 0u);
    EXPECT_GT(fast.requests(), 0u);
    ASSERT_TRUE(SetupWorld::get().waitForHit("DownloaderInfo", "UrlUsed"));
    const std::vector<setuptest::Hit> hits = SetupWorld::get().hits();
    EXPECT_EQ(std::count(hits.begin(), hits.end(), setuptest::Hit{"DownloaderInfo", "UrlUsed", "2"}), 1);

    EXPECT_TRUE(Rising(run.bar)) << ::testing::PrintToString(run.bar);
    EXPECT_EQ(run.bar.back(), 10);
    EXPECT_NE(window_->install_label->GetText().find(L"10%"), std::wstring::npos);
    EXPECT_TRUE(TestFilesGone());
    EXPECT_TRUE(log.contains(" isForbidCDN: 0\n"));
    EXPECT_TRUE(log.contains(" UrlDownloaded 0 ")) << log.text();
    EXPECT_TRUE(log.contains(" UrlDownloaded 1 ")) << log.text();
    EXPECT_TRUE(log.contains(" UrlUsed: " + std::string(run.chosen.begin(), run.chosen.end()) + "\n"));
}

TEST_F(SpeedTest, CdnCandidatesAreLeftOutOnceTheCounterReachesFour)
{
    ThrottledServer cdn("/cdn.setup.exe", FastBytesPerSecond);
    ThrottledServer server("/setup.exe", SlowBytesPerSecond);
    ASSERT_TRUE(cdn.started() && server.started());
    ASSERT_TRUE(window_->WriteUninstallValue(L"RequestTooMuchTimes", L"4"));

    const SpeedRun run = RunSpeedTest(window_, {cdn.url(), server.url()});
    EXPECT_EQ(run.chosen, server.url());
    EXPECT_EQ(cdn.requests(), 0u);
    ASSERT_TRUE(SetupWorld::get().waitForHit("DownloaderInfo", "UrlUsed"));
    const std::vector<setuptest::Hit> hits = SetupWorld::get().hits();
    EXPECT_EQ(std::count(hits.begin(), hits.end(), setuptest::Hit{"DownloaderInfo", "UrlUsed", "2"}), 1);
    // The skipped candidate moves nothing: the bar starts at the second candidate's share.
    ASSERT_GE(run.bar.size(), 2u);
    EXPECT_EQ(run.bar.front(), 0);
    EXPECT_GE(run.bar[1], 6) << ::testing::PrintToString(run.bar);
    EXPECT_TRUE(Rising(run.bar)) << ::testing::PrintToString(run.bar);
    EXPECT_EQ(run.bar.back(), 10);
    EXPECT_TRUE(TestFilesGone());
}

TEST_F(SpeedTest, CandidatesThatCannotStartGiveNoUrlAndLeaveNoFiles)
{
    // Left from an earlier run: it must not pass for this test's download.
    {
        platform::UniqueFile stale(platform::fileSystem().openFile(folder_ + L"temp.xml", "wb"));
        ASSERT_TRUE(stale);
        std::fputs("stale", stale.get());
    }
    testsupport::TestHttpServer gone;
    ASSERT_TRUE(gone.start());
    const std::wstring refused = Wide(gone.url("/setup.exe"));
    gone.stop();
    testsupport::TestHttpServer missing;
    ASSERT_TRUE(missing.start());
    ASSERT_TRUE(window_->WriteUninstallValue(L"RequestTooMuchTimes", L"0"));

    testsupport::RunLogCapture log(
        platform::fileSystem().hostPath(platform::knownFolders().temp() + L"speed-test.log"));
    const SpeedRun run = RunSpeedTest(window_, {refused, Wide(missing.url("/no-such-file.exe"))});
    EXPECT_EQ(run.chosen, L"");
    EXPECT_TRUE(log.contains(" checkRemotePath fail: -1\n")) << log.text();
    EXPECT_EQ(run.bar, std::vector<int>{0}) << "nothing is shown for a test that did not start";
    EXPECT_TRUE(TestFilesGone());
}

}  // namespace
