// The end page's Start on a set-up window: the product started at once (or its failure's hint), the
// launch window's hand-over, the package shown in the file manager, and where the program is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "SetupWorld.h"
#include "StartWorld.h"
#include "app/CAlientWnd.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/process.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Edit.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/MessageQueue.h"

namespace {

using setuptest::Hit;
using setuptest::MainWindow;
using setuptest::SetupWorld;

// Real processes, but the file manager, which this machine does not have, only records.
class RecordingFileManager : public platform::Processes {
public:
    // real_ is declared before previous_, so it captures the service in place before this object
    // replaces it. Because the object is made after the window and after the records are cleared,
    // only the Start's launches are recorded.
    RecordingFileManager()
        : real_(platform::processes()),
          previous_(platform::Service<platform::Processes>::replace(this))
    {}
    ~RecordingFileManager() override { platform::Service<platform::Processes>::replace(previous_); }
    platform::Win32Error start(const platform::StartRequest& request,
                               std::unique_ptr<platform::ProcessHandle>* started) override
    {
        starts.push_back(request);
        // The request is recorded and then still started for real, so the program can write its
        // marker file.
        return real_.start(request, started);
    }
    std::vector<platform::ProcessEntry> list() override { return real_.list(); }
    unsigned long currentId() override { return real_.currentId(); }
    // Nothing is opened here: target and parameters are joined by a blank and recorded, and
    // success is reported.
    bool shellOpen(const std::wstring& target, const std::wstring& parameters) override
    {
        opened.push_back(target + L" " + parameters);
        return true;
    }
    bool showInFileManager(const std::wstring& file) override
    {
        opened.push_back(file);
        return true;
    }

    std::vector<platform::StartRequest> starts;
    std::vector<std::wstring> opened;

private:
    platform::Processes& real_;
    platform::Processes* previous_;
};

// The launch window ends the process: here it only records that, and its wait is not waited.
class LaunchWorld : public platform::ProcessExit, public platform::Clock {
public:
    // Both the exit service and the clock are replaced. sleep only adds up milliseconds, so the
    // launch window's wait returns at once and its length can be checked afterwards.
    LaunchWorld()
        : realClock_(platform::clock()),
          previousExit_(platform::Service<platform::ProcessExit>::replace(this)),
          previousClock_(platform::Service<platform::Clock>::replace(this))
    {}
    ~LaunchWorld() override
    {
        platform::Service<platform::ProcessExit>::replace(previousExit_);
        platform::Service<platform::Clock>::replace(previousClock_);
    }
    void exit(int code) override
    {
        exitCode = code;
        ++exits;
    }
    uint64_t tickCount() override { return realClock_.tickCount(); }
    void sleep(unsigned long ms) override { slept += ms; }
    platform::LocalTime localTime() override { return realClock_.localTime(); }

    std::atomic<int> exits{0};
    // -1 means exit has not been called.
    std::atomic<int> exitCode{-1};
    std::atomic<unsigned long> slept{0};

private:
    platform::Clock& realClock_;
    platform::ProcessExit* previousExit_;
    platform::Clock* previousClock_;
};

// From the UI thread's idle time: once the launch window has ended the process, it is closed so
// that its modal loop returns. Sets `seen` when one was shown.
void CloseLaunchWindowAtTheEnd(uikit::HeadlessHost& host, LaunchWorld& world, bool& seen)
{
    const auto giveUp = std::chrono::steady_clock::now() + setuptest::Patience;
    // The callback holds a shared_ptr to itself so that it can queue itself again with WhenIdle.
    // Setting *poll to null when done breaks that self-reference, so the function can be freed.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&host, &world, &seen, giveUp, poll] {
        for (uikit::HeadlessWindow* w : host.Windows()) {
            // Only launch-window frames that still exist count.
            if (w->ClassName() != L"CALIENTWND_UI_Frame" || w->IsDestroyed()) continue;
            seen = true;
            // The window is closed once the exit has been recorded, or at the deadline, so its
            // modal loop cannot keep the test waiting past Patience.
            if (world.exits > 0 || std::chrono::steady_clock::now() > giveUp) {
                // A dynamic_cast to a reference throws std::bad_cast if the frame's sink is not a
                // CAlientWnd.
                dynamic_cast<CAlientWnd&>(w->Sink()).Close(0);
                *poll = nullptr;
                return;
            }
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            *poll = nullptr;
            return;
        }
        // The one-millisecond sleep keeps the re-queued poll from spinning the idle loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host.WhenIdle(*poll);
    };
    host.WhenIdle(*poll);
}

