// The Windows setup executable under Wine, against the simulator: it starts and shows its window
// (kept as a picture), a second setup of the same id runs its set-up and exits unseen, the system
// close ends it after the immediate closing event, and its trace file and run log are where the
// setup puts them in the Wine prefix; a click-through of the settings panel and the licence.
#include <gtest/gtest.h>

#include <windows.h>

#include "WineWindowSearch.h"
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MakerSimulator.h"

namespace {

constexpr DWORD PatienceMs = 60000;
constexpr const wchar_t* MainWindowClass = L"VESKARODIN_UI_Frame";

// Build paths are host paths; Wine sees the host's root as drive Z.
std::wstring WinePath(const std::string& hostPath)
{
    std::wstring path = L"Z:";
    for (char c : hostPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, buffer);
    return buffer;
}

std::string ReadFile(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Process {
public:
    explicit Process(const std::wstring& arguments = L"", const char* language = nullptr)
    {
        if (language != nullptr) SetEnvironmentVariableA("KORVANE_TEST_LANGUAGE", language);
        std::wstring commandLine = L"\"" + WinePath(SETUP_PROBE) + L"\"";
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

HWND WaitForVisibleWindow(DWORD processId)
{
    return winetest::WaitForVisibleWindow(processId, MainWindowClass, PatienceMs);
}

void PngChunk(std::string& png, const char* type, const std::string& data)
{
    const uint32_t size = static_cast<uint32_t>(data.size());
    const unsigned char length[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                     static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    png.append(reinterpret_cast<const char*>(length), 4);
    const std::string body = std::string(type, 4) + data;
    png += body;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    const unsigned char c[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    png.append(reinterpret_cast<const char*>(c), 4);
}

// What the screen shows of the window, as a PNG. false when it cannot be read.
bool SaveWindowPicture(HWND window, const std::string& file)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    std::string raw;
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<char>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    header[8] = 8;  // bit depth
    header[9] = 2;  // RGB
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", "");
    std::filesystem::create_directories(std::filesystem::path(WinePath(file)).parent_path());
    std::ofstream out(std::filesystem::path(WinePath(file)), std::ios::binary);
    out << png;
    return out.good();
}

TEST(SetupUnderWine, ShowsItsWindowAnswersASecondSetupAndWritesItsLogsIntoThePrefix)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    simulator::RouteScenario reply;
    reply.hasBody = true;
    reply.body =
        "<Downloader><Downloader_id>141</Downloader_id><Software_id>6</Software_id><Site_id>101</Site_id>"
        "<Software_name>Veskarodin Korvane</Software_name><Software_version>1.0.0.0</Software_version>"
        "<Download_url>http://127.0.0.1:9/downloads/korvane_setup.exe</Download_url>"
        "<Extra_download_url>http://127.0.0.1:9/downloads/extra/korvane_setup.exe</Extra_download_url></Downloader>";
    services.setRoute("QueryDownloader", reply);
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    const std::wstring trace = TempFolder() + L"VK_GetDownloaderInfo.log";
    const std::wstring runLog = TempFolder() + L"korvane_setup\\korvane_setup1.0.0.0.exe.log";
    DeleteFileW(trace.c_str());
    DeleteFileW(runLog.c_str());

    Process first;
    ASSERT_TRUE(first.started());
    HWND window = WaitForVisibleWindow(first.id());
    ASSERT_NE(window, nullptr) << "no visible main window";
    // The set-up's last event: the start-up language.
    ASSERT_TRUE(services.waitUntil(
        [](const std::vector<simulator::SimulatorRecord>& records) {
            for (const auto& r : records)
                if (r.route == "collect" && r.field("ea") == "LanguageSetting") return true;
            return false;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(SaveWindowPicture(window, std::string(SCREENSHOT_DIR) + "/setup-wine.png"));

    Process second;
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitExit(PatienceMs), 0u);
    EXPECT_EQ(first.waitExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(services.recordsFor("QueryDownloader").size(), 2u) << "the second ran its set-up";

    services.clearRecords();
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(first.waitExit(PatienceMs), 0u);
    bool closeSent = false;
    for (const auto& r : services.recordsFor("collect"))
        closeSent = closeSent || (r.field("ec") == "CrashRate" && r.field("ea") == "Close");
    EXPECT_TRUE(closeSent);

    const std::string traceText = ReadFile(trace);
    EXPECT_NE(traceText.find("GetDownloaderInfo"), std::string::npos) << traceText;
    const std::string log = ReadFile(runLog);
    for (const char* line :
         {" Downloader version: 1.0.0.0", " Configure Load From XML! ", " Already exist instance, id is: 141"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Pictures of the real window, settings open, in the languages whose scripts are hardest to draw.
TEST(SetupUnderWine, ShowsItsWindowInEachChosenLanguage)
{
    struct Case {
        const char* index;
        const char* label;
        const char* picture;
    };
    const Case cases[] = {
        {"4", "ChangeLanguageToGerman", "setup-wine-german.png"},
        {"8", "ChangeLanguageToArabic", "setup-wine-arabic.png"},
        {"11", "ChangeLanguageToKorean", "setup-wine-korean.png"},
        {"15", "ChangeLanguageToHindi", "setup-wine-hindi.png"},
    };
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        services.clearRecords();
        Process setup(L"", c.index);
        ASSERT_TRUE(setup.started());
        HWND window = WaitForVisibleWindow(setup.id());
        ASSERT_NE(window, nullptr);
        const std::string label = c.label;
        ASSERT_TRUE(services.waitUntil(
            [&](const std::vector<simulator::SimulatorRecord>& records) {
                for (const auto& r : records)
                    if (r.route == "collect" && r.field("el") == label) return true;
                return false;
            },
            std::chrono::seconds(60)));
        // The switch posts its message to the window; let it be handled and painted.
        Sleep(500);
        EXPECT_TRUE(SaveWindowPicture(window, std::string(SCREENSHOT_DIR) + "/" + c.picture));
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
    }
}

}  // namespace

namespace {

// The settings panel and the licence, clicked as a user clicks them: the window unfolds, switches
// panel and folds again; pictures of each step are kept.
void ClickAt(HWND window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    // Handled and painted before the next look.
    Sleep(800);
}

int WindowHeight(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

TEST(SetupUnderWine, SettingsPanelAndLicenceUnfoldSwitchAndFold)
{
    // Client points of the setting page: the Install Settings button and the licence link's text.
    constexpr POINT InstallSetting{534, 322};
    constexpr POINT LicenceLink{270, 320};
    struct Step {
        const char* name;
        POINT at;
        int height;
    };
    const Step steps[] = {
        {"settings-panel", InstallSetting, 560},
        {"license-panel", LicenceLink, 560},
        {"folded", LicenceLink, 360},
    };
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    Process setup;
    ASSERT_TRUE(setup.started());
    HWND window = WaitForVisibleWindow(setup.id());
    ASSERT_NE(window, nullptr);
    Sleep(500);
    EXPECT_EQ(WindowHeight(window), 360);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ClickAt(window, step.at.x, step.at.y);
        EXPECT_EQ(WindowHeight(window), step.height);
        EXPECT_TRUE(SaveWindowPicture(window, std::string(SCREENSHOT_DIR) + "/setup-wine-" + step.name + ".png"));
    }
    EXPECT_TRUE(services.waitUntil(
        [](const std::vector<simulator::SimulatorRecord>& records) {
            for (const auto& r : records)
                if (r.route == "collect" && r.field("ea") == "DownloadSetting") return true;
            return false;
        },
        std::chrono::seconds(60)));
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
}

}  // namespace
