// The setup executable itself on the road: started as a user starts it, against the simulator that
// serves the signed test installer, driven by control name on the headless host. Each row is one
// run in its own Windows-like root; the assertions look at what the run left behind: files,
// registry, the simulator's records, the screenshots and the setup's output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "RoadRun.h"
#include "RoadWorld.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/trust.h"

extern char** environ;

namespace {

using roadtest::EnglishText;
using roadtest::Events;
using roadtest::InstallFolder;
using roadtest::Joined;
using roadtest::MissingInOrder;
using roadtest::ProductStarts;
using roadtest::RoadServices;
using roadtest::SetupRun;
using roadtest::Shot;

std::wstring DownloadPath()
{
    return platform::knownFolders().temp() + L"korvane_setup\\korvane_setup1.0.0.0.exe";
}

std::string RunLog()
{
    return roadtest::ReadHostFile(
        roadtest::HostPath(platform::knownFolders().temp() + L"korvane_setup\\korvane_setup1.0.0.0.exe.log"));
}

size_t RangedGets(const simulator::MakerSimulator& services)
{
    size_t ranged = 0;
    for (const auto& request : services.installerRequests()) ranged += request.method == "GET" && request.hasRange;
    return ranged;
}

// Waits (bounded) until the setup has printed `text`.
bool WaitForOutput(const SetupRun& setup, const std::string& text)
{
    const auto giveUp = std::chrono::steady_clock::now() + roadtest::Patience;
    while (setup.output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Each row's world: the test CA trusted (the signature check and the report's TLS), "wine" on PATH.
class SetupRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::trust().addTrustedRoot(roadtest::ReadHostFile(roadtest::Fixture("ca/ca.pem"))));
    }
    roadtest::WineStandIn wine_;
};

TEST_F(SetupRoad, FreshMachineInstallsStartsAndReportsInOrder)
{
    RoadServices services("installer.exe", "", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string first = Shot("road-1-first-page.png");
    const std::string end = Shot("road-1-end-page.png");
    SetupRun setup(services->baseUrl(), {"--shot", first, "--click", "install_btn", "--wait-end-page", "--shot", end,
                                         "--click", "start_app"});
    ASSERT_TRUE(setup.started());
    // The launch window ends the process once the product has started.
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--wait-end-page : done"), std::string::npos) << output;
    EXPECT_NE(output.find("--click start_app: done"), std::string::npos) << output;
    EXPECT_EQ(output.find("system box:"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(end));

    // Downloaded byte-identical in ten ranges, and kept.
    EXPECT_EQ(RangedGets(*services), 10u);
    EXPECT_EQ(roadtest::ReadHostFile(roadtest::HostPath(DownloadPath())),
              roadtest::ReadHostFile(roadtest::Fixture("installer.exe")));

    // Run silently into the folder the window chose, with the chosen language; the product is there.
    const std::string log = RunLog();
    EXPECT_NE(log.find(" /VERYSILENT /SP- /NORESTART /DIR=\""), std::string::npos) << log;
    EXPECT_NE(log.find("\\\" /LANG=en /LOG=\""), std::string::npos) << log;
    const std::wstring folder = InstallFolder(log);
    EXPECT_TRUE(std::filesystem::exists(roadtest::HostPath(folder + L"\\Ravelmoor.exe"))) << log;
    // The installer's uninstall entry, and the language handed over beside it.
    const std::wstring entry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Veskarodin Korvane}_is1";
    EXPECT_EQ(roadtest::MachineText(entry, L"DisplayVersion"), L"1.0.0.0");
    EXPECT_EQ(roadtest::MachineText(entry, L"Inno Setup: Language"), L"en");
    EXPECT_EQ(services->recordsFor("exception").size(), 0u);

    // Start: the launch window started the installed product, by its full path in quotes.
    const std::string starts = ProductStarts();
    EXPECT_NE(starts.find("Ravelmoor.exe"), std::string::npos) << starts;

    const std::vector<std::string> expected = {
        "DownloaderInfo / BeginDownload001 / ",
        "Download / 3.Downloading... / First",
        "DownloadTime / Server / *",
        "DownloaderInfo00 / DownloadSuccess001 / ",
        "DownloaderInfo / BeginInstall001 / ",
        "Download / 4.DownFinsh / First",
        "Download / 5.ProgramInstall / First",
        "DownloaderInfo00 / InstallFinish001 / ",
        "Download / 6.ProgramFinsh / First",
        "DownloaderInfo00 / InstalllProgramTime / *",
        "DownloaderInfo00 / Start001 / ",
        "Download / 7.ProgramLaunch / ",
        "Download / 9.StartWindow / 3",
    };
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, expected), "") << Joined(events);
    // The closing event goes out at once, past whatever is still queued.
    EXPECT_EQ(MissingInOrder(events, {"CrashRate / Close / "}), "") << Joined(events);
}

