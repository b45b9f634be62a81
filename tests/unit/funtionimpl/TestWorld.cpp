/*
 * Gives tests their files: each ScratchFolder makes a uniquely named folder under the temporary
 * folder on construction and removes it on destruction, while logFile names one log path for the
 * whole run. Paths are kept Windows-style with backslashes and turned into host paths only when
 * the standard library must touch them.
 */
#include "TestWorld.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "PrivateRoot.h"
#include "UniqueTag.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fitest {
namespace {

testsupport::PrivateRoot privateRoot{"korvane-fi-"};

std::wstring uniqueName()
{
    // Atomic, so two folders made at once still get different numbers.
    static std::atomic<int> counter{0};
    return L"fi-" + testsupport::uniqueTag() + L"-" + std::to_wstring(counter++);
}

}  // namespace

// The trailing backslash lets every relative path be appended directly.
ScratchFolder::ScratchFolder() : path_(platform::knownFolders().temp() + uniqueName() + L"\\")
{
    platform::fileSystem().createDirectoryTree(path_);
}

ScratchFolder::~ScratchFolder()
{
    // Errors are swallowed so the destructor cannot throw; a folder that fails to go is left
    // behind.
    std::error_code ignored;
    std::filesystem::remove_all(hostPath(), ignored);
}

std::string ScratchFolder::hostPath(const std::wstring& relative) const
{
    return platform::fileSystem().hostPath(path_ + relative);
}

bool ScratchFolder::makeFolder(const std::wstring& relative) const
{
    const platform::Win32Error result = platform::fileSystem().createDirectoryTree(path_ + relative);
    // AlreadyExists counts as success, so repeating a call for the same folder still returns true.
    return result == platform::err::Success || result == platform::err::AlreadyExists;
}

bool ScratchFolder::writeFile(const std::wstring& relative, const std::string& bytes) const
{
    // Only the part before the last backslash is a folder: for "a\\b\\c.txt" it makes "a\\b"; a
    // bare name skips this.
    const size_t slash = relative.rfind(L'\\');
    if (slash != std::wstring::npos && !makeFolder(relative.substr(0, slash))) return false;
    platform::UniqueFile file(platform::fileSystem().openFile(path_ + relative, "wb"));
    if (!file) return false;
    // Empty bytes give 0 == 0, so an empty file counts as written.
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::string logFile()
{
    // Static, so every call in one run returns the same file.
    static const std::string path =
        platform::fileSystem().hostPath(platform::knownFolders().temp() + uniqueName() + L".log");
    return path;
}

}  // namespace fitest
