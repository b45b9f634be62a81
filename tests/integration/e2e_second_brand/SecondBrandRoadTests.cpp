// The second brand's setup executable on the road: started as a user starts it, against the
// simulator serving the signed test installer under the second brand's name and answering its
// downloader's descriptor request, driven by control name on the headless host. Each row is one
// run in its own Windows-like root; the assertions look at what the run left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "PrivateRoot.h"
#include "RoadRun.h"
#include "RoadWorld.h"
#include "platform/folders.h"
#include "platform/trust.h"

extern char** environ;

namespace {

testsupport::PrivateRoot privateRoot{"mirelda-road-"};

using roadtest::EnglishText;
using roadtest::Events;
using roadtest::InstallFolder;
using roadtest::Joined;
using roadtest::MissingInOrder;
using roadtest::ProductStarts;
using roadtest::RoadServices;
using roadtest::SetupRun;
using roadtest::Shot;

constexpr char InstallerScenario[] = "installer.name = mirelda_setup.exe\n";

// The package is named after the descriptor's download URL: the second brand's installer.
std::wstring DownloadPath()
{
    return platform::knownFolders().temp() + L"mirelda_setup\\mirelda_setup1.0.0.0.exe";
}

std::string HostDownload(const wchar_t* suffix = L"")
{
    return roadtest::HostPath(DownloadPath() + suffix);
}

std::string RunLog()
{
    return roadtest::ReadHostFile(HostDownload(L".log"));
}

size_t Count(const std::vector<std::string>& events, const std::string& head)
{
    size_t n = 0;
    for (const std::string& e : events) n += e.compare(0, head.size(), head) == 0;
    return n;
}

// The setup's own record of the product's language, under the product name of the descriptor.
std::wstring ProductLanguage()
{
    return roadtest::MachineText(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Mirelda Pellacor}_is1",
                                 L"Inno Setup: Language");
}

// Each row's world: the test CA trusted (the signature check and the report's TLS), "wine" on PATH.
class SecondBrandRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::trust().addTrustedRoot(roadtest::ReadHostFile(roadtest::Fixture("ca/ca.pem"))));
    }
    roadtest::WineStandIn wine_;
};

TEST_F(SecondBrandRoad, DownloadsVerifiesInstallsAndStartsTheProduct)
{
    RoadServices services("installer.exe", InstallerScenario, true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string first = Shot("mirelda-road-first-page.png");
    const std::string end = Shot("mirelda-road-end-page.png");
    SetupRun setup(services->baseUrl(), {"--shot", first, "--click", "install_btn", "--wait-visible", "start_app",
                                         "--shot", end, "--click", "start_app"});
    ASSERT_TRUE(setup.started());
    // The launch window ends the process once the product has started.
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--wait-visible start_app: done"), std::string::npos) << output;
    EXPECT_NE(output.find("--click start_app: done"), std::string::npos) << output;
    EXPECT_EQ(output.find("system box:"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(end));

    // It asked for its own downloader and site, and reports its own version.
    const auto queries = services->recordsFor("QueryDownloader");
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries[0].field("SoftWareID"), "00000217");
    EXPECT_EQ(queries[0].field("SiteID"), "00000128");
    const std::string log = RunLog();
    EXPECT_NE(log.find(" Downloader version: 2.6.7.0"), std::string::npos) << log;

    // Downloaded byte-identical and kept, with the marker its MD5 check leaves for the next run.
    const std::string installer = roadtest::ReadHostFile(roadtest::Fixture("installer.exe"));
    EXPECT_EQ(roadtest::ReadHostFile(HostDownload()), installer);
    EXPECT_EQ(roadtest::ReadHostFile(HostDownload(L".db")), "1.0.0.0###" + services->installerMd5());

    // Installed silently into the second brand's folder, the product's language beside its entry.
    EXPECT_NE(log.find(" /VERYSILENT /SP- /NORESTART /DIR=\""), std::string::npos) << log;
    const std::wstring folder = InstallFolder(log);
    std::wstring programFiles = platform::knownFolders().programFiles();
    if (!programFiles.empty() && programFiles.back() == L'\\') programFiles.pop_back();
    EXPECT_EQ(folder, programFiles + L"\\Mirelda\\Mirelda Pellacor") << log;
    EXPECT_TRUE(std::filesystem::exists(roadtest::HostPath(folder + L"\\Ravelmoor.exe"))) << log;
    EXPECT_EQ(ProductLanguage(), L"en");
    EXPECT_EQ(services->recordsFor("exception").size(), 0u);

    // Start: the launch window started the installed product.
    const std::string starts = ProductStarts();
    EXPECT_NE(starts.find("Ravelmoor.exe"), std::string::npos) << starts;

    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events,
                             {
                                 "DownloaderInfo / BeginDownload001 / ",
                                 "Download / 3.Downloading... / First",
                                 "DownloadTime / Server / *",
                                 "DownloaderInfo00 / DownloadSuccess001 / ",
                                 "Download / 4.DownFinsh / First",
                                 "Download / 6.ProgramFinsh / First",
                                 "DownloaderInfo00 / Start001 / ",
                                 "Download / 7.ProgramLaunch / ",
                             }),
              "")
        << Joined(events);
    EXPECT_EQ(MissingInOrder(events, {"CrashRate / Close / "}), "") << Joined(events);
}