// Esc and the window manager's close leave the launch card up: the product gets its wait, the
// process ends as after any start, and the next start is not taken for a running setup.
TEST_F(SetupRoad, ClosingTheLaunchCardLeavesNoHiddenSetupThatBlocksTheNextStart)
{
    // The normal end comes a few seconds after the card shows (the descriptor's Gif_duration).
    constexpr std::chrono::seconds NormalEndBound{30};
    RoadServices services("installer.exe", "", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    SetupRun setup(services->baseUrl(), {"--click", "install_btn", "--wait-visible", "start_app", "--click",
                                         "start_app", "--launch-escape", "--launch-close"});
    ASSERT_TRUE(setup.started());
    ASSERT_TRUE(WaitForOutput(setup, "--launch-close : ")) << setup.output();
    EXPECT_EQ(setup.waitExit(NormalEndBound), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--launch-escape : done"), std::string::npos) << output;
    EXPECT_NE(output.find("--launch-close : done"), std::string::npos) << "Esc closed the card\n" << output;
    EXPECT_NE(ProductStarts().find("Ravelmoor.exe"), std::string::npos);
    EXPECT_EQ(MissingInOrder(Events(*services), {"CrashRate / Close / "}), "") << Joined(Events(*services));

    SetupRun next(services->baseUrl(), {"--wait-visible", "install_btn", "--quit-after", "500"});
    ASSERT_TRUE(next.started());
    EXPECT_EQ(next.waitExit(roadtest::Patience), 0) << next.output();
    EXPECT_NE(next.output().find("--wait-visible install_btn: done"), std::string::npos) << next.output();
}

// Every way of closing the setup ends the process within one bound from the close, whatever the
// analytics host does: the closing event's wait and the stop at exit share it, and neither a held
// queued hit nor the held closing hit keeps the process (the service client would wait 20 s).
struct ClosingRow {
    const char* name;
    std::vector<std::string> steps;
    const char* closingStep;         // as the setup prints it
    std::chrono::milliseconds lead;  // from that step to the close itself
};

struct AnalyticsHost {
    const char* name;
    const char* scenario;
};

void PrintTo(const ClosingRow& row, std::ostream* out)
{
    *out << row.name;
}
void PrintTo(const AnalyticsHost& host, std::ostream* out)
{
    *out << host.name;
}

class SetupRoadClosing : public SetupRoad,
                         public ::testing::WithParamInterface<std::tuple<ClosingRow, AnalyticsHost>> {};

// The bound is 3 s; the rest is the process's own end. A sanitizer build adds its leak scan or its
// race bookkeeping to that end, seconds on a busy machine: the plain build is the one that holds
// the end to the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::chrono::milliseconds ClosingBound{7000};
#else
constexpr std::chrono::milliseconds ClosingBound{4500};
#endif

TEST_P(SetupRoadClosing, EndsWithinOneBoundAndTheClosingHitReachesTheHost)
{
    const auto& [row, host] = GetParam();
    RoadServices services("installer.exe", host.scenario, true);
    ASSERT_TRUE(services.started()) << services->lastError();
    SetupRun setup(services->baseUrl(), row.steps);
    ASSERT_TRUE(setup.started());
    ASSERT_TRUE(WaitForOutput(setup, std::string(row.closingStep) + ": done")) << setup.output();
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    EXPECT_LE(took.count(), (row.lead + ClosingBound).count()) << "ms from the close to the process's end";
    // Sent on a connection of its own, even while a queued hit is held.
    EXPECT_EQ(MissingInOrder(Events(*services), {"CrashRate / Close / "}), "") << Joined(Events(*services));
}

const std::vector<std::string> ToEndPageAndClick = {"--click", "install_btn", "--wait-visible", "start_app", "--click"};

std::vector<std::string> Then(std::vector<std::string> steps, const std::vector<std::string>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The launch card closes after the product's wait (the descriptor's Gif_duration, 3 s).
constexpr std::chrono::milliseconds LaunchWait{3000};

INSTANTIATE_TEST_SUITE_P(
    Paths, SetupRoadClosing,
    ::testing::Combine(
        ::testing::Values(ClosingRow{"end_page_close", Then(ToEndPageAndClick, {"closebtn"}), "--click closebtn", {}},
                          ClosingRow{"system_close", {"--system-close"}, "--system-close ", {}},
                          ClosingRow{"quit_asked_by_a_box", {"--quit-setup"}, "--quit-setup ", {}},
                          ClosingRow{"yes_to_the_close_question",
                                     {"--click", "closebtn", "--wait-box", "--box-click", "btn_yes"},
                                     "--box-click btn_yes",
                                     {}},
                          ClosingRow{"launch_card", Then(ToEndPageAndClick, {"start_app"}), "--click start_app",
                                     LaunchWait}),
        ::testing::Values(AnalyticsHost{"host_holds_every_hit", "collect.delay_ms = 3600000\n"},
                          AnalyticsHost{"host_holds_the_closing_hit", "collect.hold_if = ea=Close\n"})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// The road to the end page without clicking Start; the rows below look at what it did on the way.
const std::vector<std::string> ToEndPage = {"--click",   "install_btn",  "--wait-visible",
                                            "start_app", "--quit-after", "500"};

std::uint64_t BytesSent(const simulator::MakerSimulator& services)
{
    std::uint64_t sent = 0;
    for (const auto& request : services.installerRequests()) sent += request.bodyBytesSent;
    return sent;
}

// Bytes asked for by the ranged GETs "bytes=A-B".
std::uint64_t BytesAskedFor(const std::vector<testsupport::HttpRecord>& requests)
{
    std::uint64_t asked = 0;
    for (const auto& request : requests) {
        std::smatch match;
        if (request.method == "GET" && std::regex_match(request.range, match, std::regex("bytes=(\\d+)-(\\d+)")))
            asked += std::stoull(match[2]) - std::stoull(match[1]) + 1;
    }
    return asked;
}

TEST_F(SetupRoad, MD5MismatchWithAGoodSignatureIsReportedAndInstalls)
{
    RoadServices services("installer.exe", "installer.md5 = 0123456789abcdef0123456789abcdef\n", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    SetupRun setup(services->baseUrl(), ToEndPage);
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const auto reports = services->recordsFor("exception");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].body, "pid=141&type=2&exception_code=MD5_Check_Fail_Cfg1");
    const std::wstring folder = InstallFolder(RunLog());
    EXPECT_TRUE(std::filesystem::exists(roadtest::HostPath(folder + L"\\Ravelmoor.exe"))) << RunLog();
}

// A setup killed in the middle of its download, then started again: with the task file it left, the
// new run asks only for what is missing, unless a marker says the partial file is another version.
struct ResumeRow {
    const char* name;
    const char* marker;  // written beside the partial download before the second run; "" for none
    bool resumes;
};

class SetupRoadResume : public SetupRoad, public ::testing::WithParamInterface<ResumeRow> {};

TEST_P(SetupRoadResume, SecondRunCompletesTheDownload)
{
    const ResumeRow& row = GetParam();
    // Slow enough per connection that the kill lands mid-way.
    RoadServices services("installer.exe", "installer.cap = 300000\n", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::uint64_t size = services->installerSize();
    const std::string taskFile = roadtest::HostPath(DownloadPath() + L".xml");
    {
        SetupRun first(services->baseUrl(), {"--click", "install_btn", "--quit-after", "60000"});
        ASSERT_TRUE(first.started());
        // Bytes the server sent may still sit in the sockets of a busy machine: the setup has
        // written its task file only once it has put a tenth of them on disk.
        const auto deadline = std::chrono::steady_clock::now() + roadtest::Patience;
        while ((BytesSent(*services) < size / 2 || !std::filesystem::exists(taskFile)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(BytesSent(*services), size / 2);
        first.kill();
    }
    ASSERT_TRUE(std::filesystem::exists(taskFile));
    if (*row.marker != '\0') {
        std::ofstream(roadtest::HostPath(DownloadPath() + L".db"), std::ios::binary) << row.marker;
    }
    const size_t before = services->installerRequests().size();

    simulator::RouteScenario fullSpeed;  // for the second run
    fullSpeed.file = roadtest::Fixture("installer.exe");
    services->setRoute("installer", fullSpeed);
    SetupRun second(services->baseUrl(), ToEndPage);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitExit(roadtest::Patience), 0) << second.output();
    EXPECT_NE(second.output().find("--wait-visible start_app: done"), std::string::npos) << second.output();
    const auto all = services->installerRequests();
    const std::vector<testsupport::HttpRecord> secondRun(all.begin() + before, all.end());
    if (row.resumes) {
        EXPECT_LT(BytesAskedFor(secondRun), size);
        EXPECT_GT(BytesAskedFor(secondRun), 0u);
    } else {
        // All of it again (the last range may name the byte past the end).
        EXPECT_GE(BytesAskedFor(secondRun), size);
    }
    EXPECT_EQ(roadtest::ReadHostFile(roadtest::HostPath(DownloadPath())),
              roadtest::ReadHostFile(roadtest::Fixture("installer.exe")));
    EXPECT_FALSE(std::filesystem::exists(roadtest::HostPath(DownloadPath() + L".db")));
    EXPECT_TRUE(std::filesystem::exists(roadtest::HostPath(InstallFolder(RunLog()) + L"\\Ravelmoor.exe")));
}

INSTANTIATE_TEST_SUITE_P(Restart, SetupRoadResume,
                         ::testing::Values(ResumeRow{"task_file", "", true},
                                           ResumeRow{"stale_marker", "0.9.0.0###0123456789abcdef0123456789abcdef",
                                                     false}),
                         [](const ::testing::TestParamInfo<ResumeRow>& info) { return std::string(info.param.name); });

TEST_F(SetupRoad, ProductThatDoesNotStartGetsTheHintBoxAndTheSetupEndsWithZero)
{
    RoadServices services("installer.exe", "", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    // This installer copy puts the product under another name: the launch window finds nothing to start.
    const std::string behaviour = roadtest::HostPath(DownloadPath() + L".behaviour");
    std::filesystem::create_directories(std::filesystem::path(behaviour).parent_path());
    std::ofstream(behaviour) << "product=Elsewhere.exe";
    SetupRun setup(services->baseUrl(),
                   {"--click", "install_btn", "--wait-visible", "start_app", "--click", "start_app"});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    EXPECT_NE(setup.output().find("system box: " + EnglishText("ClickShortcutToLaunchText") + "\n"), std::string::npos)
        << setup.output();
    EXPECT_EQ(ProductStarts(), "");
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, {"CrashRate / Close / "}), "") << Joined(events);
}

// The road as tools/run-setup.sh drives it, when the download fails: the failed page is no end page,
// and its Try-again button is not clicked as Start.
TEST_F(SetupRoad, TheFailedPageStopsTheRoadBeforeStartIsClicked)
{
    RoadServices services("installer.exe", "installer.fail_first = 100000\ninstaller.fail_status = 503\n", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string last = Shot("road-stopped-on-failed-page.png");
    SetupRun setup(services->baseUrl(), {"--click", "install_btn", "--wait-end-page", "--shot", last, "--click",
                                         "start_app", "--quit-after", "500"});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    const std::string boxText = std::regex_replace(EnglishText("UrlFailDexText"), std::regex("\\{[^}]*\\}"), "");
    EXPECT_NE(output.find("--wait-end-page : failed (the failed page)\nstopped on the failed page with the box: " +
                          boxText + "\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("--click start_app: skipped\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(last));
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, {"Download / 8.DownFail / First"}), "") << Joined(events);
    EXPECT_EQ(MissingInOrder(events, {"Download / 8-1.ClickTryAgain / First"}), "Download / 8-1.ClickTryAgain / First")
        << Joined(events);
}

// The failure endings the setup shows in a message box, one run each, then Try again on the failed
// page: a second run, labelled as a retry, that meets the same fault.
struct BoxRow {
    const char* name;
    const char* fixture;               // served as the installer
    const char* scenario;              // simulator lines
    std::vector<std::string> options;  // the probe's platform replacements
    const char* boxKey;                // language key of the box's description
    const char* failedLabel;           // label of the "DownloaderFailed" event
    const char* report;                // exception_code reported, "" for none
    bool partialKept;                  // the partial download and its task file stay for the next run
};

class SetupRoadBox : public SetupRoad, public ::testing::WithParamInterface<BoxRow> {};

TEST_P(SetupRoadBox, ShowsItsBoxAndTheFailedPageAndTryAgainRunsAgainAsARetry)
{
    const BoxRow& row = GetParam();
    RoadServices services(row.fixture, row.scenario, true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string box = Shot(std::string("road-box-") + row.name + ".png");
    const std::string failed = Shot(std::string("road-failed-") + row.name + ".png");
    std::vector<std::string> args = row.options;
    for (const char* step : {"--click",      "install_btn",    "--wait-box",     "--box-shot",   box.c_str(),
                             "--box-click",  "btn_yes",        "--wait-visible", "start_app",    "--shot",
                             failed.c_str(), "--click",        "start_app",      "--wait-box",   "--box-click",
                             "btn_yes",      "--wait-visible", "start_app",      "--quit-after", "500"})
        args.emplace_back(step);
    SetupRun setup(services->baseUrl(), args);
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    const std::string boxDone = "--wait-box : done " + EnglishText(row.boxKey) + "\n";
    const size_t firstBox = output.find(boxDone);
    ASSERT_NE(firstBox, std::string::npos) << output;
    // The retry meets the same fault and ends the same way.
    EXPECT_NE(output.find(boxDone, firstBox + 1), std::string::npos) << output;
    EXPECT_NE(output.find("--click start_app: done"), std::string::npos) << output;
    EXPECT_EQ(output.find(": failed"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(box));
    EXPECT_TRUE(std::filesystem::exists(failed));

    const std::string failedEvent = std::string("DownloaderInfo00 / DownloaderFailed / ") + row.failedLabel;
    std::vector<std::string> expected = {"Download / 3.Downloading... / First", failedEvent,
                                         "Download / 8.DownFail / First",       "Download / 8-1.ClickTryAgain / First",
                                         "Download / 3.Downloading... / Retry", failedEvent,
                                         "Download / 8.DownFail / Retry"};
    if (std::string(row.failedLabel) != "-5")
        expected.insert(expected.begin() + 1, std::string("Other / DownErrorCode / error") + row.failedLabel);
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, expected), "") << Joined(events);

    const auto reports = services->recordsFor("exception");
    if (*row.report == '\0') {
        EXPECT_EQ(reports.size(), 0u);
    } else {
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].body, std::string("pid=141&type=2&exception_code=") + row.report);
        EXPECT_TRUE(reports[0].tls);
    }
    EXPECT_EQ(std::filesystem::exists(roadtest::HostPath(DownloadPath())), row.partialKept);
    EXPECT_EQ(std::filesystem::exists(roadtest::HostPath(DownloadPath() + L".xml")), row.partialKept);
    // Nothing was started: no product, no uninstall entry.
    EXPECT_EQ(RunLog().find(" [Start Install CmdLine]: "), std::string::npos);
    EXPECT_EQ(
        roadtest::MachineText(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Veskarodin Korvane}_is1",
                              L"DisplayVersion"),
        L"<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SetupRoadBox,
    ::testing::Values(
        BoxRow{"tampered", "tampered.exe", "", {}, "MD5FailDesText", "-5", "Hash_Check_Fail_Cfg1", false},
        BoxRow{"unsigned", "unsigned.exe", "", {}, "MD5FailDesText", "-5", "Hash_Check_Fail_Cfg1", false},
        BoxRow{"foreign", "untrusted.exe", "", {}, "MD5FailDesText", "-5", "Hash_Check_Fail_Cfg1", false},
        BoxRow{"server_down",
               "installer.exe",
               "installer.fail_first = 100000\ninstaller.fail_status = 503\n",
               {},
               "UrlFailDexText",
               "-1",
               "",
               false},
        BoxRow{"network_down", "installer.exe", "", {"--network-down"}, "InternetFailDesText", "-2", "", true},
        // Headers, then nothing: thirty seconds without progress, on a tick count thirty times as fast.
        BoxRow{"stalled",
               "installer.exe",
               "installer.stall_ms = 600000\n",
               {"--fast-ticks", "30"},
               "InternetTimeoutDesText",
               "-3",
               "",
               true}),
    [](const ::testing::TestParamInfo<BoxRow>& info) { return std::string(info.param.name); });

// Install refused before anything is fetched: the check's box, and the window stays where it was.
enum class Before { Nothing, ProductRunning, FolderBlocked };

struct CheckRow {
    const char* name;
    Before before;
    std::vector<std::string> options;  // the probe's platform replacements
    const char* boxKey;
};

class SetupRoadCheck : public SetupRoad, public ::testing::WithParamInterface<CheckRow> {};

// A program of this root whose image name is the product's, until the row ends.
class RunningProduct {
public:
    RunningProduct()
    {
        const std::string folder =
            std::filesystem::temp_directory_path() / ("road-product-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        program_ = folder + "/Ravelmoor.exe";
        std::filesystem::copy_file("/bin/sleep", program_, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> args{program_, "60"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~RunningProduct()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(std::filesystem::path(program_).parent_path());
    }
    RunningProduct(const RunningProduct&) = delete;
    RunningProduct& operator=(const RunningProduct&) = delete;
    bool started() const { return pid_ > 0; }

private:
    std::string program_;
    pid_t pid_ = -1;
};

TEST_P(SetupRoadCheck, ShowsItsBoxAndFetchesNothing)
{
    const CheckRow& row = GetParam();
    RoadServices services("installer.exe", "", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    std::unique_ptr<RunningProduct> product;
    if (row.before == Before::ProductRunning) {
        product = std::make_unique<RunningProduct>();
        ASSERT_TRUE(product->started());
    }
    if (row.before == Before::FolderBlocked) {
        // A file where the maker's folder must go: the install folder cannot be made under it.
        std::wstring programFiles = platform::knownFolders().programFiles();
        while (!programFiles.empty() && programFiles.back() == L'\\') programFiles.pop_back();
        const std::string blocker = roadtest::HostPath(programFiles + L"\\Veskarodin");
        std::filesystem::create_directories(std::filesystem::path(blocker).parent_path());
        std::ofstream(blocker) << "not a folder";
    }
    const std::string box = Shot(std::string("road-check-") + row.name + ".png");
    std::vector<std::string> args = row.options;
    for (const char* step : {"--click", "install_btn", "--wait-box", "--box-shot", box.c_str(), "--box-click",
                             "btn_yes", "--wait-visible", "install_btn", "--quit-after", "500"})
        args.emplace_back(step);
    SetupRun setup(services->baseUrl(), args);
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--wait-box : done " + EnglishText(row.boxKey) + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("--wait-visible install_btn: done"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(box));
    EXPECT_EQ(RangedGets(*services), 0u);
    EXPECT_EQ(MissingInOrder(Events(*services), {"DownloaderInfo / BeginDownload001 / "}),
              "DownloaderInfo / BeginDownload001 / ");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SetupRoadCheck,
    ::testing::Values(CheckRow{"product_running", Before::ProductRunning, {}, "AppExistDesText"},
                      // The limit is "more than 300 MiB": exactly that is too little.
                      CheckRow{"no_space", Before::Nothing, {"--free-bytes", "314572800"}, "NoEnoughSpaceDesText"},
                      CheckRow{"folder_not_made", Before::FolderBlocked, {}, "PathErrorDesText"}),
    [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.name); });

// The installer that does not end in time, the one that cannot start and the one that fails: the
// same failure ending.
struct InstallerRow {
    const char* name;
    const char* behaviour;  // beside the download, read by the test installer; "" for none
    bool wine;              // false: nothing on PATH can run the installer
    const char* logLine;
};

class SetupRoadInstaller : public SetupRoad, public ::testing::WithParamInterface<InstallerRow> {};

TEST_P(SetupRoadInstaller, EndsWithTheTimeOutBoxAndTheFailedPage)
{
    const InstallerRow& row = GetParam();
    RoadServices services("installer.exe", "", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    if (*row.behaviour != '\0') {
        const std::string behaviour = roadtest::HostPath(DownloadPath() + L".behaviour");
        std::filesystem::create_directories(std::filesystem::path(behaviour).parent_path());
        std::ofstream(behaviour) << row.behaviour;
    }
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    if (!row.wine) setenv("PATH", ROAD_WINE_SHIM "/nothing-here", 1);
    const std::string box = Shot(std::string("road-installer-") + row.name + ".png");
    // 241 polls of a second's wait and a second's sleep, two hundred times faster.
    SetupRun setup(services->baseUrl(),
                   {"--fast-clock", "200", "--click", "install_btn", "--wait-box", "--box-shot", box, "--box-click",
                    "btn_yes", "--wait-visible", "start_app", "--quit-after", "500"});
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--wait-box : done " + EnglishText("InstallRunTimeOutDesText") + "\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("--wait-visible start_app: done"), std::string::npos) << output;
    EXPECT_EQ(output.find("shell open:"), std::string::npos) << "no product page after a failure\n" << output;
    const std::string log = RunLog();
    EXPECT_NE(log.find(row.logLine), std::string::npos) << log;
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, {"Download / 5.ProgramInstall / First", "DownloaderInfo / InstallFailed / ",
                                      "Download / 8.DownFail / *"}),
              "")
        << Joined(events);
    EXPECT_EQ(MissingInOrder(events, {"DownloaderInfo00 / InstallFinish001 / "}),
              "DownloaderInfo00 / InstallFinish001 / ");
    // Closing the box removed the installer and its task file.
    EXPECT_FALSE(std::filesystem::exists(roadtest::HostPath(DownloadPath())));
    EXPECT_FALSE(std::filesystem::exists(roadtest::HostPath(DownloadPath() + L".xml")));
    EXPECT_FALSE(std::filesystem::exists(roadtest::HostPath(InstallFolder(log) + L"\\Ravelmoor.exe")));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SetupRoadInstaller,
    ::testing::Values(InstallerRow{"time_out", "sleep=20", true, " Cmd nWaitSeconds timed out: 241"},
                      InstallerRow{"cannot_start", "", false, " Cmd start failed, error: "},
                      // Inno Setup's codes 1 to 8 are failures: nothing was installed.
                      InstallerRow{"exit_code_5", "exit=5", true, " Cmd exit code: 5"}),
    [](const ::testing::TestParamInfo<InstallerRow>& info) { return std::string(info.param.name); });

TEST_F(SetupRoad, PackageThatIsNoProgramIsKeptUncheckedAndShownInTheFileManager)
{
    RoadServices services("installer.exe", "installer.name = korvane_setup.zip\n", true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string end = Shot("road-package-end-page.png");
    SetupRun setup(services->baseUrl(), {"--click", "install_btn", "--wait-visible", "start_app", "--shot", end,
                                         "--click", "start_app", "--quit-after", "500"});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, std::regex("file manager: (.*)\n"))) << output;
    const std::string shown = match[1];
    EXPECT_EQ(roadtest::ReadHostFile(roadtest::HostPath(std::wstring(shown.begin(), shown.end()))),
              roadtest::ReadHostFile(roadtest::Fixture("installer.exe")));
    EXPECT_EQ(services->recordsFor("exception").size(), 0u);
    const std::vector<std::string> events = Events(*services);
    for (const char* never : {"DownloaderInfo00 / DownloadSuccess001 / ", "Download / 5.ProgramInstall / First"})
        EXPECT_EQ(MissingInOrder(events, {never}), never) << Joined(events);
    EXPECT_EQ(
        roadtest::MachineText(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Veskarodin Korvane}_is1",
                              L"DisplayVersion"),
        L"<missing>");
}

// The CDN's request cap: every answer of the CDN copy breaks off early, so its tasks need far more
// than three requests each. The second brand starts on the CDN URL (Downloader_type 2).
TEST_F(SetupRoad, CdnRequestCapSwitchesToTheSecondUrlAndCompletes)
{
    RoadServices services("installer.exe",
                          "installer.cdn = true\ninstaller.cdn_drop_after = 4096\ninstaller.downloader_type = 2\n",
                          true);
    ASSERT_TRUE(services.started()) << services->lastError();
    SetupRun setup(services->baseUrl(), ToEndPage, ROAD_SECOND_BRAND_SETUP);
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    EXPECT_NE(setup.output().find("--wait-visible start_app: done"), std::string::npos) << setup.output();
    const std::string log = RunLog();
    EXPECT_NE(log.find(" ---cdn fail:"), std::string::npos) << log;
    EXPECT_NE(log.find(" Use New Url: " + services->installerUrl("extra")), std::string::npos) << log;
    // The CDN copy was given up on; the second URL delivered the whole file.
    size_t cdnGets = 0;
    for (const auto& request : services->installerRequests())
        cdnGets += request.method == "GET" && request.path.rfind("/cdn.files/", 0) == 0;
    EXPECT_GT(cdnGets, 30u);
    EXPECT_EQ(roadtest::ReadHostFile(roadtest::HostPath(DownloadPath())),
              roadtest::ReadHostFile(roadtest::Fixture("installer.exe")));
    EXPECT_TRUE(std::filesystem::exists(roadtest::HostPath(InstallFolder(log) + L"\\Ravelmoor.exe"))) << log;
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, {"Download / 3.Downloading... / First", "Download / 3.Downloading... / First",
                                      "DownloadTime / Server / *", "DownloaderInfo00 / InstallFinish001 / "}),
              "")
        << Joined(events);
    EXPECT_EQ(MissingInOrder(events, {"DownloaderInfo00 / DownloaderFailed / *"}),
              "DownloaderInfo00 / DownloaderFailed / *");
}

}  // namespace
