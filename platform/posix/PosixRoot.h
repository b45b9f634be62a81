// The folder that holds the Windows-like world on Linux: drives, the registry, named-object locks
// and the trusted roots. It is laid out as a Wine prefix, so Windows programs started from here
// see the same drive C:.
//
//   <root>/drive_c/                         C:\ (users\<user>\AppData\Local\Temp, users\<user>\Desktop,
//                                           Program Files, windows\system32)
//   <root>/dosdevices/c: -> ../drive_c      drive letters
//   <root>/dosdevices/z: -> /               the whole host file system
//   <root>/registry/HKLM.reg, HKCU.reg      the registry
//   <root>/kernel/                          lock files of named mutexes
//   <root>/trust/*.pem                      roots trusted besides the system store
#pragma once

#include <string>

namespace platform {

class PosixRoot {
public:
    // Absolute host path of the root, without a slash at the end: $KORVANE_ROOT, else
    // ($XDG_DATA_HOME or ~/.local/share)/korvane/root. Read once; the layout is made on first use.
    static const std::string& folder();
    // The root of a process whose KORVANE_ROOT is `rootVariable` (null when it has none).
    static std::string folderFor(const char* rootVariable);
    // The user's folder name under drive_c/users.
    static const std::string& userName();
    // folder() + "/" + relative.
    static std::string path(const std::string& relative);
};

}  // namespace platform
