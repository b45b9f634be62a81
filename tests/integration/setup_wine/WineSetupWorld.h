// What the Wine tests of the setup executable share: the probe started as a user starts it, its
// windows found and clicked, pictures of them, and the paths of the Wine prefix.
#pragma once

#include <windows.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "WineWindowSearch.h"
#include "platform/guid.h"

namespace winetest {

inline constexpr DWORD PatienceMs = 60000;
inline constexpr const wchar_t* MainWindowClass = L"VESKARODIN_UI_Frame";

// Build paths are host paths; Wine sees the host's root as drive Z.
inline std::wstring WinePath(const std::string& hostPath)
{
    std::wstring path = L"Z:";
    for (char c : hostPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// A folder for one run's pictures under `root`, named by the run's start and a random part: a later
// run keeps an earlier one's pictures.
inline std::string NewPictureFolder(const std::string& root)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    platform::Guid guid;
    platform::createGuid(&guid);
    char name[64];
    std::snprintf(name, sizeof name, "/%04u%02u%02u-%02u%02u%02u-%08lx", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond, static_cast<unsigned long>(guid.data1));
    return root + name;
}

// Where this run's picture `name` goes: the run's own folder under KORVANE_SCREENSHOTS when that is
// set, else under the build's picture folder. The folder is said as the first picture goes there.
inline std::string ScreenshotPath(const std::string& name)
{
    static const std::string folder = [] {
        const char* chosen = std::getenv("KORVANE_SCREENSHOTS");
        const std::string made = NewPictureFolder(chosen != nullptr && *chosen != '\0' ? chosen : SCREENSHOT_DIR);
        std::printf("pictures of this run: %s\n", made.c_str());
        return made;
    }();
    return folder + "/" + name;
}

inline std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, buffer);
    return buffer;
}

inline std::string ReadFile(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Process {
public:
    explicit Process(const std::string& program, const std::wstring& arguments = L"", const char* language = nullptr)
    {
        if (language != nullptr) SetEnvironmentVariableA("KORVANE_TEST_LANGUAGE", language);
        std::wstring commandLine = L"\"" + WinePath(program) + L"\"";
        if (!arguments.empty()) commandLine += L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info_))
            info_ = {};
        else
            CloseHandle(info_.hThread);
        if (language != nullptr) SetEnvironmentVariableA("KORVANE_TEST_LANGUAGE", nullptr);
    }
    ~Process()
    {
        if (info_.hProcess == nullptr) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hProcess);
    }
    bool started() const { return info_.hProcess != nullptr; }
    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    // The exit code, or STILL_ACTIVE when it runs on after the bound.
    DWORD waitExit(DWORD ms)
    {
        WaitForSingleObject(info_.hProcess, ms);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_{};
};

inline HWND WaitForVisibleWindow(DWORD processId)
{
    return WaitForVisibleWindow(processId, MainWindowClass, PatienceMs);
}

// What the screen shows of the window: rows of RGB, top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
};

inline Picture ScreenOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    Picture picture{rect.right - rect.left, rect.bottom - rect.top, {}};
    if (picture.width <= 0 || picture.height <= 0) return {};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, rect.left, rect.top, SRCCOPY);
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int i = 0; i < picture.width * picture.height; ++i) {
        picture.rgb.push_back(static_cast<char>(pixels[i * 4 + 2]));
        picture.rgb.push_back(static_cast<char>(pixels[i * 4 + 1]));
        picture.rgb.push_back(static_cast<char>(pixels[i * 4]));
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

inline void PngChunk(std::string& png, const char* type, const std::string& data)
{
    auto bigEndian = [&png](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>(value >> shift));
    };
    bigEndian(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    bigEndian(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

inline bool WritePng(const Picture& picture, const std::string& file)
{
    if (picture.rgb.empty()) return false;
    std::string raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back('\0');
        raw.append(picture.rgb, static_cast<size_t>(y) * picture.width * 3, static_cast<size_t>(picture.width) * 3);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<char>(picture.width >> (24 - 8 * i));
        header[4 + i] = static_cast<char>(picture.height >> (24 - 8 * i));
    }
    header[8] = 8;  // bit depth
    header[9] = 2;  // RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", "");
    std::filesystem::create_directories(std::filesystem::path(WinePath(file)).parent_path());
    std::ofstream out(std::filesystem::path(WinePath(file)), std::ios::binary);
    out << png;
    return out.good();
}

// What the screen shows of the window, as a PNG. false when it cannot be read.
inline bool SaveWindowPicture(HWND window, const std::string& file)
{
    return WritePng(ScreenOf(window), file);
}

}  // namespace winetest
