// A fresh folder under the user's temp folder, removed with everything in it at the end of the test.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "UniqueTag.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        path_ = platform::knownFolders().temp() + L"korvane-pw-" + testsupport::uniqueTag() + L"-" +
                std::to_wstring(++counter) + L"\\";
        platform::fileSystem().createDirectoryTree(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(path_), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }  // ends with a backslash
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};
