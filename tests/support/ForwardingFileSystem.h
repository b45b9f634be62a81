// A file system that hands every call on to another one (by default the one in force when it is
// made): a test's fake overrides only what the machine cannot give it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

namespace testsupport {

// Every override passes its arguments and result straight through to the wrapped file system, so a
// subclass changes behaviour by overriding only the calls it needs and reaching the rest through
// real().
class ForwardingFileSystem : public platform::FileSystem {
public:
    // The default argument is evaluated at construction, so the wrapped object is whichever one
    // platform::fileSystem() returns at that moment.
    explicit ForwardingFileSystem(platform::FileSystem& real = platform::fileSystem()) : real_(real) {}

    platform::Win32Error createDirectoryTree(const std::wstring& path) override
    {
        return real_.createDirectoryTree(path);
    }
    bool exists(const std::wstring& path) override { return real_.exists(path); }
    bool isDirectory(const std::wstring& path) override { return real_.isDirectory(path); }
    bool isWritableFolder(const std::wstring& folder) override { return real_.isWritableFolder(folder); }
    bool deleteFile(const std::wstring& path) override { return real_.deleteFile(path); }
    bool replaceFile(const std::wstring& from, const std::wstring& to) override { return real_.replaceFile(from, to); }
    bool fileSize(const std::wstring& path, uint64_t* size) override { return real_.fileSize(path, size); }
    bool freeDiskSpace(const std::wstring& path, uint64_t* freeBytes) override
    {
        return real_.freeDiskSpace(path, freeBytes);
    }
    platform::Win32Error listFolder(const std::wstring& folder, std::vector<platform::DirEntry>* entries) override
    {
        return real_.listFolder(folder, entries);
    }
    FILE* openFile(const std::wstring& path, const char* mode) override { return real_.openFile(path, mode); }
    bool flushToDisk(FILE* file) override { return real_.flushToDisk(file); }
    size_t write(FILE* file, const void* data, size_t size, platform::Win32Error* error) override
    {
        return real_.write(file, data, size, error);
    }
    bool truncate(FILE* file, uint64_t length) override { return real_.truncate(file, length); }
    bool seek(FILE* file, uint64_t offset) override { return real_.seek(file, offset); }
    bool tell(FILE* file, uint64_t* offset) override { return real_.tell(file, offset); }
    std::wstring longPathName(const std::wstring& path) override { return real_.longPathName(path); }
    std::string hostPath(const std::wstring& path) override { return real_.hostPath(path); }

protected:
    // Lets subclasses reach the underlying implementation, as FillingDisk does to perform the part
    // of a write that still fits.
    platform::FileSystem& real() { return real_; }

private:
    // A reference that is not owned: the wrapped file system must outlive this object, and the
    // forwarder cannot be reseated or copy-assigned.
    platform::FileSystem& real_;
};

}  // namespace testsupport
