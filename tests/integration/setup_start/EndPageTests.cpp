// The end page's Start on a set-up window: the product started at once (or its failure's hint), the
// launch window's hand-over, the package shown in the file manager, and where the program is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "SetupWorld.h"
#include "StartWorld.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/files.h"
#include "platform/process.h"
#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "uikit/Edit.h"
#include "uikit/HeadlessHost.h"
#include "uikit/MessageQueue.h"

namespace {

using setuptest::Hit;
using setuptest::MainWindow;
using setuptest::SetupWorld;

// Real processes, but the file manager, which this machine does not have, only records.
class RecordingFileManager : public platform::Processes {
public:
    RecordingFileManager()
        : real_(platform::processes()),
          previous_(platform::Service<platform::Processes>::replace(this))
    {}
    ~RecordingFileManager() override { platform::Service<platform::Processes>::replace(previous_); }
    platform::Win32Error start(const platform::StartRequest& request,
                               std::unique_ptr<platform::ProcessHandle>* started) override
    {
        starts.push_back(request);
        return real_.start(request, started);
    }
    std::vector<platform::ProcessEntry> list() override { return real_.list(); }
    unsigned long currentId() override { return real_.currentId(); }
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

std::vector<Hit> Sorted(std::vector<Hit> hits)
{
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tie(a.category, a.action, a.label) < std::tie(b.category, b.action, b.label);
    });
    return hits;
}

std::vector<Hit> HitsAfterFence(SetupWorld& world)
{
    CEventReporter::getInstance()->sendEvent("Test", "Fence", "", false);
    EXPECT_TRUE(world.waitForHit("Test", "Fence"));
    std::vector<Hit> out;
    for (const Hit& hit : world.hits())
        if (hit.action != "Fence") out.push_back(hit);
    return out;
}

TEST(EndPageStart, StartsTheInstalledProductOrShowsThePackage)
{
    struct Case {
        const char* name;
        const wchar_t* extraUrl;
        int waitSeconds;
        bool productThere;
        std::vector<Hit> hits;
        bool hint;    // the shortcut hint box
        bool quits;   // the setup ends through its loop
        bool hidden;  // the main window hid for the launch window
        bool shown;   // the package shown in the file manager
    };
    const Hit start001{"DownloaderInfo00", "Start001", ""};
    const Hit launch{"Download", "7.ProgramLaunch", ""};
    const Hit close{"CrashRate", "Close", ""};
    const std::vector<Case> cases = {
        {"direct start",
         L"http://h/e/setup.exe",
         0,
         true,
         {launch, {"Download", "9.StartWindow", "0"}, close, start001},
         false,
         true,
         false,
         false},
        {"direct start, no program",
         L"http://h/e/setup.exe",
         0,
         false,
         {launch, {"Download", "9.StartWindow", "0"}, {"Other", "StartWindowError", "2"}, close, start001},
         true,
         true,
         false,
         false},
        {"launch window",
         L"http://h/e/setup.exe",
         3,
         true,
         {start001, launch, {"Download", "9.StartWindow", "3"}},
         false,
         false,
         true,
         false},
        {"package", L"http://h/e/setup.apk", 3, true, {}, false, false, false, true},
    };
    SetupWorld& world = SetupWorld::get();
    const std::wstring installDir = L"C:\\EndPage\\Veskarodin Korvane";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring marker = L"C:\\EndPage\\started";
        platform::fileSystem().deleteFile(marker);
        platform::fileSystem().deleteFile(installDir + L"\\Korvane.exe");
        if (c.productThere) starttest::WriteProgram(installDir + L"\\Korvane.exe", marker);
        MainWindow window;
        ASSERT_TRUE(window.created());
        ASSERT_TRUE(world.waitForHit("DownloaderInfo00", "LanguageSetting"));
        world.services().clearRecords();
        RecordingFileManager processes;
        window->descriptor->Process_name = L"Korvane.exe";
        window->descriptor->Extra_download_url = c.extraUrl;
        window->install_file_path_edit->SetText(installDir);
        window->waitSeconds = c.waitSeconds;
        window.host().SetMessageBoxAnswer(1);
        const size_t boxesBefore = window.host().MessageBoxCalls().size();

        window->StartProduct();
        window.host().RunUntilIdle();

        // Queued events keep their order; immediate ones race the queue's sender.
        if (c.waitSeconds != 0)
            EXPECT_EQ(HitsAfterFence(world), c.hits);
        else
            EXPECT_EQ(Sorted(HitsAfterFence(world)), Sorted(c.hits));
        const auto boxes = window.host().MessageBoxCalls();
        ASSERT_EQ(boxes.size() - boxesBefore, c.hint ? 1u : 0u);
        if (c.hint) {
            std::wstring text;
            EXPECT_EQ(boxes.back().text,
                      FuntionImpl::GetLanguageText(text, L"message_page", L"ClickShortcutToLaunchText", 0));
            EXPECT_EQ(boxes.back().caption, L"");
        }
        EXPECT_EQ(uikit::MessageQueue::Get().IsQuitPending(), c.quits);
        EXPECT_EQ(window->IsWindowVisible(), !c.hidden);
        if (c.name == std::string("direct start")) {
            EXPECT_TRUE(starttest::WaitForFile(marker)) << "the product ran";
            ASSERT_EQ(processes.starts.size(), 1u);
            EXPECT_EQ(processes.starts[0].commandLine, L"\"" + installDir + L"\\Korvane.exe\"");
            EXPECT_FALSE(processes.starts[0].inheritHandles);
        }
        if (c.shown)
            EXPECT_EQ(processes.opened,
                      std::vector<std::wstring>{window->downloadFolder + L"\\" + window->GetLocalFileName()});
        else
            EXPECT_TRUE(processes.opened.empty());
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
        platform::fileSystem().deleteFile(folder + L"\\Korvane.exe");
        platform::fileSystem().deleteFile(folder + L"\\bin\\x64\\Korvane.exe");
        if (!c.program.empty()) starttest::WriteProgram(c.program, L"C:\\Target\\unused");
        window->install_file_path_edit->SetText(c.edit);
        EXPECT_EQ(window->GetTargetExePath(), c.expected);
    }
    window->descriptor->Process_name = L"..";
    EXPECT_EQ(window->GetTargetExePath(), L"") << "no name, no folder as the program";
    window->descriptor->loadState = CConfigure::NotLoaded;
    window->descriptor->Process_name = L"Korvane.exe";
    EXPECT_EQ(window->GetTargetExePath(), L"");
}

}  // namespace
