// Machine facts of the posix world. It presents itself as a 32-bit process on 64-bit Windows 10
// (10.0.19045, workstation); tests replace the service for other versions. The screen is
// KORVANE_SCREEN ("1280x720"), else 1920 x 1080 at scale 1: nothing here talks to a display.
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "PosixLocale.h"
#include "PosixPaths.h"
#include "PosixPeVersion.h"

// An ELF executable has no version resource: a program that wants its own file version known
// defines this ("a.b.c.d"), as a Windows program carries VS_VERSION_INFO.
extern "C" __attribute__((weak)) const char KorvaneModuleVersion[];

namespace platform {

namespace {

// Reports the linked-in version only for the running executable itself, compared with the text of
// the /proc/self/exe link, so other ELF files get nothing; the weak symbol is null when no object
// defines it.
bool ownModuleVersion(const std::string& host, FileVersion* version)
{
    if (KorvaneModuleVersion == nullptr) return false;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0 || host != std::string(self, static_cast<size_t>(n))) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(KorvaneModuleVersion, "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
    version->mostSignificant = (a << 16) | (b & 0xFFFF);
    version->leastSignificant = (c << 16) | (d & 0xFFFF);
    return true;
}

constexpr unsigned long Windows10Build = 19045;
constexpr unsigned long PlatformWin32Nt = 2;
constexpr unsigned char NtWorkstation = 1;
constexpr int SmCxScreen = 0;
constexpr int SmCyScreen = 1;
constexpr int DefaultWidth = 1920;
constexpr int DefaultHeight = 1080;

void screenSize(int* width, int* height)
{
    *width = DefaultWidth;
    *height = DefaultHeight;
    const char* text = std::getenv("KORVANE_SCREEN");
    int w = 0;
    int h = 0;
    // The variable must parse as two positive integers such as "1280x720"; anything else,
    // including "0x0" or no variable at all, keeps 1920 by 1080.
    if (text != nullptr && std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        *width = w;
        *height = h;
    }
}

std::string machineId()
{
    // Returns up to 128 bytes of the first readable machine-id file, including any trailing
    // newline; when neither file can be read, the result is empty.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        char buffer[128];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        close(fd);
        if (n > 0) {
            return std::string(buffer, static_cast<size_t>(n));
        }
    }
    return {};
}

class PosixSystemInfo : public SystemInfo {
public:
    bool ntVersion(NtVersion* version) override
    {
        version->major = 10;
        version->minor = 0;
        version->build = Windows10Build;
        return true;
    }

    bool osVersion(OsVersionInfo* version) override
    {
        version->major = 10;
        version->minor = 0;
        version->build = Windows10Build;
        version->platformId = PlatformWin32Nt;
        version->productType = NtWorkstation;
        return true;
    }

    unsigned short processorArchitecture() override { return ProcessorArchitectureAmd64; }

    // Reads the environment on every call, so a changed variable shows up without a restart; any
    // index other than the two screen sizes gives 0.
    int systemMetric(int index) override
    {
        int width = 0;
        int height = 0;
        screenSize(&width, &height);
        switch (index) {
        case SmCxScreen: return width;
        case SmCyScreen: return height;
        default: return 0;
        }
    }

    // Always reports a WOW64 process, so callers see a 32-bit process on a 64-bit system, while
    // processorArchitecture reports AMD64.
    bool isWow64(bool* available) override
    {
        *available = true;
        return true;
    }

    uint16_t userDefaultUILanguage() override { return PosixLocale::userLangId(); }

    bool displayMode(DisplayMode* mode) override
    {
        screenSize(&mode->monitorWidth, &mode->monitorHeight);
        mode->modeWidth = mode->monitorWidth;
        mode->modeHeight = mode->monitorHeight;
        return true;
    }

    int screenWidth() override { return systemMetric(SmCxScreen); }
    int screenHeight() override { return systemMetric(SmCyScreen); }

    bool fileVersion(const std::wstring& path, FileVersion* version) override
    {
        std::string host;
        if (PosixPaths::toHost(path, &host) != err::Success) return false;
        // A PE version resource wins; the own-module fallback covers the native executable, which
        // has none.
        return PosixPeVersion::read(host, version) || ownModuleVersion(host, version);
    }

    bool volumeSerial(const std::wstring& root, uint32_t* serial) override
    {
        // A drive root only: "C:\" (or "C:", which the system takes as well).
        const bool bare = root.size() == 2 && root[1] == L':';
        // A bare "C:" gets a backslash before the drive lookup; any other form is left to
        // driveRootLetter, and a zero letter or a drive without a folder gives false.
        const wchar_t letter = PosixPaths::driveRootLetter(bare ? root + L"\\" : root);
        const std::string folder = letter != 0 ? PosixPaths::driveFolder(letter) : std::string();
        if (folder.empty()) {
            return false;
        }
        // Stable for one machine and one drive folder.
        uint32_t hash = 2166136261u;
        // An FNV-1a hash over the machine id, a separator and the drive's host folder, so a drive
        // keeps its serial across runs while both stay the same.
        for (unsigned char c : machineId() + "|" + folder) {
            hash = (hash ^ c) * 16777619u;
        }
        *serial = hash;
        return true;
    }

    bool cpuidLeaf1(uint32_t* eax, uint32_t* edx) override
    {
#if defined(__i386__) || defined(__x86_64__)
        unsigned int a = 0, b = 0, c = 0, d = 0;
        // __get_cpuid returns 0 when leaf 1 is not supported; other architectures always report
        // false.
        if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
            return false;
        }
        *eax = a;
        *edx = d;
        return true;
#else
        (void)eax;
        (void)edx;
        return false;
#endif
    }
};

}  // namespace

template <>
SystemInfo& defaultService<SystemInfo>()
{
    return processLifetime<PosixSystemInfo>();
}

}  // namespace platform
