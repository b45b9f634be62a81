// Facts about the machine the system reports and decides on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/service.h"

namespace platform {

struct NtVersion {  // RtlGetNtVersionNumbers (build without its high flag bits)
    unsigned long major = 0, minor = 0, build = 0;
};

struct OsVersionInfo {  // GetVersionExW with OSVERSIONINFOEXW
    unsigned long major = 0, minor = 0, build = 0, platformId = 0;
    unsigned char productType = 0;  // VER_NT_WORKSTATION = 1
};

struct DisplayMode {
    int monitorWidth = 0, monitorHeight = 0;  // the nearest monitor's rectangle as this process sees it
    int modeWidth = 0, modeHeight = 0;        // the device's current display mode in pixels
};

struct FileVersion {
    uint32_t mostSignificant = 0, leastSignificant = 0;  // VS_FIXEDFILEINFO dwFileVersionMS/LS
};

constexpr unsigned short ProcessorArchitectureIntel = 0;
constexpr unsigned short ProcessorArchitectureAmd64 = 9;
constexpr int SmServerR2 = 89;

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual bool ntVersion(NtVersion* version) = 0;      // false when ntdll has no such export
    virtual bool osVersion(OsVersionInfo* version) = 0;  // false when GetVersionExW fails
    virtual unsigned short processorArchitecture() = 0;  // GetSystemInfo's wProcessorArchitecture
    virtual int systemMetric(int index) = 0;             // GetSystemMetrics
    // IsWow64Process of this process; false in `*available` when the system lacks the function.
    virtual bool isWow64(bool* available) = 0;
    virtual uint16_t userDefaultUILanguage() = 0;  // LANGID
    virtual bool displayMode(DisplayMode* mode) = 0;
    virtual int screenWidth() = 0;  // GetSystemMetrics(SM_CXSCREEN)
    virtual int screenHeight() = 0;
    // GetFileVersionInfoW + VerQueryValueW("\\"): false when the file has no version resource.
    virtual bool fileVersion(const std::wstring& path, FileVersion* version) = 0;
    // GetVolumeInformation's serial number of a drive root such as "C:\\".
    virtual bool volumeSerial(const std::wstring& root, uint32_t* serial) = 0;
    // CPUID leaf 1: EAX and EDX.
    virtual bool cpuidLeaf1(uint32_t* eax, uint32_t* edx) = 0;
};

inline SystemInfo& systemInfo()
{
    return Service<SystemInfo>::get();
}

}  // namespace platform
