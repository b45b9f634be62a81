// Real setup processes against the simulator: what a run leaves in its run log, and the
// single-instance guard between two setups of the same and of different downloader ids, and the
// second brand's guard by window class.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "SetupWorld.h"
#include "TestHttpServer.h"
#include "platform/folders.h"

extern char** environ;

namespace {

using setuptest::SetupWorld;

// One setup process; killed at the end if it still runs.
class SetupProcess {
public:
    SetupProcess(std::vector<std::string> args, std::vector<std::string> env, const char* program = SETUP_PROBE)
    {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = env;
        environment.push_back("KORVANE_TEST_SERVICES=" + SetupWorld::get().servicesUrl());
        for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        output_ = std::filesystem::temp_directory_path() /
                  ("setup-out-" + std::to_string(getpid()) + "-" + std::to_string(counter_++) + ".txt");
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SetupProcess()
    {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(output_);
    }
    bool started() const { return pid_ > 0; }
    bool running()
    {
        if (pid_ <= 0 || exited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !exited_;
    }
    // The exit code, or -1 when it still runs after `patience`.
    int waitExit(std::chrono::seconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return running() ? -1 : exitCode_;
    }
    std::string output() const { return setuptest::readFile(output_.string()); }

private:
    static inline int counter_ = 0;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    std::filesystem::path output_;
};

bool WaitForFile(const std::string& file)
{
    const auto deadline = std::chrono::steady_clock::now() + setuptest::Patience;
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::filesystem::exists(file);
}

// The service's descriptor names an installer: the run log goes to the temporary folder.
void ServeInstallerDescriptor()
{
    simulator::RouteScenario reply;
    reply.hasBody = true;
    reply.body =
        "<Downloader><Downloader_id>141</Downloader_id><Software_id>6</Software_id><Site_id>101</Site_id>"
        "<Software_name>Veskarodin Korvane</Software_name><Software_version>1.0.0.0</Software_version>"
        "<Download_url>http://127.0.0.1:9/downloads/korvane_setup.exe</Download_url>"
        "<Extra_download_url>http://127.0.0.1:9/downloads/extra/korvane_setup.exe</Extra_download_url></Downloader>";
    SetupWorld::get().services().setRoute("QueryDownloader", reply);
}

std::string RunLogFile()
{
    return setuptest::hostPath(platform::knownFolders().temp() + L"korvane_setup\\korvane_setup1.0.0.0.exe.log");
}

std::string Screenshot(const std::string& name)
{
    std::filesystem::create_directories(SCREENSHOT_DIR);
    const std::string file = std::string(SCREENSHOT_DIR) + "/" + name;
    std::filesystem::remove(file);
    return file;
}

TEST(SetupProcess, RunWritesTheSetUpLinesToTheRunLogBesideThePackage)
{
    ServeInstallerDescriptor();
    std::filesystem::remove(RunLogFile());
    const std::string picture = Screenshot("setup-english.png");
    SetupProcess setup({"--headless", "--screenshot", picture, "--quit-after", "2000"}, {});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(setuptest::Patience), 0);
    // "test", then the firewall registration's lines: this system lists no authorised applications.
    EXPECT_EQ(setup.output().rfind("testget_AuthorizedApplications failed: 0x80004001\n"
                                   "WindowsFirewallAppIsEnabled failed: 0x80004001\n",
                                   0),
              0u)
        << setup.output();
    const std::string log = setuptest::readFile(RunLogFile());
    for (const char* line : {"--[Thread](", " Configure Load From XML! ", " Downloader version: ", " Screen: ",
                             " Request For Product Config -- [Downloader Id]: 141 [Site Id]: 101 [Language Id]: 1033",
                             " [Software Name]: Veskarodin Korvane"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(std::filesystem::exists(picture));
}

TEST(SetupProcess, SecondSetupOfTheSameIdExitsUnseenAfterItsSetUp)
{
    ServeInstallerDescriptor();
    std::filesystem::remove(RunLogFile());
    SetupWorld& world = SetupWorld::get();
    world.services().clearRecords();
    const std::string firstPicture = Screenshot("first.png");
    SetupProcess first({"--headless", "--screenshot", firstPicture}, {});
    ASSERT_TRUE(WaitForFile(firstPicture));

    const std::string secondPicture = Screenshot("second-same-id.png");
    SetupProcess second({"--headless", "--screenshot", secondPicture}, {});
    EXPECT_EQ(second.waitExit(setuptest::Patience), 0);
    EXPECT_FALSE(std::filesystem::exists(secondPicture)) << "the second window was shown";
    EXPECT_TRUE(first.running());
    // The second ran its whole set-up first: its descriptor request and its lines in the run log
    // they share.
    EXPECT_EQ(world.services().recordsFor("QueryDownloader").size(), 2u);
    const std::string log = setuptest::readFile(RunLogFile());
    const std::string request = " Request For Product Config -- ";
    const size_t firstRequest = log.find(request);
    ASSERT_NE(firstRequest, std::string::npos);
    const size_t secondRequest = log.find(request, firstRequest + 1);
    ASSERT_NE(secondRequest, std::string::npos) << log;
    EXPECT_NE(log.find(" Already exist instance, id is: 141", secondRequest), std::string::npos) << log;
}

TEST(SetupProcess, SetupsOfDifferentIdsRunSideBySide)
{
    ServeInstallerDescriptor();
    const std::string firstPicture = Screenshot("first-141.png");
    SetupProcess first({"--headless", "--screenshot", firstPicture}, {});
    ASSERT_TRUE(WaitForFile(firstPicture));
    const std::string secondPicture = Screenshot("second-142.png");
    SetupProcess second({"--headless", "--screenshot", secondPicture}, {"KORVANE_TEST_ARCHIVE=" OTHER_SKIN_ARCHIVE});
    ASSERT_TRUE(WaitForFile(secondPicture));
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
}

// The run logs and traces in the user's folders of the root (temporary folder, desktop).
std::set<std::string> LogFiles()
{
    std::set<std::string> found;
    for (const std::wstring& folder : {platform::knownFolders().temp(), platform::knownFolders().desktop()}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(setuptest::hostPath(folder), error))
            if (entry.path().extension() == ".log") found.insert(entry.path().string());
    }
    return found;
}

// The second brand looks for a setup window before anything else: it brings the window to the
// front and ends, with nothing but the console's "test": no firewall registration (it prints its
// lines on every path), no run-log line (which would also reach standard output), no run log or
// trace file, no request and no event. Any setup window counts, the first brand's included.
TEST(SetupProcess, SecondBrandStartRaisesTheShownSetupAndLeavesNoTrace)
{
    ServeInstallerDescriptor();
    struct Row {
        const char* name;
        const char* running;
        const char* picture;
    };
    for (const Row& row :
         {Row{"second brand", SECOND_BRAND_PROBE, "shown-2.png"}, Row{"first brand", SETUP_PROBE, "shown-1.png"}}) {
        SCOPED_TRACE(row.name);
        const std::string picture = Screenshot(row.picture);
        SetupProcess first({"--headless", "--screenshot", picture}, {}, row.running);
        ASSERT_TRUE(WaitForFile(picture));
        // The shown window saves its picture again when it is brought back.
        std::filesystem::remove(picture);
        const std::set<std::string> logs = LogFiles();

        // The second start talks to its own server: every request it made would land there.
        testsupport::TestHttpServer quiet;
        ASSERT_TRUE(quiet.start());
        SetupProcess second({"debug", "--headless", "--screenshot", picture + ".second.png"},
                            {"KORVANE_TEST_SERVICES=http://127.0.0.1:" + std::to_string(quiet.port())},
                            SECOND_BRAND_PROBE);
        EXPECT_EQ(second.waitExit(setuptest::Patience), 0);
        EXPECT_EQ(second.output(), "test");
        EXPECT_TRUE(WaitForFile(picture)) << "the shown setup was not brought to the front";
        EXPECT_FALSE(std::filesystem::exists(picture + ".second.png")) << "the second window was shown";
        EXPECT_EQ(quiet.requestCount(), 0u);
        EXPECT_EQ(LogFiles(), logs);
        EXPECT_TRUE(first.running());
    }
}

TEST(SetupProcess, SecondBrandStartsAloneWhenNoSetupWindowExists)
{
    ServeInstallerDescriptor();
    const std::string picture = Screenshot("second-brand-alone.png");
    SetupProcess alone({"--headless", "--screenshot", picture}, {}, SECOND_BRAND_PROBE);
    ASSERT_TRUE(WaitForFile(picture));
    EXPECT_TRUE(alone.running());
    EXPECT_NE(alone.output().find(" Downloader version: 2.6.7.0"), std::string::npos) << alone.output();
}

// Both brands' main window in two languages, kept in the build folder to be looked at: every
// picture differs from the others (brand skin, language texts).
TEST(SetupProcess, BothBrandsShowTheirMainWindowInEachLanguage)
{
    ServeInstallerDescriptor();
    std::vector<std::string> pictures;
    for (const auto& [brand, program] : {std::pair<std::string, const char*>{"korvane", SETUP_PROBE},
                                         std::pair<std::string, const char*>{"mirelda", SECOND_BRAND_PROBE}}) {
        for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
            const std::string picture = Screenshot("brand-" + brand + "-" + std::string(locale, 2) + ".png");
            // The picture is complete once the setup has ended.
            SetupProcess setup({"--headless", "--screenshot", picture, "--quit-after", "300"},
                               {std::string("LC_ALL=") + locale, std::string("LANG=") + locale}, program);
            ASSERT_EQ(setup.waitExit(setuptest::Patience), 0) << picture;
            ASSERT_TRUE(std::filesystem::exists(picture)) << picture;
            pictures.push_back(setuptest::readFile(picture));
            EXPECT_GT(pictures.back().size(), 1000u) << picture;
        }
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j;
}

}  // namespace
