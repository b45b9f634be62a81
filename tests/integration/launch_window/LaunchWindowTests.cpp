// The launch window on the headless host with the skin archive and a real product program: the
// card's frames follow its 50 ms timer, a product that starts is followed by the wait, the closing
// event and the end of the process; one that does not start by the hint box in the user's language
// first. The version shown on the card; and the real end of the process, seen from a child.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "PrivateRoot.h"
#include "SimulatorEndpoints.h"
#include "UniqueTag.h"
#include "WebLogTestWorld.h"
#include "app/CAlientWnd.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/service.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Control.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/Host.h"
#include "uikit/MessageQueue.h"

// A child that ends through the window may leave the reporter's threads inside a request; what they
// hold then is no leak of the window. The leak checker asks this before its check at exit.
namespace {
volatile int childIsEnding = 0;
}  // namespace
extern "C" int __lsan_is_turned_off()
{
    return childIsEnding;
}

namespace {

constexpr int English = 0;
constexpr int Japanese = 1;
constexpr int Arabic = 8;
constexpr std::int64_t FramePeriodMs = 50;
constexpr int FrameCount = 21;

testsupport::PrivateRoot privateRoot{"korvane-launch-"};

// The reporter's world for the whole process: its sender may outlive any one test.
struct ReporterWorld {
    wltest::FixedSystemInfo system;
    wltest::FixedMacNetwork network;
    wltest::TlsSimulator sim;
    bool child = false;
};

ReporterWorld* worldInstance = nullptr;

void AtExit()
{
    ReporterWorld& w = *worldInstance;
    if (w.child) {
        for (const auto& hit : w.sim->recordsFor("collect"))
            std::fprintf(stderr, "hit %s/%s\n", hit.field("ec").c_str(), hit.field("ea").c_str());
        std::fprintf(stderr, "exit handlers ran\n");
    }
    w.sim->stop();
}

// Registered before the reporter is made, so its handler runs after the reporter's stop.
ReporterWorld& World(bool child = false)
{
    if (worldInstance) return *worldInstance;
    worldInstance = new ReporterWorld();
    worldInstance->child = child;
    platform::Service<platform::SystemInfo>::replace(&worldInstance->system);
    platform::Service<platform::Network>::replace(&worldInstance->network);
    std::atexit(AtExit);
    simulator::ScopedServiceEndpoints use(worldInstance->sim.endpoints());
    CEventReporter::getInstance();
    return *worldInstance;
}

std::size_t CloseHits()
{
    std::size_t n = 0;
    for (const auto& hit : World().sim->recordsFor("collect"))
        n += hit.field("ec") == "CrashRate" && hit.field("ea") == "Close" ? 1 : 0;
    return n;
}

// Stands in for the real end: records the call, how many closing events had arrived by then and
// whether the card was still on screen.
class RecordingExit : public platform::ProcessExit {
public:
    std::atomic<int> calls{0};
    int code = -1;
    std::size_t closeHitsAtExit = 0;
    bool cardShownAtExit = false;
    void exit(int exitCode) override;
};

// The worker's wait follows the host's virtual clock, which the test moves: the card's ticks and
// the wait are then counted on one clock.
class VirtualSleep : public platform::Clock {
public:
    explicit VirtualSleep(uikit::HeadlessHost& host) : host_(host) {}
    std::atomic<bool> sleeping{false};
    std::atomic<long> askedMs{-1};

    std::uint64_t tickCount() override { return platform::defaultService<platform::Clock>().tickCount(); }
    platform::LocalTime localTime() override { return platform::defaultService<platform::Clock>().localTime(); }
    void sleep(unsigned long ms) override
    {
        const std::int64_t due = host_.NowMs() + static_cast<std::int64_t>(ms);
        askedMs = static_cast<long>(ms);
        sleeping = true;
        const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
        while (host_.NowMs() < due && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sleeping = false;
    }

private:
    uikit::HeadlessHost& host_;
};

// The product, copied under a folder with a space, as installed products lie.
class InstalledProduct {
public:
    InstalledProduct()
        : root_(platform::knownFolders().temp() + L"launch-" + testsupport::uniqueTag() + L"-" +
                std::to_wstring(counter_++) + L"\\"),
          folder_(root_ + L"Veskarodin Korvane\\")
    {
        platform::fileSystem().createDirectoryTree(folder_);
        std::error_code error;
        std::filesystem::copy_file(LAUNCH_PRODUCT_PROBE, HostPath(L"Korvane.exe"), error);
        std::filesystem::permissions(HostPath(L"Korvane.exe"), std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add, error);
    }
    ~InstalledProduct()
    {
        std::error_code ignored;
        std::filesystem::remove_all(platform::fileSystem().hostPath(root_), ignored);
    }

