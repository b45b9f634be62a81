// Files and folders by Windows path, mapped into the root.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "PosixPaths.h"
#include "PosixText.h"

namespace platform {

namespace {

// The longest folder path the system's directory creation accepts (room for an 8.3 name).
constexpr size_t MaxFolderPath = 248;

// Maps errno to the Windows error a caller expects, e.g. ENOTDIR to PathNotFound; any code not
// listed becomes AccessDenied.
Win32Error errorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    case EEXIST: return err::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return err::AccessDenied;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case ENAMETOOLONG: return err::FilenameExcedRange;
    default: return err::AccessDenied;
    }
}

// The "\\?\" prefix lifts the length limit in createDirectoryTree and is stripped before
// listFolder looks for a drive root.
bool hasLongPrefix(const std::wstring& path)
{
    return path.compare(0, 4, L"\\\\?\\") == 0;
}

// CreateDirectoryW of one folder.
Win32Error createOneFolder(const std::wstring& path)
{
    std::string host;
    const Win32Error error = PosixPaths::toHost(path, &host);
    if (error != err::Success) {
        return error;
    }
    // Mode 0755 is further narrowed by the process umask.
    return mkdir(host.c_str(), 0755) == 0 ? err::Success : errorOf(errno);
}

// Syncs the folder holding a path so that a rename into it survives a crash; errors are ignored.
void syncFolderOf(const std::string& host)
{
    const size_t slash = host.rfind('/');
    // "/a/b" gives "/a", "/b" gives "/" and a name without a slash gives ".".
    const std::string folder = slash == std::string::npos ? "." : host.substr(0, slash == 0 ? 1 : slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A stdio mode of the system's C run-time as glibc takes it: "t" and the run-time's own flags go,
// ", ccs=" becomes glibc's ",ccs=", and the stream is never inherited by started programs.
std::string hostMode(const char* mode)
{
    std::string base;
    std::string encoding;
    const std::string text = mode == nullptr ? "" : mode;
    const size_t comma = text.find(',');
    for (char c : text.substr(0, comma)) {
        // Mode letters outside this set, such as "t", are dropped: "rt" becomes "re".
        if (c == 'r' || c == 'w' || c == 'a' || c == '+' || c == 'b' || c == 'x') {
            base.push_back(c);
        }
    }
    if (comma != std::string::npos) {
        std::string option = text.substr(comma + 1);
        // Spaces after the comma are skipped and ASCII letters lowered, so ", CCS=UTF-8" matches.
        option.erase(0, option.find_first_not_of(' '));
        std::string lower;
        for (char c : option) {
            lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
        }
        if (lower.compare(0, 4, "ccs=") == 0) {
            const std::string name = lower.substr(4);
            if (name == "utf-8") {
                encoding = "UTF-8";
            } else if (name == "utf-16le" || name == "unicode") {
                encoding = "UTF-16LE";
            }
        }
    }
    // glibc's "e" opens with O_CLOEXEC; an unknown ccs name is dropped and the stream opens
    // without one.
    base.push_back('e');
    if (!encoding.empty()) {
        base += ",ccs=" + encoding;
    }
    return base;
}

class PosixFileSystem : public FileSystem {
public:
    // Relative paths are refused, and so are unprefixed paths over 248 characters; a single mkdir
    // is tried first, and only its other failures lead to building the tree level by level.
    Win32Error createDirectoryTree(const std::wstring& path) override
    {
        if (PosixPaths::isRelative(path)) {
            return err::BadPathname;
        }
        if (!hasLongPrefix(path) && path.size() > MaxFolderPath) {
            return err::FilenameExcedRange;
        }
        Win32Error result = createOneFolder(path);
        if (result == err::Success || result == err::AlreadyExists || result == err::FileExists ||
            result == err::FilenameExcedRange) {
            return result;
        }
        // Each folder from the top down, at every backslash (a slash does not part levels here);
        // the last step's answer is the answer.
        const std::wstring& normal = path;
        // Skips the prefix, then "C:\" (three characters) or one leading backslash, e.g. for
        // "C:\a\b" the search starts at index 3 and finds the backslash at 4.
        size_t first = hasLongPrefix(normal) ? 4 : 0;
        if (normal.size() >= first + 2 && normal[first + 1] == L':') {
            first += 3;
        } else {
            first += 1;
        }
        for (size_t slash = normal.find(L'\\', first); slash != std::wstring::npos;
             slash = normal.find(L'\\', slash + 1)) {
            // Errors of earlier levels, such as AlreadyExists for "C:\a", are overwritten by later
            // steps.
            result = createOneFolder(normal.substr(0, slash));
        }
        // With a trailing backslash, the loop's last step already made the full folder.
        if (normal.back() != L'\\') {
            result = createOneFolder(normal);
        }
        return result;
    }

    bool exists(const std::wstring& path) override
    {
        std::string host;
        struct stat st {};
        return PosixPaths::toHost(path, &host) == err::Success && stat(host.c_str(), &st) == 0;
    }

    bool isDirectory(const std::wstring& path) override
    {
        std::string host;
        struct stat st {};
        return PosixPaths::toHost(path, &host) == err::Success && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    bool isWritableFolder(const std::wstring& folder) override
    {
        std::string host;
        if (PosixPaths::toHost(folder, &host) != err::Success) {
            return false;
        }
        // A name of its own, so that no file of the folder is touched.
        std::string probe = host + (!host.empty() && host.back() == '/' ? "" : "/") + "~setup-probe-XXXXXX";
        // mkostemp replaces the X's with a unique name and creates the file exclusively; any
        // failure, not only a denied write, answers false.
        const int fd = mkostemp(probe.data(), O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        close(fd);
        unlink(probe.c_str());
        return true;
    }

    bool deleteFile(const std::wstring& path) override
    {
        std::string host;
        struct stat st {};
        // lstat, so a symbolic link is removed itself rather than its target; folders are refused.
        if (PosixPaths::toHost(path, &host) != err::Success || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            return false;
        }
        return unlink(host.c_str()) == 0;
    }

    bool replaceFile(const std::wstring& from, const std::wstring& to) override
    {
        std::string source;
        std::string target;
        if (PosixPaths::toHost(from, &source) != err::Success || PosixPaths::toHost(to, &target) != err::Success) {
            return false;
        }
        struct stat st {};
        // rename replaces an existing file in one step, but not across file systems, where it
        // fails; a folder target is refused.
        if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return false;
        }
        if (rename(source.c_str(), target.c_str()) != 0) {
            return false;
        }
        syncFolderOf(target);
        return true;
    }

    bool fileSize(const std::wstring& path, uint64_t* size) override
    {
        std::string host;
        struct stat st {};
        // Only regular files have a size here; folders and devices answer false.
        if (PosixPaths::toHost(path, &host) != err::Success || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return false;
        }
        *size = static_cast<uint64_t>(st.st_size);
        return true;
    }

    bool freeDiskSpace(const std::wstring& path, uint64_t* freeBytes) override
    {
        std::string host;
        struct stat st {};
        struct statvfs vfs {};
        if (PosixPaths::toHost(path, &host) != err::Success || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            statvfs(host.c_str(), &vfs) != 0) {
            return false;
        }
        *freeBytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
        return true;
    }

    Win32Error listFolder(const std::wstring& folder, std::vector<DirEntry>* entries) override
    {
        // Cleared first, so a failure leaves the list empty.
        entries->clear();
        std::string host;
        const Win32Error error = PosixPaths::toHost(folder, &host);
        if (error != err::Success) {
            return error;
        }
        DIR* dir = opendir(host.c_str());
        if (dir == nullptr) {
            return errorOf(errno);
        }
        std::vector<std::pair<std::wstring, DirEntry>> found;
        while (dirent* item = readdir(dir)) {
            const std::string name = item->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            DirEntry entry;
            entry.name = PosixText::fromUtf8(name);
            const std::string full = host + (host.back() == '/' ? "" : "/") + name;
            struct stat st {};
            // A symbolic link is flagged as a reparse point, while isDirectory follows it to its
            // target.
            if (lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                entry.isReparsePoint = true;
            }
            entry.isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            found.emplace_back(PosixText::foldCase(entry.name), entry);
        }
        closedir(dir);
        // The order of an NTFS folder: by name without case.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            // Equal folded names fall back to the exact name, so names differing only in case
            // still get a fixed order.
            return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
        });
        // A drive's root folder has no "." and "..".
        std::wstring normal = hasLongPrefix(folder) ? folder.substr(4) : folder;
        while (normal.size() > 1 && (normal.back() == L'\\' || normal.back() == L'/')) {
            normal.pop_back();
        }
        // Trailing separators are stripped first, so "C:\" becomes "C:"; every other folder gets
        // "." and ".." ahead of its entries.
        const bool driveRoot = (normal.size() == 2 && normal[1] == L':') || normal == L"\\" || normal == L"/";
        if (!driveRoot) {
            DirEntry dot;
            dot.name = L".";
            dot.isDirectory = true;
            entries->push_back(dot);
            dot.name = L"..";
            entries->push_back(dot);
        }
        for (auto& item : found) {
            entries->push_back(std::move(item.second));
        }
        // Only an empty drive root can end with no entries.
        return entries->empty() ? err::FileNotFound : err::Success;
    }

    FILE* openFile(const std::wstring& path, const char* mode) override
    {
        std::string host;
        if (PosixPaths::toHost(path, &host) != err::Success) {
            // errno is set so that lastFileError reports a failure as a caller of the C run-time
            // expects: an unmappable path as PathNotFound, a folder as AccessDenied.
            errno = ENOENT;
            return nullptr;
        }
        struct stat st {};
        if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EACCES;
            return nullptr;
        }
        return std::fopen(host.c_str(), hostMode(mode).c_str());
    }

    bool flushToDisk(FILE* file) override
    {
        return file != nullptr && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    }

    size_t write(FILE* file, const void* data, size_t size, Win32Error* error) override
    {
        errno = 0;
        const size_t written = file != nullptr ? std::fwrite(data, 1, size, file) : 0;
        // EIO becomes IoDevice, other errno values are mapped, and a short write without errno
        // becomes WriteFault; a complete write leaves *error untouched.
        if (written < size) *error = errno == EIO ? err::IoDevice : errno != 0 ? errorOf(errno) : err::WriteFault;
        return written;
    }

    bool truncate(FILE* file, uint64_t length) override
    {
        // off_t is signed, so larger lengths are refused; buffered data is flushed before the cut,
        // so it lands before the new end is set.
        if (file == nullptr || length > static_cast<uint64_t>(INT64_MAX) || std::fflush(file) != 0) {
            return false;
        }
        return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
    }

    bool seek(FILE* file, uint64_t offset) override
    {
        if (file == nullptr || offset > static_cast<uint64_t>(INT64_MAX)) {
            return false;
        }
        return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
    }

    bool tell(FILE* file, uint64_t* offset) override
    {
        if (file == nullptr) {
            return false;
        }
        // ftello answers -1 on failure, reported as false.
        const off_t at = ftello(file);
        if (at < 0) {
            return false;
        }
        *offset = static_cast<uint64_t>(at);
        return true;
    }

    // Every name here is long already.
    std::wstring longPathName(const std::wstring& path) override { return path; }

    // An empty string when the path does not map into the root.
    std::string hostPath(const std::wstring& path) override
    {
        std::string host;
        return PosixPaths::toHost(path, &host) == err::Success ? host : std::string();
    }
};

}  // namespace

template <>
FileSystem& defaultService<FileSystem>()
{
    return processLifetime<PosixFileSystem>();
}

// Reads the current errno, so it must be called straight after the failing call, before anything
// else can change it.
Win32Error lastFileError()
{
    return errorOf(errno);
}

}  // namespace platform