// An installer that ends with a failure code (Inno Setup's 1 to 8) installed nothing: the failure
// ending of an installer that could not run, and nothing is opened or started.
TEST_F(SecondBrandRoad, AnInstallerThatFailsEndsOnTheFailedPage)
{
    RoadServices services("installer.exe", InstallerScenario, true);
    ASSERT_TRUE(services.started()) << services->lastError();
    std::filesystem::create_directories(std::filesystem::path(HostDownload()).parent_path());
    std::ofstream(HostDownload(L".behaviour")) << "exit=5";
    const std::string failed = Shot("mirelda-road-failed-installer.png");
    SetupRun setup(services->baseUrl(), {"--click", "install_btn", "--wait-box", "--box-click", "btn_yes",
                                         "--wait-visible", "start_app", "--shot", failed, "--quit-after", "500"});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--wait-box : done " + EnglishText("InstallRunTimeOutDesText") + "\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("--wait-visible start_app: done"), std::string::npos) << output;
    EXPECT_EQ(output.find("shell open:"), std::string::npos) << output;
    EXPECT_NE(RunLog().find(" Cmd exit code: 5"), std::string::npos) << RunLog();
    EXPECT_EQ(ProductLanguage(), L"<missing>");
    EXPECT_FALSE(std::filesystem::exists(HostDownload()));
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(MissingInOrder(events, {"Download / 5.ProgramInstall / First", "DownloaderInfo / InstallFailed / ",
                                      "Download / 8.DownFail / *"}),
              "")
        << Joined(events);
    EXPECT_EQ(Count(events, "DownloaderInfo00 / InstallFinish001 / "), 0u) << Joined(events);
}

// The failure endings, one run each: a box, the failed page, nothing installed, and the one
// download attempt this build makes.
struct FailureRow {
    const char* name;
    const char* fixture;   // served as the installer
    const char* scenario;  // simulator lines besides the installer's name
    const char* boxKey;    // language key of the box's description
    const char* report;    // exception_code reported, "" for none
};

class SecondBrandRoadFailure : public SecondBrandRoad, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(SecondBrandRoadFailure, ShowsItsBoxAfterOneAttemptAndInstallsNothing)
{
    const FailureRow& row = GetParam();
    RoadServices services(row.fixture, std::string(InstallerScenario) + row.scenario, true);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string box = Shot(std::string("mirelda-road-box-") + row.name + ".png");
    const std::string failed = Shot(std::string("mirelda-road-failed-") + row.name + ".png");
    SetupRun setup(services->baseUrl(),
                   {"--click", "install_btn", "--wait-box", "--box-shot", box, "--box-click", "btn_yes",
                    "--wait-visible", "start_app", "--shot", failed, "--quit-after", "500"});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();
    const std::string output = setup.output();
    EXPECT_NE(output.find("--wait-box : done " + EnglishText(row.boxKey) + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("--wait-visible start_app: done"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(box));
    EXPECT_TRUE(std::filesystem::exists(failed));

    const auto reports = services->recordsFor("exception");
    if (*row.report == '\0') {
        EXPECT_EQ(reports.size(), 0u);
    } else {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].body, std::string("pid=217&type=2&exception_code=") + row.report);
    }
    EXPECT_FALSE(std::filesystem::exists(HostDownload()));
    EXPECT_FALSE(std::filesystem::exists(HostDownload(L".xml")));
    EXPECT_EQ(RunLog().find(" [Start Install CmdLine]: "), std::string::npos);
    EXPECT_EQ(ProductLanguage(), L"<missing>");

    // One attempt, whatever its ending: no automatic retry.
    const std::vector<std::string> events = Events(*services);
    EXPECT_EQ(Count(events, "Download / 3.Downloading... / "), 1u) << Joined(events);
    EXPECT_EQ(Count(events, "Download / 8.DownFail / "), 1u) << Joined(events);
    for (const std::string& e : events) EXPECT_EQ(e.find("AutoRetry"), std::string::npos) << e;
    EXPECT_EQ(RunLog().find("The Retry Frequency is"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SecondBrandRoadFailure,
    ::testing::Values(FailureRow{"tampered", "tampered.exe", "", "MD5FailDesText", "Hash_Check_Fail_Cfg1"},
                      FailureRow{"server_down", "installer.exe",
                                 "installer.fail_first = 100000\ninstaller.fail_status = 503\n", "UrlFailDexText", ""}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

}  // namespace
