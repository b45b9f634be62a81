// Processes on Linux: Windows image names in the process list, processes of other roots left out
// of it, files that are no programs, handles that stay with the parent, and a desktop that is not there.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace platform;

namespace {

TEST(PosixProcesses, ListShowsTheWindowsImageNameOfAStartedProgram)
{
    // Longer than the kernel's 15-byte command name, with a blank.
    const std::wstring folder = L"C:\\Program Files\\Korvane Test\\";
    const std::wstring program = folder + L"Korvane Product Launcher.exe";
    ASSERT_EQ(fileSystem().createDirectoryTree(folder), err::Success);
    ASSERT_TRUE(platformtest::writeFile(program, platformtest::readFile(platformtest::helperPath())));
    ASSERT_EQ(chmod(fileSystem().hostPath(program).c_str(), 0755), 0);

    const std::wstring signals = platformtest::freshFolder();
    StartRequest request;
    request.commandLine = L"\"" + program + L"\" mutex listed " + quoteArgument(signals + L"ready") + L" " +
                          quoteArgument(signals + L"release");
    request.workingFolder = folder;
    std::unique_ptr<ProcessHandle> child;
    ASSERT_EQ(processes().start(request, &child), err::Success);
    ASSERT_TRUE(platformtest::waitForFile(signals + L"ready"));

    bool listed = false;
    bool self = false;
    for (const ProcessEntry& entry : processes().list()) {
        if (entry.id == child->id()) {
            EXPECT_EQ(entry.imageName, L"Korvane Product Launcher.exe");
            listed = true;
        }
        if (entry.id == processes().currentId()) {
            EXPECT_EQ(entry.imageName, L"platform_tests");
            self = true;
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(self);
    ASSERT_TRUE(platformtest::writeFile(signals + L"release", ""));
    ASSERT_EQ(child->wait(60000), WaitResult::Exited);
}

// A program started outside the platform layer, with `root` as its KORVANE_ROOT ("" for none).
pid_t SpawnSleeper(const std::string& root)
{
    std::vector<std::string> environment{"KORVANE_IMAGE_NAME=Ravelmoor.exe"};
    if (!root.empty()) environment.push_back("KORVANE_ROOT=" + root);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {program, seconds, nullptr};
    pid_t pid = -1;
    return posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// Each root is a machine of its own: the product running for another test is not running here.
TEST(PosixProcesses, ListShowsOnlyTheProcessesOfThisRoot)
{
    const std::string here = std::getenv("KORVANE_ROOT") ? std::getenv("KORVANE_ROOT") : "";
    ASSERT_FALSE(here.empty());
    const pid_t ours = SpawnSleeper(here);
    const pid_t theirs = SpawnSleeper(here + "-elsewhere");
    const pid_t rootless = SpawnSleeper("");
    ASSERT_GT(ours, 0);
    ASSERT_GT(theirs, 0);
    ASSERT_GT(rootless, 0);
    bool oursListed = false;
    bool othersListed = false;
    for (const ProcessEntry& entry : processes().list()) {
        oursListed |= entry.id == static_cast<unsigned long>(ours);
        othersListed |=
            entry.id == static_cast<unsigned long>(theirs) || entry.id == static_cast<unsigned long>(rootless);
    }
    for (pid_t pid : {ours, theirs, rootless}) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(oursListed);
    EXPECT_FALSE(othersListed);
}

TEST(PosixProcesses, AFileThatIsNoProgramIsABadFormat)
{
    const std::wstring path = platformtest::freshFolder() + L"setup.exe";
    ASSERT_TRUE(platformtest::writeFile(path, "not a program"));
    StartRequest request;
    request.commandLine = L"\"" + path + L"\"";
    std::unique_ptr<ProcessHandle> child;
    EXPECT_EQ(processes().start(request, &child), err::BadExeFormat);
    EXPECT_FALSE(child);
}

TEST(PosixProcesses, HandlesAreInheritedOnlyWhenAsked)
{
    const int fd = open("/dev/null", O_RDONLY);  // no close-on-exec, as a library might leave one
    ASSERT_GE(fd, 0);
    const int leaked = fcntl(fd, F_DUPFD, 200);
    close(fd);
    ASSERT_GE(leaked, 200);

    const std::wstring folder = platformtest::freshFolder();
    for (bool inherit : {false, true}) {
        const std::wstring out = folder + (inherit ? L"inherited.txt" : L"closed.txt");
        const std::string hostOut = fileSystem().hostPath(out);
        StartRequest request;
        request.commandLine = L"Z:\\bin\\sh -c \"test -e /proc/self/fd/" + std::to_wstring(leaked) +
                              L" && echo open > " + multiByteToWide(hostOut, CodePageUtf8) + L" || echo closed > " +
                              multiByteToWide(hostOut, CodePageUtf8) + L"\"";
        request.inheritHandles = inherit;
        std::unique_ptr<ProcessHandle> child;
        ASSERT_EQ(processes().start(request, &child), err::Success);
        ASSERT_EQ(child->wait(60000), WaitResult::Exited);
        EXPECT_EQ(platformtest::readFile(out), inherit ? "open\n" : "closed\n");
    }
    close(leaked);
}

TEST(PosixProcesses, NothingOpensWithoutADesktop)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) {
        GTEST_SKIP() << "a display is there; this test must not open anything";
    }
    const std::wstring file = platformtest::freshFolder() + L"package.apk";
    ASSERT_TRUE(platformtest::writeFile(file, "x"));
    EXPECT_FALSE(processes().showInFileManager(file));
    EXPECT_FALSE(processes().shellOpen(L"explorer.exe", L"/select, " + file));
    EXPECT_FALSE(processes().shellOpen(L"https://example.invalid/", L""));
}

}  // namespace
