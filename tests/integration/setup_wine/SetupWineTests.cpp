// The Windows setup executable under Wine, against the simulator: it starts and shows its window
// (kept as a picture), a second setup of the same id runs its set-up and exits unseen, the system
// close ends it after the immediate closing event, and its trace file and run log are where the
// setup puts them in the Wine prefix; each close against an analytics host that holds its hits ends
// within one bound; a click-through of the settings panel and the licence.
#include <gtest/gtest.h>

#include <windows.h>

#include "WineSetupWorld.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MakerSimulator.h"

namespace {

using namespace winetest;

TEST(SetupUnderWine, ShowsItsWindowAnswersASecondSetupAndWritesItsLogsIntoThePrefix)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    simulator::RouteScenario reply;
    reply.hasBody = true;
    reply.body =
        "<Downloader><Downloader_id>141</Downloader_id><Software_id>6</Software_id><Site_id>101</Site_id>"
        "<Software_name>Veskarodin Korvane</Software_name><Software_version>1.0.0.0</Software_version>"
        "<Download_url>http://127.0.0.1:9/downloads/korvane_setup.exe</Download_url>"
        "<Extra_download_url>http://127.0.0.1:9/downloads/extra/korvane_setup.exe</Extra_download_url></Downloader>";
    services.setRoute("QueryDownloader", reply);
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    const std::wstring trace = TempFolder() + L"VK_GetDownloaderInfo.log";
    const std::wstring runLog = TempFolder() + L"korvane_setup\\korvane_setup1.0.0.0.exe.log";
    DeleteFileW(trace.c_str());
    DeleteFileW(runLog.c_str());

