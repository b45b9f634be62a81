#include "PlatformTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "UniqueTag.h"

namespace platformtest {

std::wstring freshFolder()
{
    static std::atomic<int> counter{0};
    const std::wstring folder = platform::knownFolders().temp() + L"platform-test-" + testsupport::uniqueTag() + L"-" +
                                std::to_wstring(counter++) + L"\\";
    platform::fileSystem().createDirectoryTree(folder);
    return folder;
}

bool writeFile(const std::wstring& path, const std::string& bytes)
{
    platform::UniqueFile file(platform::fileSystem().openFile(path, "wb"));
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::string readFile(const std::wstring& path)
{
    std::string bytes;
    platform::UniqueFile file(platform::fileSystem().openFile(path, "rb"));
    if (!file) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
    return bytes;
}

std::wstring helperPath()
{
    std::wstring self = platform::knownFolders().modulePath();
    self.erase(self.find_last_of(L"\\/") + 1);
#ifdef _WIN32
    return self + L"platform_test_helper.exe";
#else
    return self + L"platform_test_helper";
#endif
}

bool waitForFile(const std::wstring& path)
{
    for (int i = 0; i < 3000; ++i) {
        if (platform::fileSystem().exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string waitForText(const std::wstring& path)
{
    for (int i = 0; i < 3000; ++i) {
        std::string text = readFile(path);
        if (!text.empty()) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
}

}  // namespace platformtest
