// Named mutexes as lock files in <root>/kernel. Every handle holds a read lock (an open file
// description lock, so two handles of one process count as two holders); a new handle first tries
// a write lock, which only succeeds when nobody else holds the name, and turns it into a read lock
// atomically. The kernel drops the locks when the handle closes or the process ends.
#include "platform/kernel.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "PosixRoot.h"
#include "PosixText.h"

namespace platform {

namespace {

// One safe file name for any object name: hex of its UTF-8, with a hash in place of the tail
// of a long name.
std::string lockFileName(const std::wstring& name)
{
    static const char hex[] = "0123456789abcdef";
    const std::string bytes = PosixText::toUtf8(name);
    std::string encoded;
    for (unsigned char b : bytes) {
        encoded.push_back(hex[b >> 4]);
        encoded.push_back(hex[b & 15]);
    }
    constexpr size_t MaxEncoded = 160;
    if (encoded.size() > MaxEncoded) {
        uint64_t hash = 1469598103934665603ULL;
        for (unsigned char b : bytes) {
            hash = (hash ^ b) * 1099511628211ULL;
        }
        encoded.resize(MaxEncoded);
        encoded.push_back('-');
        for (int shift = 60; shift >= 0; shift -= 4) {
            encoded.push_back(hex[(hash >> shift) & 15]);
        }
    }
    return "mutex-" + encoded + ".lock";
}

bool setLock(int fd, short type, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

class PosixMutexHandle : public NamedMutexHandle {
public:
    explicit PosixMutexHandle(int fd) : fd_(fd) {}
    ~PosixMutexHandle() override { close(fd_); }
    PosixMutexHandle(const PosixMutexHandle&) = delete;
    PosixMutexHandle& operator=(const PosixMutexHandle&) = delete;

private:
    int fd_;
};

Win32Error errorOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return err::AccessDenied;
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    default: return err::InvalidHandle;
    }
}

class PosixKernelObjects : public KernelObjects {
public:
    std::unique_ptr<NamedMutexHandle> createMutex(const std::wstring& name, bool* alreadyExisted,
                                                  Win32Error* error) override
    {
        *alreadyExisted = false;
        *error = err::Success;
        // One session: the prefix Local\ names the same object as no prefix, Global\ is a namespace
        // of its own, and any other backslash is a path the object manager does not have.
        std::wstring object = name;
        if (object.compare(0, 6, L"Local\\") == 0) {
            object.erase(0, 6);
        }
        const bool global = object.compare(0, 7, L"Global\\") == 0;
        if (object.find(L'\\', global ? 7 : 0) != std::wstring::npos) {
            *error = err::PathNotFound;
            return nullptr;
        }
        const std::string path = PosixRoot::path("kernel/" + lockFileName(object));
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            *error = errorOf(errno);
            return nullptr;
        }
        if (setLock(fd, F_WRLCK, false)) {
            // First holder: the write lock becomes a read lock in one step, nobody slips in between.
            if (!setLock(fd, F_RDLCK, false)) {
                *error = errorOf(errno);
                close(fd);
                return nullptr;
            }
        } else if (errno == EAGAIN || errno == EACCES) {
            *alreadyExisted = true;
            // A holder that is just converting its write lock lets go of it at once.
            if (!setLock(fd, F_RDLCK, true)) {
                *error = errorOf(errno);
                close(fd);
                return nullptr;
            }
        } else {
            *error = errorOf(errno);
            close(fd);
            return nullptr;
        }
        return std::make_unique<PosixMutexHandle>(fd);
    }
};

}  // namespace

template <>
KernelObjects& defaultService<KernelObjects>()
{
    return processLifetime<PosixKernelObjects>();
}

}  // namespace platform
