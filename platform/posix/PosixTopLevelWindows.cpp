// Setup windows of one root, seen by class across processes: each announced window is a file in
// <root>/windows whose open file description lock its process holds while the window lives. A
// lock that can be taken belongs to a process that is gone. Bringing a window to the front drops
// a request file beside it, which the owner's watcher picks up.
#include "platform/toplevel.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "PosixRoot.h"
#include "PosixText.h"

namespace platform {

namespace {

// How often each announcement's watcher looks for a raise request, so a raise reaches its owner
// within about 50 ms.
constexpr auto RaisePoll = std::chrono::milliseconds(50);
constexpr const char* WindowSuffix = ".window";
constexpr const char* RaiseSuffix = ".raise";

// Tries to create the folder on every call. A failure because it exists is ignored; any other
// failure shows up when files inside it fail to open.
std::string folder()
{
    const std::string path = PosixRoot::path("windows");
    ::mkdir(path.c_str(), 0755);
    return path;
}

// Hex-encodes the UTF-8 class name, so any name gives a prefix that is safe in a file name. The
// trailing dash stops one class from matching a longer name: "AB" gives "4142-", which a window of
// class "ABC" ("414243-...") does not start with.
std::string classPrefix(const std::wstring& className)
{
    static const char hex[] = "0123456789abcdef";
    std::string encoded;
    for (unsigned char b : PosixText::toUtf8(className)) {
        encoded.push_back(hex[b >> 4]);
        encoded.push_back(hex[b & 15]);
    }
    return encoded + "-";
}

// A non-blocking write lock over the whole file (l_start and l_len left at zero), owned by the
// open file description. Two descriptors opened in the same process therefore still conflict, so a
// finder in the owning process does not take a live window for a stale one. Only EINTR is retried;
// a lock held elsewhere returns false.
bool tryWriteLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class PosixAnnouncement final : public WindowAnnouncement {
public:
    // watcher_ is declared last, so the thread starts only after every member it reads has been
    // initialized.
    PosixAnnouncement(int fd, std::string path, std::function<void()> raise)
        : fd_(fd),
          path_(std::move(path)),
          raise_(std::move(raise)),
          watcher_([this] { Watch(); })
    {}
    // Stops and joins the watcher first, so raise_ never runs once destruction has begun. The
    // files are removed before the descriptor is closed, and closing releases the lock.
    ~PosixAnnouncement() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        watcher_.join();
        ::unlink(path_.c_str());
        ::unlink((path_ + RaiseSuffix).c_str());
        ::close(fd_);
    }
    PosixAnnouncement(const PosixAnnouncement&) = delete;
    PosixAnnouncement& operator=(const PosixAnnouncement&) = delete;

private:
    void Watch()
    {
        const std::string request = path_ + RaiseSuffix;
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns false on each timeout while stop_ is unset. A successful unlink both
        // consumes the request and shows that it existed, so each request file raises once. raise_
        // runs with mutex_ held, which makes the destructor wait until it returns.
        while (!wake_.wait_for(lock, RaisePoll, [this] { return stop_; })) {
            if (::unlink(request.c_str()) == 0 && raise_) raise_();
        }
    }

    int fd_;
    std::string path_;
    std::function<void()> raise_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

class PosixTopLevelWindows final : public TopLevelWindows {
public:
    // Returns 0 when no live window of the class exists. Each matching file whose lock can be
    // taken belongs to a dead process and is removed on the way; the first one still locked is the
    // answer. Each call hands out a new handle, counting from 1, and found_ keeps all of them.
    TopLevelWindow findWindow(const std::wstring& className) override
    {
        const std::string dir = folder();
        const std::string prefix = classPrefix(className);
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) return 0;
        std::string found;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // Skips other classes and files still named ".new" that have not yet been renamed.
            if (name.compare(0, prefix.size(), prefix) != 0 || !endsWith(name, WindowSuffix)) continue;
            const std::string path = dir + "/" + name;
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) continue;
            // When the lock is taken, closing the descriptor below releases it again.
            const bool stale = tryWriteLock(fd);
            if (stale) ::unlink(path.c_str());
            ::close(fd);
            if (!stale) {
                found = path;
                break;
            }
        }
        ::closedir(d);
        if (found.empty()) return 0;
        std::lock_guard<std::mutex> lock(mutex_);
        const TopLevelWindow handle = ++lastHandle_;
        found_[handle] = found;
        return handle;
    }

    void switchToThisWindow(TopLevelWindow window) override
    {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = found_.find(window);
            if (it == found_.end()) return;
            path = it->second;
        }
        const std::string request = path + RaiseSuffix;
        // An unknown handle does nothing. Without O_EXCL an existing request is simply reopened,
        // so several raises made before the watcher polls merge into one.
        const int fd = ::open(request.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }

private:
    std::mutex mutex_;
    TopLevelWindow lastHandle_ = 0;
    std::map<TopLevelWindow, std::string> found_;
};

class PosixWindowAnnouncer final : public WindowAnnouncer {
public:
    std::unique_ptr<WindowAnnouncement> announce(const std::wstring& className, std::function<void()> raise) override
    {
        const std::string dir = folder();
        const std::string base =
            dir + "/" + classPrefix(className) + std::to_string(::getpid()) + "-" + std::to_string(++announced_);
        // Locked before it gets its findable name: a finder never takes a new window for a stale one.
        const std::string temporary = base + ".new";
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return nullptr;
        // If locking or renaming fails, the temporary file is removed and no announcement is
        // returned. On success the announcement owns fd, so the lock lasts exactly as long as it
        // does.
        if (!tryWriteLock(fd) || ::rename(temporary.c_str(), (base + WindowSuffix).c_str()) != 0) {
            ::unlink(temporary.c_str());
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixAnnouncement>(fd, base + WindowSuffix, std::move(raise));
    }

private:
    // Atomic so that concurrent announce calls in one process build distinct names; the process id
    // in the name separates processes.
    std::atomic<unsigned> announced_{0};
};

}  // namespace

template <>
TopLevelWindows& defaultService<TopLevelWindows>()
{
    return processLifetime<PosixTopLevelWindows>();
}

template <>
WindowAnnouncer& defaultService<WindowAnnouncer>()
{
    return processLifetime<PosixWindowAnnouncer>();
}

}  // namespace platform