    std::wstring Command() const { return L"\"" + folder_ + L"Korvane.exe\""; }
    std::wstring MissingCommand() const { return L"\"" + folder_ + L"Missing.exe\""; }

    // The folder the product recorded it was started in; empty when it did not start.
    std::string StartedIn() const
    {
        const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
        while (std::chrono::steady_clock::now() < giveUp) {
            std::ifstream in(HostPath(L"cwd.txt"), std::ios::binary);
            std::ostringstream text;
            if (in && (text << in.rdbuf()) && !text.str().empty()) return text.str();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }
    std::string HostPath(const std::wstring& name) const { return platform::fileSystem().hostPath(folder_ + name); }

private:
    static inline int counter_ = 0;
    std::wstring root_;
    std::wstring folder_;
};

CAlientWnd* OpenLaunchWindow(uikit::HeadlessHost& host)
{
    for (uikit::HeadlessWindow* w : host.Windows())
        if (w->ClassName() == L"CALIENTWND_UI_Frame" && !w->IsDestroyed()) return dynamic_cast<CAlientWnd*>(&w->Sink());
    return nullptr;
}

void RecordingExit::exit(int exitCode)
{
    code = exitCode;
    closeHitsAtExit = CloseHits();
    // The end comes on the UI thread, from the card's own message.
    if (auto* host = dynamic_cast<uikit::HeadlessHost*>(uikit::GetHost())) {
        for (uikit::HeadlessWindow* w : host->Windows())
            cardShownAtExit =
                cardShownAtExit || (w->ClassName() == L"CALIENTWND_UI_Frame" && !w->IsDestroyed() && w->IsVisible());
    }
    ++calls;
}

std::wstring ShownFrame(CAlientWnd& window)
{
    uikit::Control* image = window.GetPaintManager().FindControl(L"foreImage");
    return image != nullptr ? image->GetBkImage() : std::wstring();
}

std::wstring FrameName(int frame)
{
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"skin/gif/bg%.2d.png", frame % FrameCount);
    return name;
}

class LaunchWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(World().sim.started()) << World().sim->lastError(); }

    // Polls from the UI thread's idle time: `step` answers true when it is done. The window is then
    // closed, so that the modal loop returns.
    void PollUntil(const std::function<bool(CAlientWnd&)>& step)
    {
        const auto giveUp = std::chrono::steady_clock::now() + wltest::Patience;
        poll_ = [this, step, giveUp] {
            CAlientWnd* window = OpenLaunchWindow(host_);
            if (window == nullptr) return;
            if (step(*window)) {
                window->Close(0);
                return;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                ADD_FAILURE() << "the launch window did not finish";
                window->Close(0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            host_.WhenIdle(poll_);
        };
        host_.WhenIdle(poll_);
    }

    uikit::HeadlessHost host_;
    std::function<void()> poll_;
};

TEST_F(LaunchWindowTest, TheFramesCycleEvery50MsWhileTheStartedProductsWaitRunsThenTheClosingEventEndsTheProcess)
{
    constexpr int WaitSeconds = 3;
    constexpr int TicksOfTheWait = WaitSeconds * 1000 / FramePeriodMs;
    constexpr std::int64_t HalfPeriod = FramePeriodMs / 2;
    InstalledProduct product;
    RecordingExit exit;
    platform::ScopedService<platform::ProcessExit> useExit(exit);
    VirtualSleep clock(host_);
    platform::ScopedService<platform::Clock> useClock(clock);
    const std::size_t closeHitsBefore = CloseHits();

    std::vector<std::wstring> shownPerHalfPeriod;
    int halfPeriods = 0;
    // The clock moves only while the worker waits, by half a period at a time, so each frame is
    // seen on the step it appears and on the one after.
    PollUntil([&](CAlientWnd& window) {
        if (exit.calls > 0) return true;
        if (clock.sleeping && halfPeriods < 2 * TicksOfTheWait) {
            host_.AdvanceClock(HalfPeriod);
            ++halfPeriods;
            shownPerHalfPeriod.push_back(ShownFrame(window));
        }
        return false;
    });
    (new CAlientWnd(product.Command(), L"2.5.0.17", L"Veskarodin Korvane", WaitSeconds, English))
        ->ShowModalWnd(uikit::NoWindow);

    const std::string startedIn = product.StartedIn();
    ASSERT_FALSE(startedIn.empty()) << "the product did not start";
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(startedIn, product.HostPath(L""), error)) << startedIn;
    EXPECT_EQ(clock.askedMs, WaitSeconds * 1000);
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(exit.closeHitsAtExit, closeHitsBefore + 1) << "the closing event went out first";
    EXPECT_FALSE(exit.cardShownAtExit) << "the card stayed on screen while the closing event went out";
    EXPECT_TRUE(host_.MessageBoxCalls().empty());
    // The first tick shows frame 00 and the 22nd shows it again; before the first tick the layout's
    // own frame 00 is up. No other test here lets the card tick, so the process-wide count is 0.
    ASSERT_EQ(shownPerHalfPeriod.size(), static_cast<std::size_t>(2 * TicksOfTheWait));
    for (int step = 0; step < 2 * TicksOfTheWait; ++step) {
        const int ticks = (step + 1) / 2;
        EXPECT_EQ(shownPerHalfPeriod[static_cast<std::size_t>(step)], FrameName(ticks > 0 ? ticks - 1 : 0))
            << "after " << (step + 1) * HalfPeriod << " ms";
    }
}

TEST_F(LaunchWindowTest, AProductThatDoesNotStartGetsTheHintInTheUsersLanguageThenTheClosingEventEndsTheProcess)
{
    InstalledProduct product;
    for (int language : {English, Japanese, Arabic}) {
        SCOPED_TRACE(language);
        RecordingExit exit;
        platform::ScopedService<platform::ProcessExit> useExit(exit);
        VirtualSleep clock(host_);
        platform::ScopedService<platform::Clock> useClock(clock);
        const std::size_t closeHitsBefore = CloseHits();
        const std::size_t boxesBefore = host_.MessageBoxCalls().size();
        PollUntil([&](CAlientWnd&) { return exit.calls > 0; });
        (new CAlientWnd(product.MissingCommand(), L"2.5.0.17", L"Veskarodin Korvane", 3, language))
            ->ShowModalWnd(uikit::NoWindow);

        std::wstring hint;
        FuntionImpl::GetLanguageText(hint, L"message_page", L"ClickShortcutToLaunchText", language);
        ASSERT_FALSE(hint.empty());
        const auto boxes = host_.MessageBoxCalls();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back().text, hint);
        EXPECT_EQ(boxes.back().caption, L"");
        EXPECT_EQ(boxes.back().type, uikit::mb::Ok);
        EXPECT_FALSE(boxes.back().onUiThread) << "the card must keep animating behind the box";
        EXPECT_EQ(clock.askedMs, -1) << "no wait after a failed start";
        EXPECT_EQ(exit.calls, 1);
        EXPECT_EQ(exit.code, 0);
        EXPECT_EQ(exit.closeHitsAtExit, closeHitsBefore + 1) << "the closing event went out first";
    }
}

