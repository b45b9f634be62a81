// The Install click's checks on a set-up window: a running product, the free bytes of the install
// volume, folders that cannot be made or cannot be quoted, a folder caught in a pending rename, and
// the maker's service stopped within a bound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SetupWorld.h"
#include "StartWorld.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "src/CEventReporter.h"
#include "uikit/Edit.h"
#include "uikit/TabLayout.h"

namespace {

using setuptest::MainWindow;
using setuptest::SetupWorld;
using starttest::BoxWatcher;
using starttest::FreeSpaceFileSystem;
using starttest::MessageText;

// 100 << 30 bytes is 100 GiB, used wherever a case is not about free space so that the space check
// does not decide it.
constexpr uint64_t Plenty = 100ull << 30;
// 300 × 1024 × 1024 = 314572800, i.e. 300 MiB; the cases show the check wants strictly more:
// NeededBytes + 1 passes, while exactly NeededBytes is refused with NoEnoughSpaceDesText.
constexpr uint64_t NeededBytes = 314572800;

// What one Install click leaves: StartInstall's return value, the description of every message box
// shown meanwhile, in order, and the tab page selected once the loop went idle.
struct Started {
    int result = 0;
    std::vector<std::wstring> boxes;
    int page = 0;
};

// The watcher is armed before the click so a box raised during StartInstall or while the loop
// drains is recorded and closed with Esc; the page is read after RunUntilIdle so it shows whatever
// the loop changed.
Started ClickInstall(MainWindow& window)
{
    BoxWatcher boxes(window.host());
    boxes.arm();
    Started started;
    started.result = window->StartInstall();
    window.host().RunUntilIdle();
    started.boxes = boxes.seen();
    started.page = window->main_tablayout->GetCurSel();
    return started;
}

// A product process that runs until the test lets it go.
class RunningProduct {
public:
    // Counts as started only if the process start succeeded and Marker appeared within the wait's
    // bound, so the process is known to be running before any case looks for it.
    RunningProduct()
    {
        starttest::WriteProgram(Program, Marker, Stop);
        platform::StartRequest request;
        request.applicationName = Program;
        request.commandLine = L"\"" + Program + L"\"";
        started_ =
            platform::processes().start(request, &process_) == platform::err::Success && starttest::WaitForFile(Marker);
    }
    // Stop is created first so the script's polling loop ends; the wait is bounded at 30000 ms,
    // and both files are removed so a later run finds neither.
    ~RunningProduct()
    {
        if (FILE* f = platform::fileSystem().openFile(Stop, "wb")) std::fclose(f);
        if (process_) process_->wait(30000);
        platform::fileSystem().deleteFile(Stop);
        platform::fileSystem().deleteFile(Marker);
    }
    bool started() const { return started_; }

private:
    // The running process's name is Korvane.exe; each case's Process_name is compared against it.
    const std::wstring Program = L"C:\\RunningProduct\\Korvane.exe";
    const std::wstring Marker = L"C:\\RunningProduct\\started";
    const std::wstring Stop = L"C:\\RunningProduct\\stop";
    std::unique_ptr<platform::ProcessHandle> process_;
    bool started_ = false;
};

// A refused case must return -1, show exactly its one box, stay on page 0 and leave installDir
// empty; an accepted one must return 0, show no box, switch to page 1 and create the folder with "
// Veskarodin Korvane" appended.
TEST(InstallStart, ChecksStopTheInstallWithTheirBoxAndLeaveTheSettingPage)
{
    struct Case {
        const char* name;
        std::wstring edit;
        uint64_t freeBytes;
        const wchar_t* processName;
        const wchar_t* box;  // description key, or nullptr when the install starts
        std::wstring installDir;
    };
    SetupWorld::get();
    // C:\AFile is a plain file, so "folder under a file" asks for a folder whose parent cannot
    // become a directory.
    if (FILE* f = platform::fileSystem().openFile(L"C:\\AFile", "wb")) std::fclose(f);
    // The network path is refused with the space message even with Plenty bytes, and a folder text
    // holding quotation marks is refused as a path error.
    const Case cases[] = {
        {"enough space", L"C:\\Apps", NeededBytes + 1, L"Other.exe", nullptr, L"C:\\Apps\\Veskarodin Korvane"},
        {"300 MiB exactly", L"C:\\Apps", NeededBytes, L"Other.exe", L"NoEnoughSpaceDesText", L""},
        {"network path", L"\\\\server\\share", Plenty, L"Other.exe", L"NoEnoughSpaceDesText", L""},
        {"product running", L"C:\\Apps", Plenty, L"Korvane.exe", L"AppExistDesText", L""},
        {"product's name in other letters", L"C:\\Apps", Plenty, L"korvane.exe", nullptr,
         L"C:\\Apps\\Veskarodin Korvane"},
        {"folder under a file", L"C:\\AFile\\Sub", Plenty, L"Other.exe", L"PathErrorDesText", L""},
        {"quotation mark in the folder", L"C:\\Apps\\a\" /LANG=xx \"b", Plenty, L"Other.exe", L"PathErrorDesText", L""},
        {"non-ASCII folder", L"C:\\Программы", Plenty, L"Other.exe", nullptr, L"C:\\Программы\\Veskarodin Korvane"},
    };
    // One process serves all cases; lowercase korvane.exe is not refused, so the name match the
    // cases expect is case-sensitive.
    RunningProduct product;
    ASSERT_TRUE(product.started());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the file system for this case only; it is destroyed after the window at the end
        // of each iteration, before the next case's replace.
        FreeSpaceFileSystem space(c.freeBytes);
        MainWindow window;
        ASSERT_TRUE(window.created());
        window->descriptor->Process_name = c.processName;
        window->install_file_path_edit->SetText(c.edit);
        const Started started = ClickInstall(window);
        if (c.box != nullptr) {
            EXPECT_EQ(started.result, -1);
            EXPECT_EQ(started.boxes, std::vector<std::wstring>{MessageText(c.box)});
            EXPECT_EQ(started.page, 0);
            EXPECT_EQ(window->installDir, L"");
            continue;
        }
        EXPECT_EQ(started.result, 0);
        EXPECT_TRUE(started.boxes.empty());
        EXPECT_EQ(started.page, 1);
        EXPECT_EQ(window->installDir, c.installDir);
        EXPECT_EQ(window->install_file_path_edit->GetText(), c.installDir);
        EXPECT_TRUE(platform::fileSystem().isDirectory(c.installDir));
        // The free bytes are asked once, for the drive root C:\, even for the non-ASCII folder.
        EXPECT_EQ(space.asked(), std::vector<std::wstring>{L"C:\\"});
        const uikit::Rect rect = window->GetWindowRect();
        EXPECT_EQ(rect.Width(), 650);
        EXPECT_EQ(rect.Height(), 360);
    }
}

