// Windows-style paths in the posix root: drive letters through <root>/dosdevices, names looked up
// without case when the exact name does not exist, and the system's rules for invalid names.
#pragma once

#include <string>

#include "platform/errors.h"

namespace platform {

class PosixPaths {
public:
    // "C:\a\b", "c:/a/b", "\\?\C:\a", "\a" (drive C:) or a relative path (from the current
    // folder) to a host path. InvalidName for a name the system refuses, PathNotFound for an
    // unknown drive or a network path.
    static Win32Error toHost(const std::wstring& path, std::string* host);
    // A host path as the Windows path of the drive that holds it (Z:\ for the rest of the host).
    static std::wstring toWindows(const std::string& hostPath);
    // PathIsRelativeW: neither a drive nor a leading backslash.
    static bool isRelative(const std::wstring& path);
    // The host folder of a drive letter; empty when the root has no such drive.
    static std::string driveFolder(wchar_t letter);
    // "X:\" for a drive root (with or without the \\?\ prefix): the letter, else 0.
    static wchar_t driveRootLetter(const std::wstring& path);
};

}  // namespace platform
