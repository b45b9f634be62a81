// Files and folders by Windows-style path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

struct DirEntry {
    std::wstring name;
    bool isDirectory = false;
    bool isReparsePoint = false;  // junction or symbolic link
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // SHCreateDirectoryExW: Success, AlreadyExists, FileExists, PathNotFound, BadPathname,
    // FilenameExcedRange, AccessDenied, Cancelled.
    virtual Win32Error createDirectoryTree(const std::wstring& path) = 0;
    virtual bool exists(const std::wstring& path) = 0;  // PathFileExistsW
    virtual bool isDirectory(const std::wstring& path) = 0;
    // Whether a new file can be made in `folder`, found by making one there and removing it at once:
    // false for a file, a missing folder and a folder the caller may not write to.
    virtual bool isWritableFolder(const std::wstring& folder) = 0;
    virtual bool deleteFile(const std::wstring& path) = 0;
    // MoveFileExW with MOVEFILE_REPLACE_EXISTING: the atomic step of a safe save.
    virtual bool replaceFile(const std::wstring& from, const std::wstring& to) = 0;
    virtual bool fileSize(const std::wstring& path, uint64_t* size) = 0;
    // GetDiskFreeSpaceExW: bytes free to the caller on the volume that holds `path`.
    virtual bool freeDiskSpace(const std::wstring& path, uint64_t* freeBytes) = 0;
    // FindFirstFileW/FindNextFileW of "folder\*.*" in the order the search returns, "." and ".." included.
    virtual Win32Error listFolder(const std::wstring& folder, std::vector<DirEntry>* entries) = 0;

    // _wfopen: a C stdio stream, binary as the mode says; nullptr on failure.
    virtual FILE* openFile(const std::wstring& path, const char* mode) = 0;
    // Flushes the stream's buffers to the disk (fflush + fsync/FlushFileBuffers).
    virtual bool flushToDisk(FILE* file) = 0;
    // fwrite of `size` bytes; returns the bytes written. A short write sets `error` to the system's
    // reason (DiskFull for a full volume or quota), never to Success.
    virtual size_t write(FILE* file, const void* data, size_t size, Win32Error* error) = 0;
    // Sets the stream's file length (ftruncate/SetEndOfFile); 64-bit.
    virtual bool truncate(FILE* file, uint64_t length) = 0;
    // 64-bit seek and tell on a stream.
    virtual bool seek(FILE* file, uint64_t offset) = 0;
    virtual bool tell(FILE* file, uint64_t* offset) = 0;

    // GetLongPathNameW: the path with every short (8.3) name in its long form; the path as given
    // when the system cannot tell (a missing file, a result longer than MAX_PATH).
    virtual std::wstring longPathName(const std::wstring& path) = 0;

    // The host OS path for a Windows-style path (identity on Windows). For the posix build's
    // tests and tools; system code passes Windows paths.
    virtual std::string hostPath(const std::wstring& path) = 0;
};

inline FileSystem& fileSystem()
{
    return Service<FileSystem>::get();
}

// The system's error of the calling thread's last failed file call (GetLastError; errno in the
// system's terms elsewhere), read right after a stream call such as fread has failed.
Win32Error lastFileError();

// Owns a C stream and closes it.
class UniqueFile {
public:
    UniqueFile() = default;
    explicit UniqueFile(FILE* f) : f_(f) {}
    ~UniqueFile() { reset(); }
    UniqueFile(UniqueFile&& o) noexcept : f_(o.release()) {}
    UniqueFile& operator=(UniqueFile&& o) noexcept
    {
        if (this != &o) {
            reset(o.release());
        }
        return *this;
    }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;
    FILE* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    FILE* release()
    {
        FILE* f = f_;
        f_ = nullptr;
        return f;
    }
    void reset(FILE* f = nullptr)
    {
        if (f_) std::fclose(f_);
        f_ = f;
    }

private:
    FILE* f_ = nullptr;
};

}  // namespace platform
