// Processes of the posix world: posix_spawn with the raw Windows command line split as the
// system splits it. A PE file runs through Wine (in the root, which is a Wine prefix) when Wine is
// installed. The child gets the root and its raw command line in its environment
// (KORVANE_ROOT, KORVANE_COMMAND_LINE) and its Windows image name (KORVANE_IMAGE_NAME), which the
// process list reports.
#include "platform/process.h"

#include <cerrno>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "PosixPaths.h"
#include "PosixRoot.h"
#include "PosixText.h"

// This process's own environment, filtered into a child's and passed unchanged to helpers.
extern char** environ;

namespace platform {

namespace {

// Reported as the exit code while the process has not ended.
constexpr unsigned long StillActive = 259;
constexpr char CommandLineVariable[] = "KORVANE_COMMAND_LINE";
constexpr char ImageNameVariable[] = "KORVANE_IMAGE_NAME";
constexpr char RootVariable[] = "KORVANE_ROOT";

// Maps a posix_spawn or stat errno to the Win32 error callers see; anything unlisted becomes
// InvalidParameter.
Win32Error spawnError(int error)
{
    switch (error) {
    case ENOENT: return err::FileNotFound;
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return err::AccessDenied;
    case ENOEXEC: return err::BadExeFormat;
    case ENOMEM:
    case EAGAIN: return err::NotEnoughMemory;
    default: return err::InvalidParameter;
    }
}

// Needs a regular file that this process may execute, so a directory fails even with its execute
// bit set.
bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Gives the first executable `name` in the PATH folders, or empty. An empty entry stands for the
// current folder: "/usr/bin::/bin" tries /usr/bin, then ., then /bin.
std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string list;
    if (path != nullptr) {
        list = path;
    } else {
        // The system's default search path.
        char standard[1024];
        const size_t n = confstr(_CS_PATH, standard, sizeof standard);
        // confstr returns the size it needs, terminator included; a larger value means a truncated
        // result, which is dropped and leaves an empty list.
        list = n > 0 && n <= sizeof standard ? std::string(standard) : std::string();
    }
    size_t start = 0;
    // Using <= means a trailing ':' or an empty list still yields a final empty entry, searched as
    // the current folder.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string folder = list.substr(start, end - start);
        if (folder.empty()) {
            folder = ".";
        }
        const std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool isPeFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char magic[2] = {};
    // Only the two-byte MZ magic is checked.
    const bool pe = read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    close(fd);
    return pe;
}

std::wstring baseName(const std::wstring& path)
{
    // A drive colon also separates, so "C:prog.exe" gives "prog.exe".
    const size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string readSmallFile(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[8192];
    ssize_t n;
    // Stops once 1 MiB is gathered; the last read may carry it up to one buffer beyond. Empty when
    // the file cannot be opened.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20)) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

class PosixProcessHandle : public ProcessHandle {
public:
    // pidfd_open may fail and leave -1, which makes wait fall back to short sleeps.
    explicit PosixProcessHandle(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

    ~PosixProcessHandle() override
    {
        if (pidfd_ >= 0) {
            close(pidfd_);
        }
        // A child nobody waits for stays a zombie, so an unreaped one gets a detached thread that
        // blocks until it ends.
        if (!reap()) {
            // Closing the handle leaves the program running; someone still has to collect it.
            const pid_t pid = pid_;
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            }).detach();
        }
    }

    PosixProcessHandle(const PosixProcessHandle&) = delete;
    PosixProcessHandle& operator=(const PosixProcessHandle&) = delete;

    unsigned long id() const override { return static_cast<unsigned long>(pid_); }

    // Each pass retries reap, then sleeps until the pidfd becomes readable (the process exited) or
    // for at most 10 ms without a pidfd; a poll interrupted by a signal just loops.
    WaitResult wait(unsigned long timeoutMs) override
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        for (;;) {
            if (reap()) {
                return WaitResult::Exited;
            }
            long long remaining = -1;
            if (timeoutMs != WaitInfinite) {
                const long long spent =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                remaining = static_cast<long long>(timeoutMs) - spent;
                if (remaining <= 0) {
                    return WaitResult::TimedOut;
                }
            }
            if (pidfd_ >= 0) {
                pollfd p{pidfd_, POLLIN, 0};
                // Infinite or long waits are cut into 60-second polls so the loop returns to reap
                // and the deadline.
                const int slice = remaining < 0 || remaining > 60000 ? 60000 : static_cast<int>(remaining);
                if (poll(&p, 1, slice) < 0 && errno != EINTR) {
                    return WaitResult::Failed;
                }
            } else {
                const long long slice = remaining < 0 || remaining > 10 ? 10 : remaining;
                std::this_thread::sleep_for(std::chrono::milliseconds(slice));
            }
        }
    }

    // Never fails: a running process reports StillActive, an ended one its saved code.
    bool exitCode(unsigned long* code) override
    {
        if (!reap()) {
            *code = StillActive;
            return true;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        *code = code_;
        return true;
    }

private:
    // Collects the exit status once it is there; true when the process has ended.
    bool reap()
    {
        // The lock serialises wait, exitCode and the destructor, so once reaped_ is set no further
        // waitpid runs and code_ stays fixed.
        std::lock_guard<std::mutex> lock(mutex_);
        if (reaped_) {
            return true;
        }
        int status = 0;
        pid_t r;
        // WNOHANG makes waitpid return 0 while the child runs; EINTR is retried.
        while ((r = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (r == pid_) {
            reaped_ = true;
            if (WIFEXITED(status)) {
                code_ = static_cast<unsigned long>(WEXITSTATUS(status));
            } else if (WIFSIGNALED(status)) {
                // A signal death becomes 128 plus the signal number: SIGKILL (9) gives 137.
                code_ = 128ul + static_cast<unsigned long>(WTERMSIG(status));
            }
        } else if (r < 0) {
            // Collected elsewhere: it has ended, with an exit code nobody kept.
            reaped_ = true;
            code_ = 0;
        }
        return reaped_;
    }

    const pid_t pid_;
    // -1 when pidfd_open failed.
    const int pidfd_;
    std::mutex mutex_;
    bool reaped_ = false;
    unsigned long code_ = 0;
};

// The environment of a child: ours, with the root and the child's own command line and image name.
std::vector<std::string> childEnvironment(const std::wstring& commandLine, const std::wstring& imageName, bool wine)
{
    std::vector<std::string> env;
    // Inherited entries for these names are dropped so the values appended below are the only
    // ones; WINEPREFIX joins them only when Wine runs the child.
    std::vector<std::string> ours{CommandLineVariable, ImageNameVariable, RootVariable};
    if (wine) {
        ours.push_back("WINEPREFIX");
    }
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& name : ours) {
            // Matching "NAME=" rather than the bare name leaves variables such as KORVANE_ROOTX in
            // place.
            if (entry.compare(0, name.size() + 1, name + "=") == 0) {
                replaced = true;
            }
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.push_back(std::string(RootVariable) + "=" + PosixRoot::folder());
    // The raw Windows command line is passed as written, not the split argv, so the child can read
    // back exactly what its parent gave.
    env.push_back(std::string(CommandLineVariable) + "=" + PosixText::toUtf8(commandLine));
    env.push_back(std::string(ImageNameVariable) + "=" + PosixText::toUtf8(imageName));
    if (wine) {
        env.push_back("WINEPREFIX=" + PosixRoot::folder());
    }
    return env;
}

// Pointers into `strings` with a closing null, as argv and envp need; `strings` must stay alive
// and unchanged while they are used.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(&s[0]);
    }
    out.push_back(nullptr);
    return out;
}

// Runs a helper program (the desktop's opener) and forgets it.
bool spawnDetached(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = args;
    std::vector<char*> argvp = pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors from 3 up are closed in the helper, so it holds none of this process's files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawnp searches PATH for the helper.
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    // A detached thread reaps the helper so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

// The desktop can open things only when there is a display and an opener.
bool desktopAvailable()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasDisplay = (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    return hasDisplay && !findOnPath("xdg-open").empty();
}

class PosixProcesses : public Processes {
public:
    // Splits the command line, locates the program, checks the working folder and the file's kind,
    // builds argv and environment, then spawns; on any failure *started stays empty.
    Win32Error start(const StartRequest& request, std::unique_ptr<ProcessHandle>* started) override
    {
        started->reset();
        const std::vector<std::wstring> words = splitCommandLine(request.commandLine);
        std::wstring program = request.applicationName;
        if (program.empty() && !words.empty()) {
            program = words[0];
        }
        if (program.empty()) {
            return err::FileNotFound;
        }

        std::string host;
        std::wstring windowsName;
        // The .exe fallback applies only when the program came from the command line.
        const Win32Error located = locate(program, request.applicationName.empty(), &host, &windowsName);
        if (located != err::Success) {
            return located;
        }

        std::string folder;
        if (!request.workingFolder.empty()) {
            struct stat st {};
            // A working folder that does not map or is not a directory gives DirectoryName before
            // anything runs.
            if (PosixPaths::toHost(request.workingFolder, &folder) != err::Success || stat(folder.c_str(), &st) != 0 ||
                !S_ISDIR(st.st_mode)) {
                return err::DirectoryName;
            }
        }

        const bool pe = isPeFile(host);
        // Wine is looked for only for PE files; without it the file must be host-executable
        // itself, PE or not.
        const std::string wine = pe ? findOnPath("wine") : std::string();
        if (wine.empty() && access(host.c_str(), X_OK) != 0) {
            // Only programs run: a file that is neither a PE the system can load nor a host program.
            return access(host.c_str(), R_OK) == 0 ? err::BadExeFormat : err::AccessDenied;
        }

        std::vector<std::string> argv;
        // Through Wine, argv is wine, the PE's host path, then the remaining words; the first
        // word's Windows form is not passed.
        if (!wine.empty()) {
            argv.push_back(wine);
            argv.push_back(host);
        } else {
            // Run directly, argv[0] keeps the first word as the command line wrote it, while
            // posix_spawn gets the located host path separately.
            argv.push_back(words.empty() ? PosixText::toUtf8(program) : PosixText::toUtf8(words[0]));
        }
        for (size_t i = 1; i < words.size(); ++i) {
            argv.push_back(PosixText::toUtf8(words[i]));
        }
        // The image name is the base of the name locate settled on, e.g. "notepad.exe" when
        // "notepad" needed the .exe added.
        std::vector<std::string> env = childEnvironment(request.commandLine, baseName(windowsName), !wine.empty());
        std::vector<char*> argvp = pointers(argv);
        std::vector<char*> envp = pointers(env);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        }
        // Without inheritHandles the child keeps only descriptors 0 to 2.
        if (!request.inheritHandles) {
            posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        // Every signal is reset to its default and the mask emptied in the child, so signals this
        // process ignores or blocks do not carry over.
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        pid_t pid = 0;
        const std::string& path = wine.empty() ? host : wine;
        const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argvp.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            return spawnError(rc);
        }
        *started = std::make_unique<PosixProcessHandle>(pid);
        return err::Success;
    }

    std::vector<ProcessEntry> list() override
    {
        std::vector<ProcessEntry> entries;
        DIR* proc = opendir("/proc");
        if (proc == nullptr) {
            return entries;
        }
        while (dirent* item = readdir(proc)) {
            const std::string pid = item->d_name;
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const std::string folder = "/proc/" + pid;
            std::string comm = readSmallFile(folder + "/comm");
            // An empty comm means the process ended or cannot be read; it is skipped.
            if (comm.empty()) {
                continue;
            }
            if (comm.back() == '\n') {
                comm.pop_back();
            }
            const std::string environment = readSmallFile(folder + "/environ");
            // Each root is a machine of its own: what runs in another one is not running here. This
            // process may have chosen its root after it started, which its initial environment misses.
            const unsigned long id = std::strtoul(pid.c_str(), nullptr, 10);
            // This process is always listed, whatever its environment says.
            if (id != currentId() && !inThisWorld(environment)) {
                continue;
            }
            entries.push_back({id, PosixText::fromUtf8(imageName(folder, environment, comm))});
        }
        closedir(proc);
        return entries;
    }

    unsigned long currentId() override { return static_cast<unsigned long>(getpid()); }

    bool shellOpen(const std::wstring& target, const std::wstring& parameters) override
    {
        // Explorer's "/select," is the file manager's job here.
        if (PosixText::equalNoCase(baseName(target), L"explorer.exe")) {
            // Parameters "/select, C:\a\b.txt" lose the prefix and leading spaces, giving
            // "C:\a\b.txt", whose folder is then shown.
            std::wstring selected = parameters;
            if (selected.compare(0, 8, L"/select,") == 0) {
                selected.erase(0, 8);
                selected.erase(0, selected.find_first_not_of(L' '));
                return showInFileManager(selected);
            }
            return openWithDesktop(selected);
        }
        // URLs and mailto: targets go to xdg-open as they are, with no path mapping.
        if (target.find(L"://") != std::wstring::npos || target.compare(0, 7, L"mailto:") == 0) {
            if (!desktopAvailable()) {
                return false;
            }
            return spawnDetached({"xdg-open", PosixText::toUtf8(target)});
        }
        std::string host;
        if (PosixPaths::toHost(target, &host) != err::Success) {
            return false;
        }
        // Programs are started rather than opened: the quoted target, then the parameters, form
        // the command line.
        if (isExecutableFile(host) || isPeFile(host)) {
            StartRequest request;
            request.applicationName = target;
            request.commandLine = quoteArgument(target) + (parameters.empty() ? L"" : L" " + parameters);
            std::unique_ptr<ProcessHandle> process;
            // The handle is dropped at once; its destructor leaves the program running.
            return start(request, &process) == err::Success;
        }
        return openWithDesktop(target);
    }

    bool showInFileManager(const std::wstring& file) override
    {
        // The opener has no way to select a file: the file's folder is shown.
        std::wstring folder = file;
        // The trailing separator is kept: "C:\a\b.txt" gives "C:\a\"; a name without a separator
        // is passed whole.
        const size_t slash = folder.find_last_of(L"\\/");
        if (slash != std::wstring::npos) {
            folder.erase(slash + 1);
        }
        return openWithDesktop(folder);
    }

private:
    // Finds the program's file as the system would: the path as given, or with ".exe" added when
    // the command line names it without an extension; a bare name is also looked for on the PATH.
    static Win32Error locate(const std::wstring& program, bool fromCommandLine, std::string* host,
                             std::wstring* windowsName)
    {
        *windowsName = program;
        const std::wstring name = baseName(program);
        const bool bare = program.find_first_of(L"\\/:") == std::wstring::npos;
        std::vector<std::wstring> candidates{program};
        // Example: "notepad" from the command line tries "notepad", then "notepad.exe", each
        // mapped by toHost, relative paths from the current folder.
        if (fromCommandLine && name.find(L'.') == std::wstring::npos) {
            candidates.push_back(program + L".exe");
        }
        Win32Error first = err::FileNotFound;
        for (size_t i = 0; i < candidates.size(); ++i) {
            std::string path;
            const Win32Error error = PosixPaths::toHost(candidates[i], &path);
            if (error != err::Success) {
                // A name toHost refuses (invalid name, unknown drive) ends the search as given; a
                // refused .exe variant is just skipped.
                if (i == 0) {
                    return error;
                }
                continue;
            }
            struct stat st {};
            if (stat(path.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode)) {
                    return err::AccessDenied;
                }
                *windowsName = candidates[i];
                *host = path;
                return err::Success;
            }
            if (i == 0) {
                // errno still holds stat's failure here.
                first = errno == ENOENT ? err::FileNotFound : spawnError(errno);
                // A named application in a missing folder is a missing path; a program searched
                // for from the command line is just not found.
                const size_t slash = path.rfind('/');
                struct stat parent {};
                if (first == err::FileNotFound && !fromCommandLine && slash != std::string::npos && slash > 0 &&
                    stat(path.substr(0, slash).c_str(), &parent) != 0) {
                    first = err::PathNotFound;
                }
            }
        }
        // A bare name found in neither form is searched on PATH as given, without .exe;
        // windowsName then stays that name.
        if (bare) {
            const std::string found = findOnPath(PosixText::toUtf8(program));
            if (!found.empty()) {
                *host = found;
                return err::Success;
            }
        }
        // The first candidate's error is reported, since the .exe attempt only adds a chance.
        return first;
    }

    bool openWithDesktop(const std::wstring& target)
    {
        if (!desktopAvailable()) {
            return false;
        }
        std::string host;
        if (PosixPaths::toHost(target, &host) != err::Success) {
            return false;
        }
        // The target is mapped to its host path before the opener sees it.
        return spawnDetached({"xdg-open", host});
    }

    // Toolhelp's szExeFile: the Windows image name a child of ours carries, else the full name of
    // the executable or, failing that, the kernel's (at most 15 bytes) command name.
    // The value of `name` in a process's initial environment ("name=value\0..."), or false.
    static bool variable(const std::string& environment, const char* name, std::string* value)
    {
        // The environment is a run of NUL-ended "name=value" entries, and the key is matched at
        // each entry's start only.
        const std::string key = std::string(name) + "=";
        size_t start = 0;
        while (start < environment.size()) {
            size_t end = environment.find('\0', start);
            // A last entry without a closing NUL ends at the string's end.
            if (end == std::string::npos) {
                end = environment.size();
            }
            if (environment.compare(start, key.size(), key) == 0) {
                *value = environment.substr(start + key.size(), end - start - key.size());
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    // A process belongs to the root it was given (the default one without the variable); one whose
    // environment cannot be read (another user's) counts as the default root's.
    static bool inThisWorld(const std::string& environment)
    {
        std::string root;
        // A missing or empty variable goes to folderFor as nullptr, the default root.
        const bool hasRoot = variable(environment, RootVariable, &root) && !root.empty();
        return PosixRoot::folderFor(hasRoot ? root.c_str() : nullptr) == PosixRoot::folder();
    }

    // The image-name variable counts only when it starts with comm. A child started as "setup.exe"
    // with comm "setup.exe" keeps it. A helper with comm "wineserver" that inherited it does not.
    static std::string imageName(const std::string& folder, const std::string& environment, const std::string& comm)
    {
        std::string name;
        // Programs that inherited the variable from that child (Wine's own) have other names.
        if (variable(environment, ImageNameVariable, &name) && !name.empty() &&
            name.compare(0, comm.size(), comm) == 0) {
            return name;
        }
        char exe[PATH_MAX];
        // readlink can fail, for example on another user's process; the name then falls back to
        // comm.
        const ssize_t n = readlink((folder + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0) {
            std::string path(exe, static_cast<size_t>(n));
            const std::string deleted = " (deleted)";
            // The kernel appends " (deleted)" to the link of a removed executable; it is stripped.
            if (path.size() > deleted.size() &&
                path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
                path.erase(path.size() - deleted.size());
            }
            // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
            const std::string base = path.substr(path.rfind('/') + 1);
            // Only a longer name that starts with comm is taken, comm being a cut-short copy: comm
            // "very-long-progr" and base "very-long-program" give the base.
            if (base.size() > comm.size() && base.compare(0, comm.size(), comm) == 0) {
                return base;
            }
        }
        return comm;
    }
};

}  // namespace

// Supplies PosixProcesses as the Processes service on this platform.
template <>
Processes& defaultService<Processes>()
{
    return processLifetime<PosixProcesses>();
}

}  // namespace platform
