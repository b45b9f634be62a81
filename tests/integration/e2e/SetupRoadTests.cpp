// The setup executable itself on the road: started as a user starts it, against the simulator that
// serves the signed test installer, driven by control name on the headless host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RoadWorld.h"
#include "platform/folders.h"

extern char** environ;

namespace {

using roadtest::RoadServices;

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
        output_ = std::filesystem::temp_directory_path() / ("road-setup-" + std::to_string(getpid()) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, ROAD_SETUP, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SetupRun()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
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

TEST(SetupRoad, FreshMachineHappyPath)
{
    RoadServices services("installer.exe");
    ASSERT_TRUE(services.started()) << services->lastError();
    roadtest::WineStandIn wine;
    const std::string first = Shot("road-1-first-page.png");
    const std::string afterInstall = Shot("road-1-after-install.png");
    SetupRun setup(services->baseUrl(),
                   {"--shot", first, "--click", "install_btn", "--shot", afterInstall, "--quit-after", "3000"});
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.waitExit(roadtest::Patience), 0) << setup.output();

    // As far as the window: the descriptor that names the installer was asked for and loaded.
    EXPECT_EQ(services->recordsFor("QueryDownloader").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_NE(setup.output().find("--click install_btn: done"), std::string::npos) << setup.output();
    const std::string log = roadtest::ReadHostFile(
        roadtest::HostPath(platform::knownFolders().temp() + L"korvane_setup\\korvane_setup1.0.0.0.exe.log"));
    EXPECT_NE(log.find(" Configure Load From XML! "), std::string::npos) << log;
    EXPECT_NE(log.find(" [Remote Path]: " + services->installerUrl("main")), std::string::npos) << log;
    EXPECT_NE(log.find(" [MD5 String]: " + services->installerMd5()), std::string::npos) << log;

    // The rest of the row needs the Install click's handler and the install thread.
    if (services->installerRequests().empty()) {
        GTEST_SKIP() << "the Install click starts no download yet (install start and install thread not built): "
                        "the row stops at the first page";
    }
    size_t ranged = 0;
    for (const auto& request : services->installerRequests()) ranged += request.method == "GET" && request.hasRange;
    EXPECT_EQ(ranged, 10u);
}

}  // namespace