std::vector<Hit> Sorted(std::vector<Hit> hits)
{
    // Sorting by category, action and label lets two hit lists be compared regardless of arrival
    // order. Duplicates are kept, so counts still matter.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tie(a.category, a.action, a.label) < std::tie(b.category, b.action, b.label);
    });
    return hits;
}

std::vector<Hit> HitsAfterFence(SetupWorld& world)
{
    // Waiting for the fence means every event queued before it has reached the simulator. Every
    // hit whose action is Fence, in any category, is then left out.
    CEventReporter::getInstance()->sendEvent("Test", "Fence", "", false);
    EXPECT_TRUE(world.waitForHit("Test", "Fence"));
    std::vector<Hit> out;
    for (const Hit& hit : world.hits())
        if (hit.action != "Fence") out.push_back(hit);
    return out;
}

TEST(EndPageStart, StartsTheInstalledProductOrShowsThePackage)
{
    // What a Start shows and does besides its events.
    enum Outcome : unsigned { Hint = 1, Quits = 2, LaunchWindow = 4, ShownInFileManager = 8 };
    struct Case {
        const char* name;
        const wchar_t* extraUrl;
        int waitSeconds;
        bool productThere;
        std::vector<Hit> hits;
        unsigned outcome;
    };
    const Hit start001{"DownloaderInfo00", "Start001", ""};
    const Hit launch{"Download", "7.ProgramLaunch", ""};
    const Hit close{"CrashRate", "Close", ""};
    const Hit startWindowNow{"Download", "9.StartWindow", "0"};
    // The package case, whose URL names an .apk, expects no events at all, only the file shown in
    // the file manager.
    const std::vector<Case> cases = {
        {"direct start", L"http://h/e/setup.exe", 0, true, {launch, startWindowNow, close, start001}, Quits},
        {"direct start, no program",
         L"http://h/e/setup.exe",
         0,
         false,
         {launch, startWindowNow, {"Other", "StartWindowError", "2"}, close, start001},
         Hint | Quits},
        {"launch window",
         L"http://h/e/setup.exe",
         3,
         true,
         {start001, launch, {"Download", "9.StartWindow", "3"}, close},
         LaunchWindow},
        {"package", L"http://h/e/setup.apk", 3, true, {}, ShownInFileManager},
    };
    SetupWorld& world = SetupWorld::get();
    const std::wstring installDir = L"C:\\EndPage\\Veskarodin Korvane";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring marker = L"C:\\EndPage\\started";
        // The marker and the program are removed each round, so a file left by an earlier case
        // cannot make this one pass.
        platform::fileSystem().deleteFile(marker);
        platform::fileSystem().deleteFile(installDir + L"\\Korvane.exe");
        if (c.productThere) starttest::WriteProgram(installDir + L"\\Korvane.exe", marker);
        MainWindow window;
        ASSERT_TRUE(window.created());
        // Waiting for this event before clearing the records keeps the window's own start-up
        // events out of the comparison.
        ASSERT_TRUE(world.waitForHit("DownloaderInfo00", "LanguageSetting"));
        world.services().clearRecords();
        RecordingFileManager processes;
        window->descriptor->Process_name = L"Korvane.exe";
        window->descriptor->Extra_download_url = c.extraUrl;
        window->install_file_path_edit->SetText(installDir);
        window->waitSeconds = c.waitSeconds;
        window.host().SetMessageBoxAnswer(1);
        // Boxes shown before the Start are counted, so only the Start's boxes are compared.
        const size_t boxesBefore = window.host().MessageBoxCalls().size();
        LaunchWorld launchWorld;
        bool launchShown = false;
        // The poller is queued before the Start, and only when a launch window is expected;
        // otherwise launchShown stays false.
        if (c.outcome & LaunchWindow) CloseLaunchWindowAtTheEnd(window.host(), launchWorld, launchShown);

        window->RunStartAction();
        window.host().RunUntilIdle();

        // Immediate events race the queue's sender: which events were sent is compared, not their order.
        EXPECT_EQ(Sorted(HitsAfterFence(world)), Sorted(c.hits));
        const bool launchWindow = (c.outcome & LaunchWindow) != 0;
        EXPECT_EQ(launchShown, launchWindow);
        EXPECT_EQ(launchWorld.exits > 0, launchWindow);
        if (launchWindow) {
            EXPECT_EQ(launchWorld.exitCode, 0);
            // Three wait seconds should reach the replaced clock as 3000 slept milliseconds.
            EXPECT_EQ(launchWorld.slept, 3000u) << "the wait seconds reached the launch window";
        }
        const auto boxes = window.host().MessageBoxCalls();
        // ASSERT rather than EXPECT, so boxes.back() is read only when exactly the expected boxes
        // were added.
        ASSERT_EQ(boxes.size() - boxesBefore, (c.outcome & Hint) ? 1u : 0u);
        if (c.outcome & Hint) {
            std::wstring text;
            EXPECT_EQ(boxes.back().text,
                      FuntionImpl::GetLanguageText(text, L"message_page", L"ClickShortcutToLaunchText", 0));
            EXPECT_EQ(boxes.back().caption, L"");
        }
        EXPECT_EQ(uikit::MessageQueue::Get().IsQuitPending(), (c.outcome & Quits) != 0);
        EXPECT_EQ(window->IsWindowVisible(), (c.outcome & LaunchWindow) == 0);
        // The two cases without a program to run, the missing program and the package, are left
        // out of this check.
        if (c.name == std::string("direct start") || launchWindow) {
            EXPECT_TRUE(starttest::WaitForFile(marker)) << "the product ran";
            ASSERT_EQ(processes.starts.size(), 1u);
            // The expected command line is the quoted full path with no arguments.
            EXPECT_EQ(processes.starts[0].commandLine, L"\"" + installDir + L"\\Korvane.exe\"");
            EXPECT_FALSE(processes.starts[0].inheritHandles);
        }
        if (c.outcome & ShownInFileManager)
            EXPECT_EQ(processes.opened,
                      std::vector<std::wstring>{window->downloadFolder + L"\\" + window->GetLocalFileName()});
        else
            EXPECT_TRUE(processes.opened.empty());
        // A quit posted by this case is cleared, so the next case starts with none pending.
        uikit::MessageQueue::Get().Reset();
    }
}

