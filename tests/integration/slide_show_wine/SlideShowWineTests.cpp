// The install page's slide show in the Windows setup under Wine, against the simulator: the first
// picture with its caption, a moment of the slide and the second picture, in two languages, kept as
// pictures of the screen. Real time moves the slides here, so the pictures are for looking at; the
// test asks only that the second picture is not the first.
#include <gtest/gtest.h>

#include <windows.h>

#include "WineWindowSearch.h"
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MakerSimulator.h"

namespace {

constexpr DWORD PatienceMs = 60000;
constexpr const wchar_t* MainWindowClass = L"VESKARODIN_UI_Frame";
constexpr int SlideMs = 4000;
constexpr int SlideSteps = 25;
constexpr int StepMs = 50;
// The slide view: the top 650 x 300 of the install page.
constexpr int ViewWidth = 650;
constexpr int ViewHeight = 300;

std::wstring WinePath(const std::string& hostPath)
{
    std::wstring path = L"Z:";
    for (char c : hostPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

class Process {
public:
    Process(const char* language)
    {
        SetEnvironmentVariableA("KORVANE_TEST_LANGUAGE", language);
        SetEnvironmentVariableA("KORVANE_TEST_SLIDE_MS", std::to_string(SlideMs).c_str());
        std::wstring commandLine = L"\"" + WinePath(SLIDES_PROBE) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info_))
            info_ = {};
        else
            CloseHandle(info_.hThread);
        SetEnvironmentVariableA("KORVANE_TEST_LANGUAGE", nullptr);
        SetEnvironmentVariableA("KORVANE_TEST_SLIDE_MS", nullptr);
    }
    ~Process()
    {
        if (info_.hProcess == nullptr) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hProcess);
    }
    bool started() const { return info_.hProcess != nullptr; }
    DWORD id() const { return info_.dwProcessId; }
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

HWND WaitForVisibleWindow(DWORD processId)
{
    return winetest::WaitForVisibleWindow(processId, MainWindowClass, PatienceMs);
}

// What the screen shows of the window: rows of RGB, top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
};

Picture ScreenOf(HWND window)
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

void PngChunk(std::string& png, const char* type, const std::string& data)
{
    auto bigEndian = [&png](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>(value >> shift));
    };
    bigEndian(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    bigEndian(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

bool WritePng(const Picture& picture, const std::string& file)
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

// Pixels of the slide view (below the title row, above the dots) that differ between two pictures.
int ViewPixelsThatDiffer(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.width < ViewWidth || a.height < ViewHeight) return -1;
    int differ = 0;
    for (int y = 50; y < ViewHeight - 20; ++y)
        for (int x = 0; x < ViewWidth; ++x) {
            const size_t at = (static_cast<size_t>(y) * a.width + x) * 3;
            if (a.rgb.compare(at, 3, b.rgb, at, 3) != 0) ++differ;
        }
    return differ;
}

TEST(SlideShowUnderWine, PlaysTheFirstSlideInTwoLanguagesKeptAsPictures)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    for (const char* language : {"0", "2"}) {
        SCOPED_TRACE(language);
        Process setup(language);
        ASSERT_TRUE(setup.started());
        HWND window = WaitForVisibleWindow(setup.id());
        ASSERT_NE(window, nullptr);
        const DWORD shown = GetTickCount();
        auto sleepUntil = [shown](DWORD ms) {
            const DWORD now = GetTickCount() - shown;
            if (now < ms) Sleep(ms - now);
        };
        const std::string name = std::string(SCREENSHOT_DIR) + "/slides-wine-" + language;
        sleepUntil(SlideMs / 4);
        const Picture first = ScreenOf(window);
        EXPECT_TRUE(WritePng(first, name + "-first.png"));
        sleepUntil(SlideMs + StepMs * SlideSteps / 2);
        EXPECT_TRUE(WritePng(ScreenOf(window), name + "-between.png"));
        sleepUntil(SlideMs + StepMs * SlideSteps + SlideMs / 2);
        const Picture second = ScreenOf(window);
        EXPECT_TRUE(WritePng(second, name + "-second.png"));
        EXPECT_GT(ViewPixelsThatDiffer(first, second), ViewWidth * 50);
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
    }
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", nullptr);
}

}  // namespace
