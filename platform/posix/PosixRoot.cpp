/*
 * Works out the root folder and the user's folder name once per process, then creates the folder
 * layout and drive links on first use. state() does this under std::call_once, so folder(),
 * userName() and path() all see the same values, and the folders exist before any caller builds a
 * path inside them. folderFor only computes a folder and creates nothing.
 */
#include "PosixRoot.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

struct RootState {
    std::string folder;
    std::string user;
};

// HOME is used only when it is absolute; otherwise the password entry is used, and as a last
// resort the temporary directory, which is empty if that lookup fails too.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    std::error_code ignored;
    return std::filesystem::temp_directory_path(ignored).string();
}

std::string chooseUser()
{
    std::string name;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        name = found->pw_name;
    } else if (const char* user = std::getenv("USER")) {
        name = user;
    }
    // One plain folder name, whatever the account is called.
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
            static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    // Unknown users and names that would name the parent or the same folder are replaced: "", "."
    // and ".." all become "user".
    if (name.empty() || name == "." || name == "..") {
        name = "user";
    }
    return name;
}

std::string chooseFolder(const char* root)
{
    std::string folder;
    if (root != nullptr && root[0] != '\0') {
        folder = root;
    } else {
        const char* data = std::getenv("XDG_DATA_HOME");
        const std::string base =
            (data != nullptr && data[0] == '/') ? std::string(data) : homeFolder() + "/.local/share";
        folder = base + "/korvane/root";
    }
    // A relative root is made absolute against the working directory at the time of the call; if
    // getcwd fails, it stays relative.
    if (folder[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) {
            folder = std::string(cwd) + "/" + folder;
        }
    }
    // Trailing slashes are dropped, but "/" alone stays "/".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

void makeFolders(const std::string& path)
{
    // Creates each prefix in turn, starting after the leading slash: "/a/b" makes "/a" and then
    // "/a/b". It stops silently at the first failure other than EEXIST, so the deeper folders of
    // that path are not attempted.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return;
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

void makeLink(const std::string& target, const std::string& link)
{
    struct stat st {};
    // Any existing entry, even a broken link, is left as it is.
    if (lstat(link.c_str(), &st) == 0) {
        return;
    }
    // Another process may win the race; its link is the same.
    (void)symlink(target.c_str(), link.c_str());
}

const RootState& state()
{
    static RootState root;
    static std::once_flag once;
    std::call_once(once, [] {
        root.folder = chooseFolder(std::getenv("KORVANE_ROOT"));
        root.user = chooseUser();
        const std::string& r = root.folder;
        const std::string userFolder = r + "/drive_c/users/" + root.user;
        makeFolders(userFolder + "/AppData/Local/Temp");
        makeFolders(userFolder + "/Desktop");
        makeFolders(r + "/drive_c/Program Files");
        makeFolders(r + "/drive_c/windows/system32");
        makeFolders(r + "/dosdevices");
        makeFolders(r + "/registry");
        makeFolders(r + "/kernel");
        makeFolders(r + "/trust");
        makeLink("../drive_c", r + "/dosdevices/c:");
        makeLink("/", r + "/dosdevices/z:");
        // Links inside the root path are resolved only after the folders exist, since realpath
        // fails on a missing path; on failure the unresolved folder is kept.
        char resolved[PATH_MAX];
        if (realpath(r.c_str(), resolved) != nullptr) {
            root.folder = resolved;
        }
    });
    return root;
}

}  // namespace

const std::string& PosixRoot::folder()
{
    return state().folder;
}

std::string PosixRoot::folderFor(const char* rootVariable)
{
    return chooseFolder(rootVariable);
}

const std::string& PosixRoot::userName()
{
    return state().user;
}

std::string PosixRoot::path(const std::string& relative)
{
    return state().folder + "/" + relative;
}

}  // namespace platform