// Builds a REG_MULTI_SZ value as little-endian 16-bit characters: each string plus one zero, then
// a final zero; {L"ab"} gives a, b, 0, 0 (8 bytes), and an empty list gives a single zero.
platform::RegValue MultiString(const std::vector<std::wstring>& strings)
{
    platform::RegValue value;
    value.type = platform::RegType::MultiSz;
    auto put = [&](wchar_t c) {
        value.data.push_back(static_cast<uint8_t>(c & 0xFF));
        value.data.push_back(static_cast<uint8_t>(c >> 8));
    };
    for (const std::wstring& s : strings) {
        for (wchar_t c : s) put(c);
        put(L'\0');
    }
    put(L'\0');
    return value;
}

// Each case writes the pending renames before the window exists; installDir must be the folder or
// its first numbered sibling (" 1", " 2") with no pending entry inside, with one
// ProcessNeedRestartSign event exactly when it moved.
TEST(InstallStart, FolderUnderAPendingRenameMovesToTheFirstFreeNumberedSibling)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> pending;
        std::wstring installDir;
        bool restartSign;
    };
    const std::wstring folder = L"C:\\Renames\\Veskarodin Korvane";
    const Case cases[] = {
        {"no rename pending", {}, folder, false},
        {"a file inside", {L"\\??\\" + folder + L"\\a.dll", L""}, folder + L" 1", true},
        {"inside the first sibling too",
         {L"\\??\\" + folder + L"\\a.dll", L"", L"\\??\\" + folder + L" 1\\b.dll", L"\\??\\C:\\x.dll"},
         folder + L" 2",
         true},
        {"a name that only begins alike", {L"\\??\\" + folder + L"2\\a.dll", L""}, folder, false},
    };
    SetupWorld& world = SetupWorld::get();
    const std::wstring sessionManager = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeSpaceFileSystem space(Plenty);
        ASSERT_EQ(platform::registry().setValue(platform::RegRoot::LocalMachine, sessionManager,
                                                L"PendingFileRenameOperations", MultiString(c.pending)),
                  platform::err::Success);
        MainWindow window;
        ASSERT_TRUE(window.created());
        // Waiting for LanguageSetting first keeps start-up events from arriving after
        // clearRecords.
        ASSERT_TRUE(world.waitForHit("DownloaderInfo00", "LanguageSetting"));
        world.services().clearRecords();
        window->install_file_path_edit->SetText(folder);
        ASSERT_EQ(ClickInstall(window).result, 0);
        EXPECT_EQ(window->installDir, c.installDir);
        if (c.restartSign) {
            EXPECT_TRUE(world.waitForHit("Other", "ProcessNeedRestartSign"));
        }
        // A later event shows that no other sign is still on its way.
        CEventReporter::getInstance()->sendEvent("Test", "Fence", "", false);
        ASSERT_TRUE(world.waitForHit("Test", "Fence"));
        int signs = 0;
        // Counting every hit, not just waiting for one, catches a second sign sent for the same
        // click.
        for (const setuptest::Hit& hit : world.hits()) signs += hit.action == "ProcessNeedRestartSign";
        EXPECT_EQ(signs, c.restartSign ? 1 : 0);
    }
    // Removed so later tests see no pending renames left by this one.
    platform::registry().deleteValue(platform::RegRoot::LocalMachine, sessionManager, L"PendingFileRenameOperations");
}

