// Files and folders through the kernel, the shell and the C run-time's wide stdio.
#include <windows.h>
#include <shlobj.h>

#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "Win32Handles.h"

namespace platform {
namespace {

// Probe names taken by others before the folder counts as one that cannot be written.
constexpr int ProbeNameTries = 16;

bool attributes(const std::wstring& path, DWORD* attrs)
{
    *attrs = ::GetFileAttributesW(path.c_str());
    return *attrs != INVALID_FILE_ATTRIBUTES;
}

class Win32FileSystem final : public FileSystem {
public:
    Win32Error createDirectoryTree(const std::wstring& path) override
    {
        return static_cast<Win32Error>(::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr));
    }

    bool exists(const std::wstring& path) override
    {
        DWORD attrs;
        return attributes(path, &attrs);
    }

    bool isDirectory(const std::wstring& path) override
    {
        DWORD attrs;
        return attributes(path, &attrs) && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    bool isWritableFolder(const std::wstring& folder) override
    {
        std::wstring base = folder;
        if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
        base += L"~setup-probe-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
        // A new name of its own, so that no file of the folder is touched; the system removes the
        // probe as its handle closes, even if the process ends first.
        static std::atomic<unsigned> next{0};
        for (int tries = 0; tries < ProbeNameTries; ++tries) {
            const std::wstring probe = base + std::to_wstring(next++) + L".tmp";
            win32::UniqueFileHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
            if (file) return true;
            if (::GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }

    bool deleteFile(const std::wstring& path) override { return ::DeleteFileW(path.c_str()) != FALSE; }

    bool replaceFile(const std::wstring& from, const std::wstring& to) override
    {
        // Write-through: the rename is on the disk before we report it done.
        return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }

    bool fileSize(const std::wstring& path, uint64_t* size) override
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return true;
    }

    bool freeDiskSpace(const std::wstring& path, uint64_t* freeBytes) override
    {
        ULARGE_INTEGER available;
        if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return false;
        *freeBytes = available.QuadPart;
        return true;
    }

    Win32Error listFolder(const std::wstring& folder, std::vector<DirEntry>* entries) override
    {
        entries->clear();
        std::wstring pattern = folder;
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
        pattern += L"*.*";
        WIN32_FIND_DATAW data;
        win32::UniqueFindHandle find(::FindFirstFileW(pattern.c_str(), &data));
        if (!find) return ::GetLastError();
        do {
            DirEntry entry;
            entry.name = data.cFileName;
            entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            entry.isReparsePoint = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            entries->push_back(std::move(entry));
        } while (::FindNextFileW(find.get(), &data));
        DWORD rc = ::GetLastError();
        return rc == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : rc;
    }

    FILE* openFile(const std::wstring& path, const char* mode) override
    {
        std::wstring wideMode;
        for (const char* p = mode; *p; ++p) wideMode += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        return ::_wfopen(path.c_str(), wideMode.c_str());
    }

    bool flushToDisk(FILE* file) override
    {
        if (std::fflush(file) != 0) return false;
        HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
        return h != INVALID_HANDLE_VALUE && ::FlushFileBuffers(h) != FALSE;
    }

    size_t write(FILE* file, const void* data, size_t size, Win32Error* error) override
    {
        // The run-time keeps the system's own code of a failed WriteFile beside errno.
        _doserrno = 0;
        errno = 0;
        const size_t written = file != nullptr ? std::fwrite(data, 1, size, file) : 0;
        if (written < size) {
            const unsigned long system = _doserrno;
            *error = system != 0 ? system : errno == ENOSPC ? err::DiskFull : err::WriteFault;
        }
        return written;
    }

    bool truncate(FILE* file, uint64_t length) override
    {
        // SetEndOfFile, not _chsize: growing a file must not write gigabytes of zeros, and XP's
        // run-time has no 64-bit _chsize_s. The stream's buffer goes out first and the stream
        // keeps its position.
        __int64 position = ::_ftelli64(file);
        if (position < 0 || std::fflush(file) != 0) return false;
        HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
        if (h == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(length);
        const bool cut = ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
        return ::_fseeki64(file, position, SEEK_SET) == 0 && cut;
    }

    bool seek(FILE* file, uint64_t offset) override
    {
        return ::_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
    }

    bool tell(FILE* file, uint64_t* offset) override
    {
        __int64 position = ::_ftelli64(file);
        if (position < 0) return false;
        *offset = static_cast<uint64_t>(position);
        return true;
    }

    std::wstring longPathName(const std::wstring& path) override
    {
        wchar_t buffer[MAX_PATH];
        const DWORD length = ::GetLongPathNameW(path.c_str(), buffer, MAX_PATH);
        return length == 0 || length >= MAX_PATH ? path : std::wstring(buffer, length);
    }

    // The narrow form the system's own "A" functions and fopen accept: the machine's ANSI code page
    // (GetACP, not CP_ACP, which here would mean the configured one).
    std::string hostPath(const std::wstring& path) override { return wideToMultiByte(path, ::GetACP()); }
};

}  // namespace

template <>
FileSystem& defaultService<FileSystem>()
{
    return processLifetime<Win32FileSystem>();
}

Win32Error lastFileError()
{
    return ::GetLastError();
}

}  // namespace platform