// Shows the card without its worker, to look at it.
class StillLaunchWnd : public CAlientWnd {
public:
    explicit StillLaunchWnd(const wchar_t* version) : CAlientWnd(L"", version, L"Veskarodin Korvane", 0, English) {}

protected:
    void StartLaunchThread() override {}
};

TEST_F(LaunchWindowTest, TheCardShowsTheVersionCutToItsFirstThreeParts)
{
    const struct {
        const wchar_t* version;
        const wchar_t* shown;
    } cases[] = {
        {L"2.5.0.17", L"Veskarodin Korvane 2.5.0"},
        {L"2.5.0", L"Veskarodin Korvane 2.5.0"},
        {L"2.5", L"Veskarodin Korvane 2.5"},
        {L"1.2.3.4.5", L"Veskarodin Korvane 1.2.3"},
        {L"", L"Veskarodin Korvane"},
    };
    for (const auto& c : cases) {
        auto* window = new StillLaunchWnd(c.version);
        ASSERT_NE(window->Create(uikit::NoWindow, L"launch", 0x96C80000u, 0, 0, 0, 600, 400), uikit::NoWindow);
        EXPECT_EQ(window->GetPaintManager().FindControl(L"version")->GetText(), c.shown) << c.version;
        delete window;
        host_.RunUntilIdle();
    }
}

// In a child process: a launch window whose product does not start; the real end follows the box.
void LaunchWithoutAProductInAChild()
{
    childIsEnding = 1;
    ReporterWorld& world = World(true);
    // The reporter's own first hit is out before the window, so the closing event does not queue
    // behind it.
    world.sim->waitForRecords("collect", 1, wltest::Patience);
    static uikit::HeadlessHost* const host = new uikit::HeadlessHost();
    (void)host;
    (new CAlientWnd(L"\"C:\\Missing\\Korvane.exe\"", L"2.5.0.17", L"Veskarodin Korvane", 3, English))
        ->ShowModalWnd(uikit::NoWindow);
    std::fprintf(stderr, "the window returned\n");
    std::_Exit(3);
}

TEST(LaunchWindowProcessEnd, TheProcessEndsWithCodeZeroAfterTheClosingEvent)
{
#ifdef GTEST_FLAG_SET
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
#endif
    EXPECT_EXIT(LaunchWithoutAProductInAChild(), ::testing::ExitedWithCode(0),
                "hit CrashRate/Close\n(.|\n)*exit handlers ran");
}

}  // namespace