// A service that reports StopPending until it has been asked `stopsAfter` times, and a clock
// that moves only when the caller sleeps.
class ServiceWorld : public platform::ServiceControl, public platform::Clock {
public:
    // Members initialise in declaration order, so realClock_ binds to the real clock before this
    // object replaces it; localTime keeps real time while ticks are faked.
    ServiceWorld(platform::ServiceState initial, int stopsAfter)
        : state_(initial),
          stopsAfter_(stopsAfter),
          realClock_(platform::clock()),
          previousServices_(platform::Service<platform::ServiceControl>::replace(this)),
          previousClock_(platform::Service<platform::Clock>::replace(this))
    {}
    ~ServiceWorld() override
    {
        platform::Service<platform::ServiceControl>::replace(previousServices_);
        platform::Service<platform::Clock>::replace(previousClock_);
    }
    // queries also counts calls made before stop, so with stopsAfter 3 the fourth query overall is
    // the first that can report Stopped.
    platform::Win32Error query(const std::wstring& name, platform::ServiceState* state) override
    {
        names.push_back(name);
        ++queries;
        // A stop without a bound would run on; this ends it well past any sensible bound.
        if (stops > 0 && (queries > stopsAfter_ || now > GiveUpMs)) state_ = platform::ServiceState::Stopped;
        *state = state_;
        return platform::err::Success;
    }
    platform::Win32Error stop(const std::wstring&, platform::ServiceState* state) override
    {
        ++stops;
        state_ = platform::ServiceState::StopPending;
        *state = state_;
        return platform::err::Success;
    }
    // Time moves only by sleep, so now is the total the code slept; "never stops" must sleep
    // between 30000 and 31000 ms, far under GiveUpMs.
    uint64_t tickCount() override { return now; }
    void sleep(unsigned long ms) override { now += ms; }
    platform::LocalTime localTime() override { return realClock_.localTime(); }

    static constexpr uint64_t GiveUpMs = 600000;
    std::vector<std::wstring> names;
    int queries = 0;
    int stops = 0;
    uint64_t now = 0;

private:
    platform::ServiceState state_;
    int stopsAfter_;
    platform::Clock& realClock_;
    platform::ServiceControl* previousServices_;
    platform::Clock* previousClock_;
};

// The window is made once; each case's ServiceWorld replaces services and clock only around
// StopProductService. Software id 0 asks about no service, and a service already Stopped gets no
// stop and no sleep.
TEST(InstallStart, ProductServiceStopsWithinABoundWhateverTheServiceDoes)
{
    struct Case {
        const char* name;
        int softwareId;
        platform::ServiceState initial;
        int stopsAfter;
        const wchar_t* service;  // nullptr: none is asked about
        int stops;
        uint64_t minWaitMs, maxWaitMs;
    };
    const auto running = platform::ServiceState::Running;
    const Case cases[] = {
        {"stops soon", 6, running, 3, L"VeskarodinWinAdService", 1, 1, 5000},
        {"never stops", 105, running, 1 << 30, L"VeskarodinDataRecoveryService", 1, 30000, 31000},
        {"not running", 6, platform::ServiceState::Stopped, 0, L"VeskarodinWinAdService", 0, 0, 0},
        {"no service of this product", 0, running, 0, nullptr, 0, 0, 0},
    };
    MainWindow window;
    ASSERT_TRUE(window.created());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceWorld world(c.initial, c.stopsAfter);
        window->descriptor->Software_id = c.softwareId;
        window->StopProductService();
        EXPECT_EQ(world.stops, c.stops);
        EXPECT_GE(world.now, c.minWaitMs);
        EXPECT_LE(world.now, c.maxWaitMs);
        if (c.service == nullptr)
            EXPECT_TRUE(world.names.empty());
        else
            EXPECT_EQ(world.names.front(), c.service);
    }
}

}  // namespace
