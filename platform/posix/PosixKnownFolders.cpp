// Known folders of the root's drive C:, laid out as Wine lays out a prefix.
#include "platform/folders.h"

#include <climits>
#include <unistd.h>

#include "PosixPaths.h"
#include "PosixRoot.h"
#include "PosixText.h"

namespace platform {

namespace {

// All paths but modulePath are fixed Windows names on drive C:, built as text without touching the
// host tree.
class PosixKnownFolders : public KnownFolders {
public:
    std::wstring temp() override { return userFolder() + L"AppData\\Local\\Temp\\"; }
    std::wstring desktop() override { return userFolder() + L"Desktop\\"; }
    std::wstring programFiles() override
    {
        PosixRoot::folder();
        return L"C:\\Program Files\\";
    }
    std::wstring system() override
    {
        PosixRoot::folder();
        return L"C:\\windows\\system32\\";
    }
    std::wstring modulePath() override
    {
        char exe[PATH_MAX];
        // readlink writes no terminator, so the returned length n bounds the string; failure or an
        // empty link gives an empty path.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) {
            return {};
        }
        // The host path of the executable becomes a drive-letter path through the dosdevices
        // links.
        return PosixPaths::toWindows(std::string(exe, static_cast<size_t>(n)));
    }

private:
    static std::wstring userFolder() { return L"C:\\users\\" + PosixText::fromUtf8(PosixRoot::userName()) + L"\\"; }
};

}  // namespace

template <>
KnownFolders& defaultService<KnownFolders>()
{
    return processLifetime<PosixKnownFolders>();
}

}  // namespace platform
