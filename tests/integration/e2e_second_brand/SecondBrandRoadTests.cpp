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
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "PrivateRoot.h"
#include "RoadWorld.h"
#include "platform/folders.h"
#include "platform/trust.h"

extern char** environ;

namespace {

testsupport::PrivateRoot privateRoot{"mirelda-road-"};

using roadtest::RoadServices;

constexpr char InstallerScenario[] = "installer.name = mirelda_setup.exe\n";

// One setup process with its output in a file; killed at the end if it still runs.
class SetupRun {
public:
    SetupRun(const std::string& services, std::vector<std::string> args)
    {
        args.insert(args.begin(), ROAD_SETUP);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"KORVANE_TEST_SERVICES=" + services};
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        static int runs = 0;
        output_ = std::filesystem::temp_directory_path() /
                  ("mirelda-road-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, ROAD_SETUP, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SetupRun()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(output_);
    }
    SetupRun(const SetupRun&) = delete;
    SetupRun& operator=(const SetupRun&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit code, or -1 when it still runs after `patience`.
    int waitExit(std::chrono::seconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!exited_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return exited_ ? exitCode_ : -1;
    }
    std::string output() const { return roadtest::ReadHostFile(output_.string()); }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    std::filesystem::path output_;
};

std::string Shot(const std::string& name)
{
    std::filesystem::create_directories(ROAD_SCREENSHOTS);
    const std::string file = std::string(ROAD_SCREENSHOTS) + "/" + name;
    std::filesystem::remove(file);
    return file;
}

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

// The English text of a language key, markup included, as the second brand's language file has it.
std::string EnglishText(const std::string& key)
{
    const std::string file = roadtest::ReadHostFile(std::string(ROAD_LANGUAGE_DIR) + "/language_english.xml");
    std::smatch match;
    if (!std::regex_search(file, match, std::regex("name=\"" + key + "\" text=\"([^\"]*)\""))) return "<" + key + ">";
    return match[1];
}

// The install folder the installer was given (/DIR="...\"), from the run log.
std::wstring InstallFolder(const std::string& log)
{
    std::smatch match;
    if (!std::regex_search(log, match, std::regex("/DIR=\"([^\"]*)\\\\\""))) return L"<none>";
    const std::string folder = match[1];
    return std::wstring(folder.begin(), folder.end());
}

// The events as the simulator received them: "category / action / label".
std::vector<std::string> Events(const simulator::MakerSimulator& services)
{
    std::vector<std::string> events;
    for (const auto& r : services.recordsFor("collect"))
        events.push_back(r.field("ec") + " / " + r.field("ea") + " / " + r.field("el"));
    return events;
}

// Where `expected` is not a subsequence of `events`: the first event not found in order, or "".
// An expected event ending in "*" matches any label (times depend on the machine).
std::string MissingInOrder(const std::vector<std::string>& events, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const std::string& e : expected) {
        const bool anyLabel = !e.empty() && e.back() == '*';
        const std::string head = anyLabel ? e.substr(0, e.size() - 1) : e;
        while (at < events.size() && (anyLabel ? events[at].compare(0, head.size(), head) != 0 : events[at] != e)) ++at;
        if (at == events.size()) return e;
        ++at;
    }
    return std::string();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

size_t Count(const std::vector<std::string>& events, const std::string& head)
{
    size_t n = 0;
    for (const std::string& e : events) n += e.compare(0, head.size(), head) == 0;
    return n;
}

std::string ProductStarts()
{
    std::wstring desktop = platform::knownFolders().desktop();
    while (!desktop.empty() && desktop.back() == L'\\') desktop.pop_back();
    return roadtest::ReadHostFile(
        roadtest::HostPath(desktop.substr(0, desktop.rfind(L'\\') + 1) + L"korvane-testproduct-starts.txt"));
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