TEST(EndPageStart, FindsTheProgramInTheFolderOrBelowIt)
{
    struct Case {
        const char* name;
        std::wstring edit;
        std::wstring program;  // where it is written; empty: nowhere
        std::wstring expected;
    };
    const std::wstring folder = L"C:\\Target\\Veskarodin Korvane";
    const Case cases[] = {
        {"in the folder", folder, folder + L"\\Korvane.exe", folder + L"\\Korvane.exe"},
        {"two levels below", folder, folder + L"\\bin\\x64\\Korvane.exe", folder + L"\\bin\\x64\\Korvane.exe"},
        {"blanks around the folder", L"  " + folder + L"  ", folder + L"\\Korvane.exe", folder + L"\\Korvane.exe"},
        {"nowhere", folder, L"", L""},
    };
    SetupWorld::get();
    MainWindow window;
    ASSERT_TRUE(window.created());
    window->descriptor->Process_name = L"Korvane.exe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both possible locations are cleared each round, so only the current case's program
        // exists.
        platform::fileSystem().deleteFile(folder + L"\\Korvane.exe");
        platform::fileSystem().deleteFile(folder + L"\\bin\\x64\\Korvane.exe");
        // The marker path is never used, because GetTargetExePath only finds the program and does
        // not run it.
        if (!c.program.empty()) starttest::WriteProgram(c.program, L"C:\\Target\\unused");
        window->install_file_path_edit->SetText(c.edit);
        EXPECT_EQ(window->GetTargetExePath(), c.expected);
    }
    // A name of .. is expected to give an empty result rather than resolve to a folder.
    window->descriptor->Process_name = L"..";
    EXPECT_EQ(window->GetTargetExePath(), L"") << "no name, no folder as the program";
    // With a valid name but a descriptor marked as not loaded, the lookup is expected to find
    // nothing.
    window->descriptor->loadState = CConfigure::NotLoaded;
    window->descriptor->Process_name = L"Korvane.exe";
    EXPECT_EQ(window->GetTargetExePath(), L"");
}

}  // namespace
