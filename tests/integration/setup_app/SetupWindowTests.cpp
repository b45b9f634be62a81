// The main window's set-up and dispatch on the headless host: the launch events in order on a
// machine's first and later runs, the keys that do nothing, the system close and the quit message
// with the window hidden and their immediate closing event, and the restore message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupWorld.h"
#include "app/InstallUIMainWnd.h"
#include "src/FuntionImpl.h"
#include "uikit/Edit.h"
#include "uikit/MessageQueue.h"

namespace {

using setuptest::Hit;
using setuptest::MainWindow;
using setuptest::SetupWorld;

// The machine key whose GA_PC value marks a machine that has already had a set-up;
// SetupWorld::forgetMachine deletes GA_PC under the same path.
const std::wstring MachineKey = L"SOFTWARE\\Veskarodin\\Downloader2.5.0";

// Category and action only where the label is the machine's own (OS name, locale).
std::vector<Hit> SetUpHits(const std::vector<Hit>& hits)
{
    // The hit is taken by value, so replacing its label leaves the caller's list as it was.
    std::vector<Hit> out;
    for (Hit hit : hits) {
        // A PC hit other than the screen resolution gets the label "*", so the OS and language
        // labels compare equal to the table's "*" whatever the machine reports, while the
        // resolution is still checked as "1920*1080".
        if (hit.category == "PC" && hit.action != "SysScreenResolution") hit.label = "*";
        out.push_back(hit);
    }
    return out;
}

TEST(MainWindowSetUp, SendsTheLaunchEventsInOrderWithThePcEventsOnlyOnTheMachinesFirstRun)
{
    struct Case {
        const char* name;
        bool firstRun;
        std::vector<Hit> expected;
    };
    const Hit start{"CrashRate", "Start", ""};
    const Hit launch{"Download", "1.Launch", ""};
    const Hit country{"DownloaderInfo00", "Country", "America"};
    const Hit language{"DownloaderInfo00", "LanguageSetting", "ChangeLanguageToEnglish"};
    const std::vector<Case> cases = {
        {"first run",
         true,
         {start,
          {"PC", "SysOS", "*"},
          {"PC", "SysLanguage", "*"},
          {"PC", "SysScreenResolution", "1920*1080"},
          launch,
          country,
          language}},
        {"later run", false, {start, launch, country, language}},
    };
    // One world serves the whole process, so the UI language is set once and both cases see it.
    SetupWorld& world = SetupWorld::get();
    world.system().uiLanguage = 0x0409;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The later run writes GA_PC itself rather than relying on the first case having left it,
        // so each case stands on its own.
        if (c.firstRun)
            world.forgetMachine();
        else
            FuntionImpl::WriteRegString(platform::RegRoot::LocalMachine, MachineKey, L"GA_PC", L"1");
        // Cleared before the window is made, so hits() holds only this window's launch events.
        world.services().clearRecords();
        MainWindow window;
        ASSERT_TRUE(window.created());
        // Hits come from the reporter's sender thread; waiting for the last expected hit keeps the
        // comparison from seeing a partial list.
        ASSERT_TRUE(world.waitForHit("DownloaderInfo00", "LanguageSetting"));
        EXPECT_EQ(SetUpHits(world.hits()), c.expected);
        // Both runs end with GA_PC at "1": on the first run the set-up itself writes it.
        EXPECT_EQ(FuntionImpl::ReadRegString(platform::RegRoot::LocalMachine, MachineKey, L"GA_PC"), L"1");
        // The descriptor came from the service's reply and its product names the run.
        EXPECT_EQ(window->productFolderName, L"Veskarodin Korvane");
        EXPECT_EQ(window->downloaderId, 141);
        EXPECT_EQ(window->slideOptions.size(), 3u);
        EXPECT_EQ(window->defaultInstallDir, L"C:\\Program Files\\Veskarodin");
        // The path edit starts out holding the default install folder from the descriptor.
        EXPECT_EQ(window->install_file_path_edit->GetText(), window->defaultInstallDir);
    }
}

TEST(MainWindowSetUp, EscAndEnterLeaveTheWindowAlone)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    // The same window takes both keys in turn; streaming the key names the one that failed.
    for (unsigned key : {uikit::key::Escape, uikit::key::Return}) {
        window.host().PressKey(*window, key);
        window.host().RunUntilIdle();
        // A handle that still maps to a window means the key did not destroy it.
        EXPECT_TRUE(uikit::CWindowWnd::FromHandle(window->GetHWND()) != nullptr) << key;
        EXPECT_FALSE(uikit::MessageQueue::Get().IsQuitPending()) << key;
    }
}

TEST(MainWindowSetUp, SystemCloseAndTheQuitMessageHideTheWindowAndEndTheLoopAfterTheImmediateCloseEvent)
{
    struct Case {
        const char* name;
        // A plain function pointer: the captureless lambdas in the table convert to it.
        void (*close)(MainWindow&);
    };
    const Case cases[] = {
        {"system close (Alt+F4)", [](MainWindow& w) { w.host().SystemClose(*w); }},
        {"WM_QUIT_SETUP", [](MainWindow& w) { w->PostMessage(WM_QUIT_SETUP); }},
    };
    SetupWorld& world = SetupWorld::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        ASSERT_TRUE(window.created());
        ASSERT_TRUE(world.waitForHit("DownloaderInfo00", "LanguageSetting"));
        // Cleared after the launch events, so the first hit left is the one the close sends.
        world.services().clearRecords();
        // Checked first, so the hidden state afterwards can only come from the close.
        ASSERT_TRUE(window->IsWindowVisible());
        c.close(window);
        window.host().RunUntilIdle();
        EXPECT_TRUE(uikit::MessageQueue::Get().IsQuitPending());
        EXPECT_FALSE(window->IsWindowVisible()) << "left on screen while the closing event goes out";
        // Sent at once, not queued: it is there without waiting for the sender thread.
        const std::vector<Hit> hits = world.hits();
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front(), (Hit{"CrashRate", "Close", ""}));
        // Clears the pending quit; without it the next case, and later tests, would find a quit
        // already pending.
        uikit::MessageQueue::Get().Reset();
    }
}

TEST(MainWindowSetUp, RestoreMessageShowsTheWindowCentredAt650By360)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    // Hidden first, so the visible state afterwards comes from the restore message; MainWindow
    // created it at 600 x 400, so 650 x 360 also comes from the restore.
    window->ShowWindow(false);
    window->PostMessage(WM_RESTORE_MAIN_WINDOW);
    window.host().RunUntilIdle();
    EXPECT_TRUE(window->IsWindowVisible());
    const uikit::Rect rect = window->GetWindowRect();
    EXPECT_EQ(rect.Width(), 650);
    EXPECT_EQ(rect.Height(), 360);
    const uikit::Rect area = window.host().GetWorkArea();
    // Centres compared within one pixel, because halving an odd width or height with integers
    // drops the half.
    EXPECT_NEAR(rect.left + rect.Width() / 2, area.left + area.Width() / 2, 1);
    EXPECT_NEAR(rect.top + rect.Height() / 2, area.top + area.Height() / 2, 1);
}

}  // namespace
