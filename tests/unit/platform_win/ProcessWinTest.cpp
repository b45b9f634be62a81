/*
 * Drives the platform process API by starting a helper executable that sits beside the test
 * binary, which reports back through its exit code or a UTF-8 file. runChild quotes every
 * argument, starts the child, waits up to a minute and returns its exit code, with -1 for any
 * failure on the way. The tests cover argument quoting and the working folder, exit codes,
 * STILL_ACTIVE while the child runs, start failures, the process list, and named mutexes seen
 * across processes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "UniqueTag.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/kernel.h"
#include "platform/process.h"
#include "TempFolder.h"

using namespace platform;

namespace {

// The helper's path is this module's folder, up to and including the last backslash, followed by
// the helper's file name.
std::wstring childPath()
{
    std::wstring self = knownFolders().modulePath();
    return self.substr(0, self.rfind(L'\\') + 1) + L"platform_win_child.exe";
}

// Starts the child with its arguments quoted; returns its exit code, or -1.
long runChild(const std::vector<std::wstring>& args, const std::wstring& workingFolder = {})
{
    StartRequest request;
    request.commandLine = quoteArgument(childPath());
    for (const std::wstring& a : args) request.commandLine += L" " + quoteArgument(a);
    request.workingFolder = workingFolder;
    std::unique_ptr<ProcessHandle> child;
    if (processes().start(request, &child) != err::Success) return -1;
    // The 60000 ms wait bounds a hung child; a time-out gives -1, the same as a failed start.
    if (child->wait(60000) != WaitResult::Exited) return -1;
    unsigned long code = 0;
    return child->exitCode(&code) ? static_cast<long>(code) : -1;
}

std::vector<std::string> readLines(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::vector<std::string> lines;
    // getline drops the newline the child writes after each line; binary mode keeps any CR from
    // being translated.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ProcessWin, ArgumentsArriveIntactInTheWorkingFolder)
{
    TempFolder temp;
    const std::wstring out = temp / L"args.txt";
    // These arguments stress quoting: a blank, embedded quotes, a trailing backslash that could
    // escape the closing quote, an empty argument and non-ASCII text.
    const std::vector<std::wstring> args = {
        L"plain",      L"with blank",
        L"say \"hi\"", L"C:\\Program Files\\App\\",
        L"",           L"Gr\u00fc\u00dfe \u4e2d\u6587 \u0416",
    };
    std::vector<std::wstring> command = {L"args", out};
    command.insert(command.end(), args.begin(), args.end());
    ASSERT_EQ(0, runChild(command, temp.path()));

    // The child's first line is its current folder, which lacks the trailing backslash that
    // TempFolder paths end with, so one character is cut.
    std::vector<std::string> expected = {wideToMultiByte(temp.path().substr(0, temp.path().size() - 1), CodePageUtf8)};
    for (const std::wstring& a : args) expected.push_back(wideToMultiByte(a, CodePageUtf8));
    EXPECT_EQ(expected, readLines(out));
}

TEST(ProcessWin, ExitCodesWaitsAndStartFailures)
{
    EXPECT_EQ(42, runChild({L"exit", L"42"}));

    StartRequest request;
    request.applicationName = childPath();
    // applicationName names the program, so the first command-line token is only argv[0] and need
    // not be a real path; sleep 1500 keeps the child alive well past the 10 ms wait.
    request.commandLine = L"child sleep 1500";
    std::unique_ptr<ProcessHandle> child;
    ASSERT_EQ(err::Success, processes().start(request, &child));
    EXPECT_NE(0u, child->id());
    EXPECT_EQ(WaitResult::TimedOut, child->wait(10));
    unsigned long code = 0;
    ASSERT_TRUE(child->exitCode(&code));
    EXPECT_EQ(259u, code);  // STILL_ACTIVE
    EXPECT_EQ(WaitResult::Exited, child->wait(60000));
    ASSERT_TRUE(child->exitCode(&code));
    EXPECT_EQ(0u, code);

    request = StartRequest{};
    // Starting a quoted path to a missing file must give FileNotFound and leave child empty.
    request.commandLine = L"\"C:\\no such folder\\missing.exe\"";
    EXPECT_EQ(err::FileNotFound, processes().start(request, &child));
    EXPECT_FALSE(child);
}

TEST(ProcessWin, ProcessListHoldsThisProcess)
{
    const std::vector<ProcessEntry> all = processes().list();
    auto self =
        std::find_if(all.begin(), all.end(), [](const ProcessEntry& e) { return e.id == processes().currentId(); });
    ASSERT_NE(all.end(), self);
    const std::wstring module = knownFolders().modulePath();
    EXPECT_EQ(module.substr(module.rfind(L'\\') + 1), self->imageName);
}

TEST(ProcessWin, NamedMutexIsSeenByThisAndOtherProcesses)
{
    const std::wstring name = L"KorvaneTestMutex_" + testsupport::uniqueTag();
    bool existed = true;
    Win32Error error = 1;
    // existed and error start at values the call must overwrite, so the checks show that both
    // outputs were set.
    auto first = kernelObjects().createMutex(name, &existed, &error);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_EQ(err::Success, error);

    auto second = kernelObjects().createMutex(name, &existed, &error);
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    // The child asks for the same name while this process holds it, so it ends with 183.
    EXPECT_EQ(183, runChild({L"mutex", name}));

    // Both handles are closed before the last check; the child sees the name as new only once no
    // handle remains.
    second.reset();
    first.reset();
    EXPECT_EQ(0, runChild({L"mutex", name})) << "the name is free once every handle is closed";
}