    Process first(SETUP_PROBE);
    ASSERT_TRUE(first.started());
    HWND window = WaitForVisibleWindow(first.id());
    ASSERT_NE(window, nullptr) << "no visible main window";
    // The set-up's last event: the start-up language.
    ASSERT_TRUE(services.waitUntil(
        [](const std::vector<simulator::SimulatorRecord>& records) {
            for (const auto& r : records)
                if (r.route == "collect" && r.field("ea") == "LanguageSetting") return true;
            return false;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(SaveWindowPicture(window, ScreenshotPath("setup-wine.png")));

    Process second(SETUP_PROBE);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitExit(PatienceMs), 0u);
    EXPECT_EQ(first.waitExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(services.recordsFor("QueryDownloader").size(), 2u) << "the second ran its set-up";

    services.clearRecords();
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(first.waitExit(PatienceMs), 0u);
    bool closeSent = false;
    for (const auto& r : services.recordsFor("collect"))
        closeSent = closeSent || (r.field("ec") == "CrashRate" && r.field("ea") == "Close");
    EXPECT_TRUE(closeSent);

    const std::string traceText = ReadFile(trace);
    EXPECT_NE(traceText.find("GetDownloaderInfo"), std::string::npos) << traceText;
    const std::string log = ReadFile(runLog);
    for (const char* line :
         {" Downloader version: 1.0.0.0", " Configure Load From XML! ", " Already exist instance, id is: 141"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Two runs write the same picture, each into its own folder: the second leaves the first's.
TEST(SetupUnderWine, EachRunKeepsItsPicturesInAFolderOfItsOwn)
{
    const std::string first = NewPictureFolder(SCREENSHOT_DIR);
    const std::string second = NewPictureFolder(SCREENSHOT_DIR);
    ASSERT_NE(first, second);
    EXPECT_TRUE(WritePng(Picture{1, 1, std::string("\x10\x20\x30", 3)}, first + "/same.png"));
    EXPECT_TRUE(WritePng(Picture{1, 1, std::string("\x40\x50\x60", 3)}, second + "/same.png"));
    const std::string kept = ReadFile(WinePath(first + "/same.png"));
    EXPECT_FALSE(kept.empty());
    EXPECT_NE(kept, ReadFile(WinePath(second + "/same.png")));
    std::error_code ignored;
    for (const std::string& folder : {first, second}) std::filesystem::remove_all(WinePath(folder), ignored);
}

// Pictures of the real window, settings open, in the languages whose scripts are hardest to draw.
TEST(SetupUnderWine, ShowsItsWindowInEachChosenLanguage)
{
    struct Case {
        const char* index;
        const char* label;
        const char* picture;
    };
    const Case cases[] = {
        {"4", "ChangeLanguageToGerman", "setup-wine-german.png"},
        {"8", "ChangeLanguageToArabic", "setup-wine-arabic.png"},
        {"11", "ChangeLanguageToKorean", "setup-wine-korean.png"},
        {"15", "ChangeLanguageToHindi", "setup-wine-hindi.png"},
    };
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        services.clearRecords();
        Process setup(SETUP_PROBE, L"", c.index);
        ASSERT_TRUE(setup.started());
        HWND window = WaitForVisibleWindow(setup.id());
        ASSERT_NE(window, nullptr);
        const std::string label = c.label;
        ASSERT_TRUE(services.waitUntil(
            [&](const std::vector<simulator::SimulatorRecord>& records) {
                for (const auto& r : records)
                    if (r.route == "collect" && r.field("el") == label) return true;
                return false;
            },
            std::chrono::seconds(60)));
        // The switch posts its message to the window; let it be handled and painted.
        Sleep(500);
        EXPECT_TRUE(SaveWindowPicture(window, ScreenshotPath(c.picture)));
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
    }
}

// The system close and the window manager's close end the process within one bound whatever the
// analytics host does, with the window gone from the screen meanwhile, and the closing hit reaches
// the host even while a queued hit is held.
struct WineClose {
    const char* name;
    UINT message;
    WPARAM wParam;
};

struct ClosedRun {
    ULONGLONG tookMs = 0;
    DWORD exitCode = STILL_ACTIVE;
    bool shownLate = false;  // still on screen late in the bound
    bool closeArrived = false;
};

// One setup, closed once the set-up's first hit has reached the host.
ClosedRun CloseAgainst(const char* scenarioText, const WineClose& close)
{
    ClosedRun run;
    simulator::MakerSimulator services;
    simulator::SimulatorScenario scenario;
    EXPECT_TRUE(scenario.parse(scenarioText, nullptr));
    services.setScenario(scenario);
    EXPECT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    Process setup(SETUP_PROBE);
    HWND window = setup.started() ? WaitForVisibleWindow(setup.id()) : nullptr;
    EXPECT_NE(window, nullptr);
    if (window == nullptr || !services.waitForRecords("collect", 1, std::chrono::seconds(60))) return run;

    // Wine without a window manager waits up to 2 s for a hidden window to leave the X screen.
    constexpr ULONGLONG HandledMs = 2500;
    const ULONGLONG closed = GetTickCount64();
    PostMessageW(window, close.message, close.wParam, 0);
    while (WaitForSingleObject(setup.handle(), 20) == WAIT_TIMEOUT && GetTickCount64() - closed < PatienceMs)
        run.shownLate = run.shownLate || (GetTickCount64() - closed > HandledMs && IsWindowVisible(window));
    run.tookMs = GetTickCount64() - closed;
    run.exitCode = setup.waitExit(0);
    for (const auto& r : services.recordsFor("collect"))
        run.closeArrived = run.closeArrived || (r.field("ec") == "CrashRate" && r.field("ea") == "Close");
    return run;
}

TEST(SetupUnderWine, EachCloseEndsWithinOneBoundWhenTheAnalyticsHostHoldsItsHits)
{
    // The bound is 3 s; the rest is the process's own end under Wine on a loaded machine.
    constexpr ULONGLONG ClosingBoundMs = 4500;
    const WineClose closes[] = {{"system close", WM_SYSCOMMAND, SC_CLOSE}, {"window manager's close", WM_CLOSE, 0}};
    const char* heldHosts[] = {"collect.delay_ms = 3600000\n", "collect.hold_if = ea=Close\n"};
    for (const WineClose& close : closes) {
        for (const char* host : heldHosts) {
            SCOPED_TRACE(std::string(close.name) + " with " + host);
            const ClosedRun held = CloseAgainst(host, close);
            EXPECT_EQ(held.exitCode, 0u);
            EXPECT_LE(held.tookMs, ClosingBoundMs) << "ms from the close to the process's end";
            EXPECT_FALSE(held.shownLate) << "the window stayed on screen while the closing event went out";
            EXPECT_TRUE(held.closeArrived);
        }
    }
}

}  // namespace

namespace {

// The settings panel and the licence, clicked as a user clicks them: the window unfolds, switches
// panel and folds again; pictures of each step are kept.
void ClickAt(HWND window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    // Handled and painted before the next look.
    Sleep(800);
}

int WindowHeight(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// The window's height once it is `height`, or as it is after a generous wait: a busy machine may
// take longer than a click's pause to fold or unfold it.
int WindowHeightOnceItIs(HWND window, int height)
{
    for (int waited = 0; WindowHeight(window) != height && waited < 20000; waited += 50) Sleep(50);
    return WindowHeight(window);
}

TEST(SetupUnderWine, SettingsPanelAndLicenceUnfoldSwitchAndFold)
{
    // Client points of the setting page: the Install Settings button and the licence link's text.
    constexpr POINT InstallSetting{534, 322};
    constexpr POINT LicenceLink{270, 320};
    struct Step {
        const char* name;
        POINT at;
        int height;
    };
    const Step steps[] = {
        {"settings-panel", InstallSetting, 560},
        {"license-panel", LicenceLink, 560},
        {"folded", LicenceLink, 360},
    };
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    Process setup(SETUP_PROBE);
    ASSERT_TRUE(setup.started());
    HWND window = WaitForVisibleWindow(setup.id());
    ASSERT_NE(window, nullptr);
    Sleep(500);
    EXPECT_EQ(WindowHeight(window), 360);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ClickAt(window, step.at.x, step.at.y);
        EXPECT_EQ(WindowHeightOnceItIs(window, step.height), step.height);
        EXPECT_TRUE(SaveWindowPicture(window, ScreenshotPath(std::string("setup-wine-") + step.name + ".png")));
    }
    EXPECT_TRUE(services.waitUntil(
        [](const std::vector<simulator::SimulatorRecord>& records) {
            for (const auto& r : records)
                if (r.route == "collect" && r.field("ea") == "DownloadSetting") return true;
            return false;
        },
        std::chrono::seconds(60)));
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
}

}  // namespace
