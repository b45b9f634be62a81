// Processes on Linux: Windows image names in the process list, files that are no programs,
// handles that stay with the parent, and a desktop that is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
