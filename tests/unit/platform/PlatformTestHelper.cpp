// The child program of the platform tests. Modes:
//   args <file>                       writes its arguments, raw command line and folder to <file>
//   exit <code>                       exits with <code>
//   sleep <ms>                        sleeps, then exits with 0
//   mutex <name> <ready> <release>    holds the named mutex, writes "1"/"0" (name was taken) to
//                                     <ready>, and ends when <release> exists (at most 60 s)
//   registry <prefix> <count>         writes <count> values <prefix>-<i> under the test key
// Files are Windows paths; text is written as UTF-8.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/registry.h"

namespace {

const wchar_t TestKey[] = L"Software\\KorvanePlatformTests\\Concurrent";

std::vector<std::wstring> arguments(int argc, char** argv, std::wstring* raw)
{
    std::vector<std::wstring> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    *raw = GetCommandLineW();
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) args.push_back(list[i]);
    LocalFree(list);
#else
    const char* line = std::getenv("KORVANE_COMMAND_LINE");
    *raw = line ? platform::multiByteToWide(line, platform::CodePageUtf8) : L"";
    for (int i = 0; i < argc; ++i) args.push_back(platform::multiByteToWide(argv[i], platform::CodePageUtf8));
#endif
    return args;
}

std::wstring currentFolder()
{
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
    return std::wstring(buffer, n);
#else
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? platform::multiByteToWide(buffer, platform::CodePageUtf8) : L"";
#endif
}

bool writeText(const std::wstring& path, const std::wstring& text)
{
    platform::FileSystem& files = platform::fileSystem();
    const std::wstring temp = path + L".part";
    platform::UniqueFile file(files.openFile(temp, "wb"));
    if (!file) return false;
    const std::string bytes = platform::wideToMultiByte(text, platform::CodePageUtf8);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    file.reset();
    return files.replaceFile(temp, path);
}

}  // namespace

int main(int argc, char** argv)
{
    std::wstring raw;
    const std::vector<std::wstring> args = arguments(argc, argv, &raw);
    if (args.size() < 2) return 100;
    const std::wstring& mode = args[1];

    if (mode == L"args" && args.size() >= 3) {
        // One line per item: the raw command line, the folder, then every argument after the mode.
        std::wstring text = raw + L"\n" + currentFolder() + L"\n";
        for (size_t i = 3; i < args.size(); ++i) text += args[i] + L"\n";
        return writeText(args[2], text) ? 0 : 101;
    }
    if (mode == L"exit" && args.size() >= 3) {
        return std::atoi(platform::wideToMultiByte(args[2], platform::CodePageUtf8).c_str());
    }
    if (mode == L"sleep" && args.size() >= 3) {
        const int ms = std::atoi(platform::wideToMultiByte(args[2], platform::CodePageUtf8).c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    if (mode == L"mutex" && args.size() >= 5) {
        bool existed = false;
        platform::Win32Error error = 0;
        auto handle = platform::kernelObjects().createMutex(args[2], &existed, &error);
        if (!handle) return 102;
        if (!writeText(args[3], existed ? L"1" : L"0")) return 103;
        for (int i = 0; i < 6000 && !platform::fileSystem().exists(args[4]); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    if (mode == L"registry" && args.size() >= 4) {
        const int count = std::atoi(platform::wideToMultiByte(args[3], platform::CodePageUtf8).c_str());
        for (int i = 0; i < count; ++i) {
            const std::wstring name = args[2] + L"-" + std::to_wstring(i);
            platform::RegValue value;
            value.type = platform::RegType::Sz;
            value.data = platform::toUtf16le(name, true);
            if (platform::registry().setValue(platform::RegRoot::CurrentUser, TestKey, name, value) !=
                platform::err::Success) {
                return 104;
            }
        }
        return 0;
    }
    return 100;
}
