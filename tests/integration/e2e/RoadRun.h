// One run of a setup executable on the road, and what the road tests read of it: the screenshots,
// the language file's texts, the run log's install folder, the events the simulator received and the
// product's own record of its starts. Compiled into each road area with its own ROAD_SETUP,
// ROAD_SCREENSHOTS and ROAD_LANGUAGE_DIR.
#pragma once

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

#include "MakerSimulator.h"
#include "RoadWorld.h"

extern char** environ;

namespace roadtest {

// One setup process with its output in a file; killed at the end if it still runs.
class SetupRun {
public:
    SetupRun(const std::string& services, std::vector<std::string> args, const char* setup = ROAD_SETUP)
    {
        args.insert(args.begin(), setup);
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
                  ("road-setup-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, setup, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SetupRun()
    {
        kill();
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
    // As the power going off: no chance to save anything.
    void kill()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
        }
    }
    std::string output() const { return ReadHostFile(output_.string()); }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    std::filesystem::path output_;
};

// A fresh file name for a screenshot of this area.
std::string Shot(const std::string& name);
// The English text of a language key, markup included, as the brand's language file has it.
std::string EnglishText(const std::string& key);
// The install folder the installer was given (/DIR="...\"), from the run log.
std::wstring InstallFolder(const std::string& log);
// The events as the simulator received them: "category / action / label".
std::vector<std::string> Events(const simulator::MakerSimulator& services);
// Where `expected` is not a subsequence of `events`: the first event not found in order, or "".
// An expected event ending in "*" matches any label (times depend on the machine).
std::string MissingInOrder(const std::vector<std::string>& events, const std::vector<std::string>& expected);
std::string Joined(const std::vector<std::string>& lines);
// What the test product recorded of its starts, beside the user's folders.
std::string ProductStarts();

}  // namespace roadtest
