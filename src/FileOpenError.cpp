/*
 * Maps a failed C-library open to a system error. ENOENT becomes FileNotFound when the path's
 * folder exists or there is no slash, and PathNotFound otherwise. Any other errno is AccessDenied.
 */
#include "src/FileOpenError.h"

#include <cerrno>

#include "platform/files.h"

platform::Win32Error fileOpenError(int error, const std::wstring& path)
{
    if (error == ENOENT) {
        const size_t slash = path.find_last_of(L"\\/");
        const bool folderExists =
            slash == std::wstring::npos || platform::fileSystem().isDirectory(path.substr(0, slash + 1));
        return folderExists ? platform::err::FileNotFound : platform::err::PathNotFound;
    }
    return platform::err::AccessDenied;
}
