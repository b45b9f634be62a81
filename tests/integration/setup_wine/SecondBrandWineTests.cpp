// The second brand's Windows executable under Wine: a second start finds the shown setup window by
// its class, brings it back (a minimized window is restored) and ends with 0 before doing anything
// else: no request or event reaches its services and the run log gets no second set-up. And the
// shipped images carry their brand's icon group.
#include <gtest/gtest.h>

#include <windows.h>

#include "WineSetupWorld.h"

#include <chrono>
#include <string>
#include <vector>

#include "MakerSimulator.h"

namespace {

using namespace winetest;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool WaitFor(bool (*condition)(HWND), HWND window, DWORD patienceMs)
{
    const DWORD start = GetTickCount();
    while (!condition(window)) {
        if (GetTickCount() - start > patienceMs) return false;
        Sleep(50);
    }
    return true;
}

bool Minimized(HWND window)
{
    return IsIconic(window) != FALSE;
}

bool Restored(HWND window)
{
    return IsIconic(window) == FALSE;
}

TEST(SecondBrandUnderWine, SecondStartRaisesTheSetupWindowAndLeavesNoTrace)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    simulator::RouteScenario reply;
    reply.hasBody = true;
    reply.body =
        "<Downloader><Downloader_id>217</Downloader_id><Software_id>6</Software_id><Site_id>128</Site_id>"
        "<Software_name>Mirelda Pellacor</Software_name><Software_version>1.0.0.0</Software_version>"
        "<Download_url>http://127.0.0.1:9/downloads/mirelda_setup.exe</Download_url>"
        "<Extra_download_url>http://127.0.0.1:9/downloads/extra/mirelda_setup.exe</Extra_download_url>"
        "</Downloader>";
    services.setRoute("QueryDownloader", reply);
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    const std::wstring runLog = TempFolder() + L"mirelda_setup\\mirelda_setup1.0.0.0.exe.log";
    DeleteFileW(runLog.c_str());

    Process first(SECOND_BRAND_PROBE);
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
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor(Minimized, window, PatienceMs));

    // The second start talks to services of its own: whatever it asked would land there.
    simulator::MakerSimulator quiet;
    ASSERT_TRUE(quiet.start()) << quiet.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", quiet.baseUrl().c_str());
    Process second(SECOND_BRAND_PROBE);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitExit(PatienceMs), 0u);
    EXPECT_TRUE(WaitFor(Restored, window, PatienceMs)) << "the shown setup was not brought back";
    EXPECT_EQ(quiet.records().size(), 0u);
    EXPECT_EQ(first.waitExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(SaveWindowPicture(window, ScreenshotPath("second-brand-raised.png")));

    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(first.waitExit(PatienceMs), 0u);
    const std::string log = ReadFile(runLog);
    EXPECT_EQ(Occurrences(log, " Downloader version: 2.6.7.0"), 1u) << log;
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", nullptr);
}

}  // namespace

namespace {

#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// The images of a shipped executable's icon group 143, or -1 when it has none.
int IconImages(const std::string& program)
{
    HMODULE image = LoadLibraryExW(winetest::WinePath(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr) return -1;
    int count = -1;
    if (HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(143), MAKEINTRESOURCEW(14))) {  // RT_GROUP_ICON
        const auto* header = static_cast<const IconGroupHeader*>(LockResource(LoadResource(image, group)));
        if (header != nullptr && SizeofResource(image, group) >= sizeof(IconGroupHeader)) count = header->count;
    }
    FreeLibrary(image);
    return count;
}

TEST(ShippedSetups, CarryTheirBrandsIconGroup)
{
    EXPECT_EQ(IconImages(FIRST_BRAND_EXE), 5);
    EXPECT_EQ(IconImages(SECOND_BRAND_EXE), 8);
}

}  // namespace
