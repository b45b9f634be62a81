/*
 * Stores one registry hive as a line-based text file and serves key and value operations from an
 * in-memory map that is reloaded whenever the file's stat identity changes. Every public operation
 * goes through withLatest, which splits the path, takes the in-process mutex, for writes also
 * takes an exclusive flock on a sibling .lock file, and then calls refresh before running its
 * action on keys_. Writers edit a copy of keys_ and hand it to save, which writes a .tmp file,
 * fsyncs it and renames it over the hive. Only after that does save adopt the copy and the new
 * identity, so a failed save leaves keys_ as it was.
 */
#include "PosixRegistryHive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PosixText.h"

namespace platform {

namespace {

// Written as the first line by serialize; parse skips any line that starts with neither "K " nor
// "V ", and this one is among them.
constexpr char Header[] = "KORVANE-REGISTRY 1";

// A split key path: components, or an error for a path the system refuses.
Win32Error splitKey(const std::wstring& subkey, std::vector<std::wstring>* parts)
{
    // A leading backslash is refused, while the empty path passes with no parts and names the
    // hive's root key.
    if (!subkey.empty() && subkey[0] == L'\\') {
        return err::BadPathname;
    }
    size_t start = 0;
    while (start < subkey.size()) {
        size_t end = subkey.find(L'\\', start);
        if (end == std::wstring::npos) {
            end = subkey.size();
        }
        // An empty component between two backslashes is refused; a single trailing backslash is
        // not, because the loop ends once start reaches the size, so "A\" splits to {"A"}.
        if (end == start) {
            return err::BadPathname;
        }
        parts->push_back(subkey.substr(start, end - start));
        start = end + 1;
    }
    return err::Success;
}

// Rebuilds the first count components with backslashes; count 0 gives "", the root key's path,
// which setValue uses to walk every ancestor from the root down.
std::wstring joinKey(const std::vector<std::wstring>& parts, size_t count)
{
    std::wstring path;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            path.push_back(L'\\');
        }
        path += parts[i];
    }
    return path;
}

// Percent-encodes the UTF-8 form so a name never holds a space or newline, which separate the
// fields and records of the file; for example "a b%" becomes "a%20b%25". Bytes from 0x7F up are
// encoded too, so the file stays ASCII.
std::string escape(const std::wstring& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : PosixText::toUtf8(text)) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F || b == '%') {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses escape. A '%' needs two hex digits after it, so "ab%2" returns false because i + 2
// equals the size; other bytes are copied, and the result is decoded as UTF-8, with bad sequences
// becoming U+FFFD.
bool unescape(const std::string& text, std::wstring* out)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) {
            return false;
        }
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    *out = PosixText::fromUtf8(bytes);
    return true;
}

// Appends the whole file to text, retrying reads cut short by a signal; on false, errno is still
// the one set by the failing read.
bool readFile(int fd, std::string* text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        text->append(buffer, static_cast<size_t>(n));
    }
}

// Loops because write may take fewer bytes than asked; EINTR retries, and any other error stops
// with false and errno set.
bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Maps an errno to the Win32 code the callers return; any error not listed, such as EIO, becomes
// InvalidData.
Win32Error errorOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return err::AccessDenied;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    default: return err::InvalidData;
    }
}

// Holds an exclusive flock on a file for the life of the object.
class FileLock {
public:
    // Opens or creates the lock file and blocks until it holds the exclusive lock; a failure is
    // kept in error_ rather than thrown, and closing fd_ in the destructor releases the lock.
    explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// Directory part of a path, for the fsync after rename: "/a/b.reg" gives "/a", "/b.reg" gives "/",
// and a name with no slash gives ".".
std::string folderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

// Two identities match only if every field matches, so a rename over the file (new inode) or a
// rewrite in place (new size or times) both make refresh read it again.
bool PosixRegistryHive::Identity::operator==(const Identity& o) const
{
    return present == o.present && device == o.device && inode == o.inode && size == o.size && modified == o.modified &&
           changed == o.changed;
}

PosixRegistryHive::PosixRegistryHive(std::string file) : file_(std::move(file)) {}

PosixRegistryHive::Identity PosixRegistryHive::identityOf(const struct stat& st)
{
    Identity id;
    id.present = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    // Nanosecond timestamps, so two writes within one second still differ when the file system
    // keeps sub-second times.
    id.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return id;
}

PosixRegistryHive::Identity PosixRegistryHive::identityOf(const std::string& path)
{
    struct stat st {};
    // A failed stat yields the default identity, whose present flag is false.
    return stat(path.c_str(), &st) == 0 ? identityOf(st) : Identity();
}

Win32Error PosixRegistryHive::refresh()
{
    // Skips the read only when the file exists and matches what was loaded. When the file is
    // missing, both identities are absent and compare equal, so the present check sends the call
    // on to the ENOENT branch.
    if (identityOf(file_) == loaded_ && loaded_.present) {
        return err::Success;
    }
    const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an empty hive, not an error, so reads before the first save find
        // nothing and setValue starts from an empty map.
        if (errno == ENOENT) {
            keys_.clear();
            loaded_ = Identity();
            return err::Success;
        }
        return errorOf(errno);
    }
    // The identity of what is read, not of what the path names by now.
    struct stat st {};
    std::string text;
    const bool ok = fstat(fd, &st) == 0 && readFile(fd, &text);
    // errno is captured here because close below may overwrite it.
    const int readError = errno;
    close(fd);
    if (!ok) {
        return errorOf(readError);
    }
    // keys_ and loaded_ change together only after a full read, so a failed read keeps the
    // previous map and identity and the next call tries again.
    keys_ = parse(text);
    loaded_ = identityOf(st);
    return err::Success;
}

