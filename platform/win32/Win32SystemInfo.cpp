// Machine facts. Exports that older systems lack are looked up at run time so that the
// program still loads on them (XP before SP2 has no IsWow64Process).
#include <windows.h>

#include <cpuid.h>
#include <vector>

#include "platform/system.h"
#include "Win32Handles.h"

namespace platform {
namespace {

// Each query asks the system afresh and keeps no state between calls; failures come back through
// the bool results.
class Win32SystemInfo final : public SystemInfo {
public:
    // Unlike GetVersionExW, not subject to the compatibility shims that report an older Windows.
    bool ntVersion(NtVersion* version) override
    {
        using RtlGetNtVersionNumbersFn = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
        // Looked up by name in ntdll on every call; when the export is missing, false is returned
        // and version is left untouched.
        auto fn = win32::loadProc<RtlGetNtVersionNumbersFn>(L"ntdll.dll", "RtlGetNtVersionNumbers");
        if (!fn) return false;
        DWORD major = 0, minor = 0, build = 0;
        fn(&major, &minor, &build);
        version->major = major;
        version->minor = minor;
        version->build = build & 0x0FFFFFFF;  // the high bits flag free/checked builds
        return true;
    }

    bool osVersion(OsVersionInfo* version) override
    {
        // The extended structure is zeroed and sized so the call also fills the product type; the
        // call takes it through a pointer to the plain OSVERSIONINFOW.
        OSVERSIONINFOEXW info;
        ZeroMemory(&info, sizeof(info));
        info.dwOSVersionInfoSize = sizeof(info);
        if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return false;
        version->major = info.dwMajorVersion;
        version->minor = info.dwMinorVersion;
        version->build = info.dwBuildNumber;
        version->platformId = info.dwPlatformId;
        version->productType = info.wProductType;
        return true;
    }

    // GetSystemInfo, not GetNativeSystemInfo: a 32-bit process on x64 is told x86 here.
    unsigned short processorArchitecture() override
    {
        SYSTEM_INFO info;
        ZeroMemory(&info, sizeof(info));
        ::GetSystemInfo(&info);
        return info.wProcessorArchitecture;
    }

    // The index is passed through unchanged; this method adds no checks of its own.
    int systemMetric(int index) override { return ::GetSystemMetrics(index); }

    bool isWow64(bool* available) override
    {
        using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
        // available tells only whether the export exists; false is returned both when it is
        // missing and when the call fails, so false with available set can still be a failed call.
        auto fn = win32::loadProc<IsWow64ProcessFn>(L"kernel32.dll", "IsWow64Process");
        *available = fn != nullptr;
        BOOL wow64 = FALSE;
        if (!fn || !fn(::GetCurrentProcess(), &wow64)) return false;
        return wow64 != FALSE;
    }

    uint16_t userDefaultUILanguage() override { return ::GetUserDefaultUILanguage(); }

    // The nearest monitor's rectangle is in this process's (possibly DPI-virtualised) units;
    // the device's current mode is in real pixels. Their ratio is the display scale.
    bool displayMode(DisplayMode* mode) override
    {
        HMONITOR monitor = ::MonitorFromWindow(::GetDesktopWindow(), MONITOR_DEFAULTTONEAREST);
        MONITORINFOEXW info;
        ZeroMemory(&info, sizeof(info));
        info.cbSize = sizeof(info);
        // A null monitor or a failed query ends here, before the device name is used.
        if (!monitor || !::GetMonitorInfoW(monitor, &info)) return false;
        DEVMODEW devMode;
        ZeroMemory(&devMode, sizeof(devMode));
        devMode.dmSize = sizeof(devMode);
        // szDevice names the display device behind that monitor, so the mode read is that
        // monitor's own.
        if (!::EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &devMode)) return false;
        // Example: a rectangle 1536 wide against a mode 1920 wide gives a scale of 1920 / 1536 =
        // 1.25.
        mode->monitorWidth = info.rcMonitor.right - info.rcMonitor.left;
        mode->monitorHeight = info.rcMonitor.bottom - info.rcMonitor.top;
        mode->modeWidth = static_cast<int>(devMode.dmPelsWidth);
        mode->modeHeight = static_cast<int>(devMode.dmPelsHeight);
        return true;
    }

    // Measured in the same units as the monitor rectangle, not in the device mode's pixels.
    int screenWidth() override { return ::GetSystemMetrics(SM_CXSCREEN); }
    int screenHeight() override { return ::GetSystemMetrics(SM_CYSCREEN); }

    bool fileVersion(const std::wstring& path, FileVersion* version) override
    {
        DWORD ignored = 0;
        // A zero size means the file has no version resource or could not be read; the second out
        // parameter is not used.
        DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size == 0) return false;
        std::vector<BYTE> block(size);
        if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root path selects the fixed-size block; a block shorter than the structure is
        // refused rather than read past its end.
        if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
            length < sizeof(VS_FIXEDFILEINFO)) {
            return false;
        }
        version->mostSignificant = fixed->dwFileVersionMS;
        version->leastSignificant = fixed->dwFileVersionLS;
        return true;
    }

    bool volumeSerial(const std::wstring& root, uint32_t* serial) override
    {
        DWORD value = 0;
        // Only the serial number is asked for; every other output is null or zero.
        if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, &value, nullptr, nullptr, nullptr, 0)) return false;
        *serial = value;
        return true;
    }

    bool cpuidLeaf1(uint32_t* eax, uint32_t* edx) override
    {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // Leaf 1 is out of reach when the processor's highest leaf is below it; both outputs are
        // then left as they were.
        if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
        *eax = a;
        *edx = d;
        return true;
    }
};

}  // namespace

template <>
SystemInfo& defaultService<SystemInfo>()
{
    // One instance serves the whole process as the default SystemInfo.
    return processLifetime<Win32SystemInfo>();
}

}  // namespace platform
