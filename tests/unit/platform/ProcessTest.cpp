// Starting programs by Windows command line: what the child receives, exit codes, waits and errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace platform;

namespace {

// Splits UTF-8 text into wide lines at each newline; text after the last newline is dropped, so
// every line of the helper's output must end with one.
std::vector<std::wstring> lines(const std::string& utf8)
{
    std::vector<std::wstring> out;
    const std::wstring text = multiByteToWide(utf8, CodePageUtf8);
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    return out;
}

// Strips trailing slashes or backslashes but keeps a single-character path such as a bare root, so
// both sides compare alike with or without a final separator.
std::wstring withoutTrailingSeparator(std::wstring path)
{
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// Starts the command, waits up to 60 s and stores the exit code; a start error is returned as it
// is, while a wait that does not end or an unreadable code both give WaitTimeout.
Win32Error run(const std::wstring& commandLine, unsigned long* code, const std::wstring& folder = L"",
               const std::wstring& application = L"")
{
    StartRequest request;
    request.applicationName = application;
    request.commandLine = commandLine;
    request.workingFolder = folder;
    std::unique_ptr<ProcessHandle> child;
    const Win32Error error = processes().start(request, &child);
    if (error != err::Success) return error;
    if (child->wait(60000) != WaitResult::Exited || !child->exitCode(code)) return err::WaitTimeout;
    return err::Success;
}

TEST(Processes, ArgumentsFolderAndCommandLineArriveIntact)
{
    const std::wstring folder = platformtest::freshFolder();
    const std::wstring out = folder + L"args.txt";
    // Each argument tests quoting: spaces, embedded quotes, trailing backslashes before a closing
    // quote, an empty argument and non-ASCII text.
    const std::vector<std::wstring> arguments{
        L"plain", L"two words", L"say \"hi\"", L"trailing\\", L"C:\\Program Files\\x\\", L"", L"\x4e2d\x6587 \x00e9",
    };
    std::wstring commandLine = quoteArgument(platformtest::helperPath()) + L" args " + quoteArgument(out);
    for (const std::wstring& a : arguments) commandLine += L" " + quoteArgument(a);

    unsigned long code = 99;
    ASSERT_EQ(run(commandLine, &code, folder), err::Success);
    EXPECT_EQ(code, 0u);
    // The helper writes the full command line, then its working folder, then one line per argument
    // after the output path.
    const std::vector<std::wstring> got = lines(platformtest::readFile(out));
    ASSERT_EQ(got.size(), 2 + arguments.size());
    EXPECT_EQ(got[0], commandLine);
    // The folder is compared in host form, since the child reports the host path of its working
    // folder.
    EXPECT_EQ(withoutTrailingSeparator(got[1]),
              withoutTrailingSeparator(multiByteToWide(fileSystem().hostPath(folder), CodePageUtf8)));
    EXPECT_EQ(std::vector<std::wstring>(got.begin() + 2, got.end()), arguments);
}

TEST(Processes, TheApplicationNameWinsOverTheFirstWord)
{
    const std::wstring out = platformtest::freshFolder() + L"args.txt";
    StartRequest request;
    request.applicationName = platformtest::helperPath();
    // The first word names a program that does not exist; the helper runs because the application
    // name is used, while the command line reaches it unchanged.
    request.commandLine = L"\"C:\\Program Files\\App\\app.exe\" args " + quoteArgument(out) + L" x";
    std::unique_ptr<ProcessHandle> child;
    ASSERT_EQ(processes().start(request, &child), err::Success);
    ASSERT_EQ(child->wait(60000), WaitResult::Exited);
    const std::vector<std::wstring> got = lines(platformtest::readFile(out));
    // The command line, the working folder and the one argument x.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], request.commandLine);
    EXPECT_EQ(got[2], L"x");
}

TEST(Processes, ExitCodesAndWaitsWithATimeOut)
{
    unsigned long code = 0;
    ASSERT_EQ(run(quoteArgument(platformtest::helperPath()) + L" exit 7", &code), err::Success);
    EXPECT_EQ(code, 7u);

    StartRequest request;
    request.commandLine = quoteArgument(platformtest::helperPath()) + L" sleep 3000";
    std::unique_ptr<ProcessHandle> child;
    ASSERT_EQ(processes().start(request, &child), err::Success);
    EXPECT_NE(child->id(), 0u);
    // After a 50 ms wait the three-second sleep is still running; exitCode still succeeds and
    // gives 259, the code seen before the child ends, and then gives 0 once it has exited.
    EXPECT_EQ(child->wait(50), WaitResult::TimedOut);
    ASSERT_TRUE(child->exitCode(&code));
    EXPECT_EQ(code, 259u);
    EXPECT_EQ(child->wait(WaitInfinite), WaitResult::Exited);
    ASSERT_TRUE(child->exitCode(&code));
    EXPECT_EQ(code, 0u);
}

TEST(Processes, StartFailuresGiveTheSystemCodes)
{
    const std::wstring folder = platformtest::freshFolder();
    unsigned long code = 0;
    EXPECT_EQ(run(L"\"" + folder + L"missing.exe\"", &code), err::FileNotFound);
    const std::wstring inMissingFolder = folder + L"no such folder\\app.exe";
    // A missing folder in the command line reports FileNotFound; named as the application it gives
    // PathNotFound, and a missing working folder gives DirectoryName.
    EXPECT_EQ(run(L"\"" + inMissingFolder + L"\" /S", &code), err::FileNotFound);
    EXPECT_EQ(run(L"\"" + inMissingFolder + L"\" /S", &code, L"", inMissingFolder), err::PathNotFound);
    EXPECT_EQ(run(quoteArgument(platformtest::helperPath()) + L" exit 0", &code, folder + L"missing\\"),
              err::DirectoryName);
}

}  // namespace