Win32Error PosixRegistryHive::save(const Keys& keys)
{
    // Writes beside the hive, so readers opening the path see either the old file or the new one
    // after the rename, never a half-written one.
    const std::string temp = file_ + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errorOf(errno);
    }
    const bool written = writeAll(fd, serialize(keys)) && fsync(fd) == 0;
    const int writeError = errno;
    // close is checked too, since a write error may only show up there; on any failure the temp
    // file is removed and the errno of the first failing step is reported.
    if (close(fd) != 0 || !written) {
        unlink(temp.c_str());
        return errorOf(written ? errno : writeError);
    }
    if (rename(temp.c_str(), file_.c_str()) != 0) {
        const int renameError = errno;
        unlink(temp.c_str());
        return errorOf(renameError);
    }
    // Syncs the directory so the rename itself reaches the disk; a failure here is ignored because
    // the new file is already in place.
    const int dir = open(folderOf(file_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    keys_ = keys;
    // Takes the identity by path after the rename, so the next refresh treats this process's own
    // write as current and does not read it back.
    loaded_ = identityOf(file_);
    return err::Success;
}

Win32Error PosixRegistryHive::withLatest(const std::wstring& subkey, Access access, const KeyAction& action)
{
    std::vector<std::wstring> parts;
    Win32Error error = splitKey(subkey, &parts);
    if (error != err::Success) {
        return error;
    }
    // Path errors return before any lock is taken; the mutex guards keys_ and loaded_, which
    // refresh and the action both touch.
    std::lock_guard<std::mutex> lock(mutex_);
    // A writer holds the lock file from its read to its save, so no other process writes in between.
    std::optional<FileLock> fileLock;
    if (access == Access::Write) {
        // Readers take no file lock: they may read while a writer works, but because save renames,
        // they see a whole old or new file.
        fileLock.emplace(file_ + ".lock");
        if (fileLock->error() != 0) {
            return errorOf(fileLock->error());
        }
    }
    // A writer refreshes only after it holds the lock, so the copy it edits includes every change
    // saved by other processes.
    if ((error = refresh()) != err::Success) {
        return error;
    }
    // fileLock stays held through action, and so through save, until this function returns.
    return action(parts);
}

Win32Error PosixRegistryHive::openKey(const std::wstring& subkey)
{
    return withLatest(subkey, Access::Read, [&](const std::vector<std::wstring>& parts) {
        // The root key exists even in an empty hive that has never been saved.
        if (parts.empty()) {
            return err::Success;
        }
        // Keys are looked up by their folded full path, so "Software\App" and "SOFTWARE\app" find
        // the same entry; a key that setValue created counts as present even after its values are
        // deleted.
        return keys_.count(PosixText::foldCase(joinKey(parts, parts.size()))) ? err::Success : err::FileNotFound;
    });
}

Win32Error PosixRegistryHive::queryValue(const std::wstring& subkey, const std::wstring& name, size_t capacity,
                                         RegValue* out)
{
    return withLatest(subkey, Access::Read, [&](const std::vector<std::wstring>& parts) {
        const auto key = keys_.find(PosixText::foldCase(joinKey(parts, parts.size())));
        if (key == keys_.end()) {
            return err::FileNotFound;
        }
        const auto value = key->second.values.find(PosixText::foldCase(name));
        if (value == key->second.values.end()) {
            return err::FileNotFound;
        }
        // The type is reported even when the data does not fit, with empty data and MoreData, so
        // the caller can retry with a capacity of at least the stored size; a capacity equal to
        // the size fits.
        out->type = value->second.value.type;
        if (value->second.value.data.size() > capacity) {
            out->data.clear();
            return err::MoreData;
        }
        out->data = value->second.value.data;
        return err::Success;
    });
}

Win32Error PosixRegistryHive::setValue(const std::wstring& subkey, const std::wstring& name, const RegValue& value)
{
    return withLatest(subkey, Access::Write, [&](const std::vector<std::wstring>& parts) {
        // Works on a copy, so a failed save leaves keys_ unchanged; save adopts the copy only on
        // success.
        Keys keys = keys_;
        // Every missing key on the way is created, each with the case of this first writer.
        std::wstring original;
        for (size_t i = 0; i <= parts.size(); ++i) {
            const std::wstring folded = PosixText::foldCase(joinKey(parts, i));
            auto found = keys.find(folded);
            if (found == keys.end()) {
                Key key;
                // The new path is built from the parent's stored path, not from this call's text:
                // if "SOFTWARE" already exists with that case, creating "Software\App" stores
                // "SOFTWARE\App". The i == 1 case avoids a leading backslash from the root's empty
                // path.
                key.path = i == 0 ? std::wstring() : (i == 1 ? parts[0] : original + L"\\" + parts[i - 1]);
                found = keys.emplace(folded, key).first;
            }
            original = found->second.path;
        }
        Key& key = keys[PosixText::foldCase(joinKey(parts, parts.size()))];
        const std::wstring foldedName = PosixText::foldCase(name);
        auto existing = key.values.find(foldedName);
        // A new value keeps the caller's name case; an existing one keeps its first-written name,
        // and only its type and data change.
        if (existing == key.values.end()) {
            key.values.emplace(foldedName, Value{name, value});
        } else {
            existing->second.value = value;
        }
        // Saves even when the stored value was already identical, so every successful setValue
        // rewrites the file.
        return save(keys);
    });
}

Win32Error PosixRegistryHive::deleteValue(const std::wstring& subkey, const std::wstring& name)
{
    return withLatest(subkey, Access::Write, [&](const std::vector<std::wstring>& parts) {
        // Deleting a missing key or value reports FileNotFound without touching the file; keys
        // themselves are never removed, even when their last value goes.
        Keys keys = keys_;
        const auto key = keys.find(PosixText::foldCase(joinKey(parts, parts.size())));
        if (key == keys.end()) {
            return err::FileNotFound;
        }
        if (key->second.values.erase(PosixText::foldCase(name)) == 0) {
            return err::FileNotFound;
        }
        return save(keys);
    });
}

// Emits one K line per key in folded-path order, each followed by lines "V <type> <hex data>
// <escaped name>". For example, type 4 with bytes 01 00 00 00 named Count gives "V 4 01000000
// Count". Empty data is written as "-", so the data field is never empty and the three
// space-separated fields stay parseable. The root key's line is just "K ".
std::string PosixRegistryHive::serialize(const Keys& keys)
{
    static const char hex[] = "0123456789abcdef";
    std::string text = Header;
    text.push_back('\n');
    for (const auto& [folded, key] : keys) {
        text += "K " + escape(key.path) + "\n";
        for (const auto& [foldedName, value] : key.values) {
            text += "V " + std::to_string(static_cast<unsigned long>(value.value.type)) + " ";
            if (value.value.data.empty()) {
                text.push_back('-');
            }
            for (uint8_t b : value.value.data) {
                text.push_back(hex[b >> 4]);
                text.push_back(hex[b & 15]);
            }
            text += " " + escape(value.name) + "\n";
        }
    }
    return text;
}

// Rebuilds the map line by line; a V line belongs to the last good K line, and values after a K
// line that fails to unescape are dropped rather than attached to an earlier key.
PosixRegistryHive::Keys PosixRegistryHive::parse(const std::string& text)
{
    Keys keys;
    Key* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 2, "K ") == 0) {
            std::wstring path;
            if (!unescape(line.substr(2), &path)) {
                current = nullptr;
                continue;
            }
            // A repeated K line with the same folded path reuses the existing entry, keeping its
            // values and taking the later spelling.
            Key& key = keys[PosixText::foldCase(path)];
            key.path = path;
            current = &key;
        } else if (line.compare(0, 2, "V ") == 0 && current != nullptr) {
            // Finds the separators after the type and after the data; the name is the rest of the
            // line and, being escaped, holds no space.
            const size_t typeEnd = line.find(' ', 2);
            const size_t dataEnd = typeEnd == std::string::npos ? std::string::npos : line.find(' ', typeEnd + 1);
            if (dataEnd == std::string::npos) {
                continue;
            }
            const std::string type = line.substr(2, typeEnd - 2);
            const std::string data = line.substr(typeEnd + 1, dataEnd - typeEnd - 1);
            Value value;
            // A line with an empty or non-numeric type or a bad name escape is skipped on its own,
            // and parsing goes on with the next line.
            if (type.empty() || type.find_first_not_of("0123456789") != std::string::npos ||
                !unescape(line.substr(dataEnd + 1), &value.name)) {
                continue;
            }
            value.value.type = static_cast<RegType>(std::strtoul(type.c_str(), nullptr, 10));
            // Data is "-" for no bytes, or an even count of hex digits; for example "0aff" gives
            // the bytes 0A FF.
            bool valid = data == "-" || data.size() % 2 == 0;
            for (size_t i = 0; valid && data != "-" && i < data.size(); i += 2) {
                const int hi = hexDigit(data[i]);
                const int lo = hexDigit(data[i + 1]);
                valid = hi >= 0 && lo >= 0;
                value.value.data.push_back(static_cast<uint8_t>(hi * 16 + lo));
            }
            if (valid) {
                // A repeated value name under the same key replaces the earlier one.
                current->values[PosixText::foldCase(value.name)] = value;
            }
        }
    }
    return keys;
}

}  // namespace platform
