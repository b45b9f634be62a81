/*
 * Translates between Windows paths and host paths inside the root. Drive letters resolve through
 * the links in the root's dosdevices folder. toHost splits a Windows path into cleaned components
 * and walks the host tree, matching each one exactly and then without case; toWindows picks the
 * drive whose folder is the longest prefix of a host path. isRelative and driveRootLetter look
 * only at the text.
 */
#include "PosixPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PosixRoot.h"
#include "PosixText.h"

namespace platform {

namespace {

// ASCII only; lowerLetter adds 32 to A-Z, so 'C' (0x43) becomes 'c' (0x63).
bool isAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

wchar_t lowerLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

// Control characters and reserved marks; separators never reach it, since toHost splits at
// backslashes first.
bool invalidCharacter(wchar_t c)
{
    return c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

// Avoids a doubled slash when base is "/".
std::string joinHost(const std::string& base, const std::string& name)
{
    if (!base.empty() && base.back() == '/') {
        return base + name;
    }
    return base + "/" + name;
}

// The entry of `folder` whose name equals `name` without case; empty when there is none.
std::string findNoCase(const std::string& folder, const std::wstring& name)
{
    // An empty folder stands for the file system root.
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    while (dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") {
            continue;
        }
        // When several entries match without case, such as "Foo" and "FOO", the byte-wise smallest
        // ("FOO") wins, whatever readdir's order.
        if (PosixText::equalNoCase(PosixText::fromUtf8(candidate), name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

std::string currentFolder()
{
    char cwd[PATH_MAX];
    // A failing getcwd, as for a folder longer than PATH_MAX, falls back to "/".
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return "/";
    }
    return cwd;
}

}  // namespace

// 'C' resolves <root>/dosdevices/c: through realpath; a non-letter or a missing or dangling link
// gives "", which callers read as no such drive.
std::string PosixPaths::driveFolder(wchar_t letter)
{
    if (!isAsciiLetter(letter)) {
        return {};
    }
    std::string link = PosixRoot::path("dosdevices/");
    link.push_back(static_cast<char>(lowerLetter(letter)));
    link.push_back(':');
    char resolved[PATH_MAX];
    if (realpath(link.c_str(), resolved) == nullptr) {
        return {};
    }
    return resolved;
}

// "C:foo" and "\foo" count as not relative; an empty path counts as relative.
bool PosixPaths::isRelative(const std::wstring& path)
{
    if (path.empty()) {
        return true;
    }
    if (path[0] == L'\\' || path[0] == L'/') {
        return false;
    }
    return !(path.size() >= 2 && path[1] == L':');
}

// Only bare roots such as "C:\" or "\\?\d:/" qualify, with the letter in its own case; "C:" or
// "C:\x" give 0.
wchar_t PosixPaths::driveRootLetter(const std::wstring& path)
{
    std::wstring p = path;
    if (p.compare(0, 4, L"\\\\?\\") == 0) {
        p.erase(0, 4);
    }
    if (p.size() == 3 && isAsciiLetter(p[0]) && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) {
        return p[0];
    }
    return 0;
}

Win32Error PosixPaths::toHost(const std::wstring& path, std::string* host)
{
    std::wstring p = path;
    for (wchar_t& c : p) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // Checked after the slash conversion.
    if (p.empty()) {
        return err::PathNotFound;
    }
    if (p.compare(0, 4, L"\\\\?\\") == 0) {
        p.erase(0, 4);
        // "\\?\UNC\server\share" is rejected; other "\\?\" paths go on as plain paths.
        if (p.compare(0, 4, L"UNC\\") == 0) {
            return err::PathNotFound;
        }
    } else if (p.compare(0, 2, L"\\\\") == 0) {
        // Network shares and device paths have no place in the root.
        return err::PathNotFound;
    }

    std::string base;
    std::wstring rest;
    // Three bases: the drive's folder, drive C for a path rooted with a backslash, or the
    // process's current folder.
    if (p.size() >= 2 && p[1] == L':') {
        base = driveFolder(p[0]);
        if (base.empty()) {
            return err::PathNotFound;
        }
        // "C:name" is taken from the drive's root: the root has no per-drive current folder.
        rest = p.substr(2);
    } else if (p[0] == L'\\') {
        base = driveFolder(L'c');
        if (base.empty()) {
            return err::PathNotFound;
        }
        rest = p;
    } else {
        base = currentFolder();
        rest = p;
    }

    std::vector<std::wstring> raw;
    size_t start = 0;
    // The <= runs an empty rest once; empty pieces from doubled or trailing backslashes are
    // dropped, so "a\\b\" gives a and b.
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) {
            end = rest.size();
        }
        if (end > start) {
            raw.push_back(rest.substr(start, end - start));
        }
        start = end + 1;
    }

    std::vector<std::wstring> parts;
    for (size_t i = 0; i < raw.size(); ++i) {
        std::wstring name = raw[i];
        if (name == L".") {
            continue;
        }
        // ".." stops at the base, so "C:\..\x" still lands on x under drive C.
        if (name == L"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        // The check comes before trimming: "a?" fails the whole call with InvalidName.
        for (wchar_t c : name) {
            if (invalidCharacter(c)) {
                return err::InvalidName;
            }
        }
        // The system drops dots and blanks at the end of a name.
        const size_t kept = name.find_last_not_of(L". ");
        // "name. ." becomes "name"; "..." becomes empty and is skipped.
        name.erase(kept == std::wstring::npos ? 0 : kept + 1);
        if (name.empty()) {
            continue;
        }
        parts.push_back(name);
    }

    std::string current = base;
    bool present = true;
    // lstat sees a symlink as present without following it. Only ENOENT starts the scan without
    // case; after the first missing component the rest are appended as given, so a path to a new
    // file still resolves.
    for (const std::wstring& name : parts) {
        const std::string exact = PosixText::toUtf8(name);
        const std::string candidate = joinHost(current, exact);
        if (present) {
            struct stat st {};
            if (lstat(candidate.c_str(), &st) == 0) {
                current = candidate;
                continue;
            }
            const std::string match = errno == ENOENT ? findNoCase(current, name) : std::string();
            if (!match.empty()) {
                current = joinHost(current, match);
                continue;
            }
            present = false;
        }
        current = candidate;
    }
    *host = current;
    // *host holds the host path even when its tail does not exist yet.
    return err::Success;
}

// Relative paths are joined to the current folder; realpath is used when the path exists,
// otherwise the joined text is kept.
std::wstring PosixPaths::toWindows(const std::string& hostPath)
{
    std::string absolute = hostPath;
    if (absolute.empty() || absolute[0] != '/') {
        absolute = joinHost(currentFolder(), absolute);
    }
    char resolved[PATH_MAX];
    if (realpath(absolute.c_str(), resolved) != nullptr) {
        absolute = resolved;
    }

    wchar_t bestLetter = L'z';
    std::string bestFolder = "/";
    // Letters a to y are tried; z is the fallback with "/". The longest matching folder wins, and
    // on equal length the earlier letter stays. The '/' check keeps drive_c2 from matching
    // drive_c.
    for (wchar_t letter = L'a'; letter < L'z'; ++letter) {
        const std::string folder = driveFolder(letter);
        if (folder.empty() || folder.size() <= bestFolder.size()) {
            continue;
        }
        if (absolute == folder || (absolute.compare(0, folder.size(), folder) == 0 && absolute[folder.size()] == '/')) {
            bestLetter = letter;
            bestFolder = folder;
        }
    }
    // With C at /r/drive_c, "/r/drive_c/x/y" gives "x/y" and then "C:\x\y"; under the fallback
    // "/etc/hosts" gives "Z:\etc\hosts".
    std::string rest = absolute.substr(bestFolder.size() == 1 ? 1 : bestFolder.size());
    if (!rest.empty() && rest[0] == '/') {
        rest.erase(0, 1);
    }
    std::wstring result;
    // Letters are kept lowercase; minus 32 turns them to uppercase.
    result.push_back(static_cast<wchar_t>(bestLetter - 32));
    result += L":\\";
    for (wchar_t c : PosixText::fromUtf8(rest)) {
        result.push_back(c == L'/' ? L'\\' : c);
    }
    return result;
}

}  // namespace platform
