// A small program the process tests start:
//   exit N            ends with exit code N
//   sleep MS          sleeps, then ends with 0
//   args FILE A B ... writes its current folder and then each argument, one a line, in UTF-8 to FILE
//   mutex NAME        ends with 183 when NAME was already taken, 0 when not, 1 on failure
#include <direct.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/kernel.h"

int wmain(int argc, wchar_t** argv)
{
    using namespace platform;
    if (argc < 3) return 2;
    const std::wstring command = argv[1];
    if (command == L"exit") return std::wcstol(argv[2], nullptr, 10);
    if (command == L"sleep") {
        platform::clock().sleep(std::wcstoul(argv[2], nullptr, 10));
        return 0;
    }
    if (command == L"mutex") {
        bool existed = false;
        Win32Error error = 0;
        auto mutex = kernelObjects().createMutex(argv[2], &existed, &error);
        if (!mutex) return 1;
        return existed ? 183 : 0;
    }
    if (command == L"args") {
        wchar_t* cwd = _wgetcwd(nullptr, 0);
        std::string text = wideToMultiByte(cwd ? cwd : L"", CodePageUtf8) + "\n";
        std::free(cwd);
        for (int i = 3; i < argc; ++i) text += wideToMultiByte(argv[i], CodePageUtf8) + "\n";
        UniqueFile out(fileSystem().openFile(argv[2], "wb"));
        if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) return 1;
        return 0;
    }
    return 2;
}
