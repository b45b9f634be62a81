// One registry hive (HKLM or HKCU) kept in a text file in the root. Key and value names compare
// without case and keep the case they were first written with; values are typed raw bytes.
// Every change is a locked read-modify-write of the whole file (flock on a lock file, then a
// temporary file, fsync and rename), so concurrent processes lose nothing; reads see the latest
// file without taking the lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "platform/registry.h"

namespace platform {

class PosixRegistryHive {
public:
    explicit PosixRegistryHive(std::string file);

    Win32Error openKey(const std::wstring& subkey);
    Win32Error queryValue(const std::wstring& subkey, const std::wstring& name, size_t capacity, RegValue* out);
    Win32Error setValue(const std::wstring& subkey, const std::wstring& name, const RegValue& value);
    Win32Error deleteValue(const std::wstring& subkey, const std::wstring& name);

    // The file format, public for tests.
    struct Value {
        std::wstring name;  // as first written
        RegValue value;
    };
    struct Key {
        std::wstring path;                     // as first written
        std::map<std::wstring, Value> values;  // by folded name
    };
    using Keys = std::map<std::wstring, Key>;  // by folded path; "" is the hive's root
    static std::string serialize(const Keys& keys);
    static Keys parse(const std::string& text);

private:
    struct Identity {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;
        long long changed = 0;
        bool operator==(const Identity& o) const;
    };

    // Runs `action` on the key path's components under mutex_, with keys_ fresh from the file; a
    // writer also holds the lock file. A path the system refuses never reaches `action`.
    enum class Access { Read, Write };
    using KeyAction = std::function<Win32Error(const std::vector<std::wstring>& parts)>;
    Win32Error withLatest(const std::wstring& subkey, Access access, const KeyAction& action);

    // Reloads the file when it is not the one read last. Caller holds mutex_.
    Win32Error refresh();
    Win32Error save(const Keys& keys);
    static Identity identityOf(const std::string& path);  // absent when stat fails
    static Identity identityOf(const struct stat& st);

    const std::string file_;
    std::mutex mutex_;
    Keys keys_;
    Identity loaded_;
};

}  // namespace platform
