// The install road of the Windows executable under Wine, against the simulator serving the signed
// test installer, the window clicked by control name: the happy path from Install to the product's
// start, and a tampered installer refused before anything runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "MakerSimulator.h"
#include "platform/folders.h"
#include "platform/trust.h"
#include "WineSetupWorld.h"

namespace {

using namespace winetest;

constexpr const wchar_t* BoxWindowClass = L"MESSAGEBOX_UI_Frame";
constexpr auto RoadPatience = std::chrono::seconds(180);

// Presses the control `name` of the setup's window, through the probe.
void ClickByName(HWND window, const wchar_t* name)
{
    static const UINT clickMessage = RegisterWindowMessageW(L"KorvaneProbeClick");
    const ATOM atom = GlobalAddAtomW(name);
    PostMessageW(window, clickMessage, 0, atom);
    // The probe reads the name when the message arrives.
    Sleep(800);
    GlobalDeleteAtom(atom);
}

void ClickAt(HWND window, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, where);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
    Sleep(800);
}

std::string Picture(const char* name)
{
    return ScreenshotPath(name);
}

// The simulator of the road scenario, serving `installer` under the name `name`.
bool StartRoad(simulator::MakerSimulator& services, const std::string& installer, std::uint16_t port = 0,
               const char* name = "korvane_setup.exe")
{
    simulator::SimulatorScenario scenario;
    std::string error;
    if (!scenario.load(std::string(ROAD_SCENARIOS) + "/road.conf", &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    simulator::RouteScenario route = scenario.get("installer");
    route.file = installer;
    route.name = name;
    scenario.set("installer", route);
    services.setScenario(scenario);
    simulator::SimulatorOptions options;
    options.port = port;
    if (!services.start(options)) return false;
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    // The test CA joins the prefix's machine roots, which the setup's signature check trusts.
    return platform::trust().addTrustedRoot(ReadFile(WinePath(std::string(ROAD_FIXTURES) + "/ca/ca.pem")));
}

// Whether the event with `field` `value` arrived in time; a setup that ends (or crashes) first
// stops the wait.
bool WaitForEvent(const simulator::MakerSimulator& services, const std::string& value, Process* setup = nullptr,
                  const char* field = "ea")
{
    return services.waitUntil(
               [&](const std::vector<simulator::SimulatorRecord>& records) {
                   for (const auto& r : records)
                       if (r.route == "collect" && r.field(field) == value) return true;
                   return setup != nullptr && setup->waitExit(0) != STILL_ACTIVE;
               },
               RoadPatience) &&
           (setup == nullptr || setup->waitExit(0) == STILL_ACTIVE);
}

// Where the setup downloads: its temporary folder named after the installer's file.
std::wstring DownloadFolder()
{
    return TempFolder() + L"korvane_setup\\";
}

std::string RunLog()
{
    return ReadFile(DownloadFolder() + L"korvane_setup1.0.0.0.exe.log");
}

// The downloaded installer and its task file, whatever the version in their names.
std::vector<std::wstring> DownloadedFiles()
{
    std::vector<std::wstring> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(DownloadFolder()), error)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.size() > 4 && name.substr(name.size() - 4) != L".log") files.push_back(name);
    }
    return files;
}

// The file the test product appends a line to at each start: in the user's folder.
std::wstring ProductStarts()
{
    return platform::knownFolders().desktop() + L"..\\korvane-testproduct-starts.txt";
}

// The value of a switch of the installer's logged command line (`/DIR="..."`), quotes removed.
std::string QuotedSwitch(const std::string& log, const std::string& name)
{
    const std::string start = name + "=\"";
    const size_t line = log.find(" [Start Install CmdLine]: ");
    if (line == std::string::npos) return {};
    const size_t at = log.find(start, line);
    if (at == std::string::npos) return {};
    const size_t end = log.find('"', at + start.size());
    return end == std::string::npos ? std::string() : log.substr(at + start.size(), end - at - start.size());
}

void ClearDownloadsAndStarts()
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(DownloadFolder()), error);
    DeleteFileW(ProductStarts().c_str());
}

TEST(SetupRoadUnderWine, DownloadsVerifiesInstallsAndStartsTheProduct)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(StartRoad(services, ROAD_WINE_INSTALLER)) << services.lastError();
    ClearDownloadsAndStarts();

    Process setup(SETUP_PROBE);
    ASSERT_TRUE(setup.started());
    HWND window = WaitForVisibleWindow(setup.id());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForEvent(services, "LanguageSetting"));
    ClickByName(window, L"install_btn");
    ASSERT_TRUE(WaitForEvent(services, "3.Downloading...")) << "Install was not clicked";
    EXPECT_TRUE(SaveWindowPicture(window, Picture("road-wine-install-page.png")));
    ASSERT_TRUE(WaitForEvent(services, "6.ProgramFinsh")) << RunLog();
    // The end page follows the last event of the run.
    Sleep(1000);
    EXPECT_TRUE(SaveWindowPicture(window, Picture("road-wine-end-page.png")));

    // Ten ranged requests, and the file the installer was started from is the one served.
    size_t ranged = 0;
    for (const auto& request : services.installerRequests()) ranged += request.method == "GET" && request.hasRange;
    EXPECT_EQ(ranged, 10u);
    const std::string log = RunLog();
    const size_t pathAt = log.find(" [Download File Path]: ");
    ASSERT_NE(pathAt, std::string::npos) << log;
    std::string downloaded = log.substr(pathAt + 23, log.find('\n', pathAt) - pathAt - 23);
    if (!downloaded.empty() && downloaded.back() == '\r') downloaded.pop_back();
    const std::string got = ReadFile(std::wstring(downloaded.begin(), downloaded.end()));
    const std::string served = ReadFile(WinePath(ROAD_WINE_INSTALLER));
    EXPECT_TRUE(got == served) << downloaded << ": " << got.size() << " bytes, served " << served.size();

    // Run silently into the chosen folder, with its language and log.
    for (const char* part : {" /VERYSILENT /SP- /NORESTART /DIR=\"", " /LANG=", " /LOG=\"", " Cmd exit code: 0"})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
    std::string folder = QuotedSwitch(log, "/DIR");
    ASSERT_FALSE(folder.empty()) << log;
    if (folder.back() != '\\') folder += '\\';
    const std::wstring product = std::wstring(folder.begin(), folder.end()) + L"Ravelmoor.exe";
    EXPECT_NE(GetFileAttributesW(product.c_str()), INVALID_FILE_ATTRIBUTES) << folder;

    // Start: the launch window starts the product and the setup ends.
    ClickByName(window, L"start_app");
    EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
    const std::string starts = ReadFile(ProductStarts());
    EXPECT_NE(starts.find(folder.substr(0, folder.size() - 1)), std::string::npos) << starts;
}

TEST(SetupRoadUnderWine, RefusesATamperedInstallerAndDeletesItWhenTheBoxCloses)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(StartRoad(services, std::string(ROAD_FIXTURES) + "/tampered.exe")) << services.lastError();
    ClearDownloadsAndStarts();

    Process setup(SETUP_PROBE);
    ASSERT_TRUE(setup.started());
    HWND window = WaitForVisibleWindow(setup.id());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForEvent(services, "LanguageSetting"));
    ClickByName(window, L"install_btn");
    HWND box = winetest::WaitForVisibleWindow(setup.id(), BoxWindowClass, PatienceMs);
    ASSERT_NE(box, nullptr) << RunLog();
    Sleep(500);
    EXPECT_TRUE(SaveWindowPicture(box, Picture("road-wine-md5fail-box.png")));
    EXPECT_FALSE(DownloadedFiles().empty()) << "kept until the box closes";
    const std::string log = RunLog();
    EXPECT_NE(log.find(" Send error report: "), std::string::npos) << log;
    EXPECT_EQ(log.find(" [Start Install CmdLine]: "), std::string::npos) << log;

    ClickByName(box, L"btn_yes");
    const DWORD start = GetTickCount();
    while (!DownloadedFiles().empty() && GetTickCount() - start < PatienceMs) Sleep(100);
    EXPECT_TRUE(DownloadedFiles().empty());
    EXPECT_EQ(VisibleWindow(setup.id(), BoxWindowClass), nullptr);
    // The failed page.
    Sleep(3000);
    EXPECT_TRUE(SaveWindowPicture(window, Picture("road-wine-refused-page.png")));
    EXPECT_EQ(ReadFile(ProductStarts()), "");
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
}

// Arabic, chosen in the combo as a user chooses it, on each brand's executable: its captions,
// labels and messages are shaped and drawn from the first page through the slides to the end page,
// and Start ends the setup.
TEST(SetupRoadUnderWine, EachBrandRunsTheRoadToTheEndInArabic)
{
    const struct {
        const char* brand;
        const char* probe;
        const char* installerName;
        const wchar_t* folder;  // of the download, in the temporary folder
    } brands[] = {
        {"korvane", SETUP_PROBE, "korvane_setup.exe", L"korvane_setup\\"},
#ifdef SECOND_BRAND_PROBE
        {"mirelda", SECOND_BRAND_PROBE, "mirelda_setup.exe", L"mirelda_setup\\"},
#endif
    };
    for (const auto& brand : brands) {
        SCOPED_TRACE(brand.brand);
        simulator::MakerSimulator services;
        ASSERT_TRUE(StartRoad(services, ROAD_WINE_INSTALLER, 0, brand.installerName)) << services.lastError();
        ClearDownloadsAndStarts();
        const std::wstring folder = TempFolder() + brand.folder;
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(folder), error);
        const std::wstring runLog =
            folder + std::wstring(brand.installerName, brand.installerName + std::strlen(brand.installerName) - 4) +
            L"1.0.0.0.exe.log";

        Process setup(brand.probe, L"", "8");
        ASSERT_TRUE(setup.started());
        HWND window = WaitForVisibleWindow(setup.id());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitForEvent(services, "ChangeLanguageToArabic", &setup, "el"));
        Sleep(500);
        ClickByName(window, L"install_btn");
        ASSERT_TRUE(WaitForEvent(services, "3.Downloading...", &setup))
            << "Install was not clicked, or the setup ended";
        EXPECT_TRUE(SaveWindowPicture(
            window, Picture((std::string("road-wine-arabic-") + brand.brand + "-install-page.png").c_str())));
        ASSERT_TRUE(WaitForEvent(services, "6.ProgramFinsh", &setup)) << ReadFile(runLog);
        Sleep(1000);
        EXPECT_TRUE(SaveWindowPicture(
            window, Picture((std::string("road-wine-arabic-") + brand.brand + "-end-page.png").c_str())));
        EXPECT_NE(ReadFile(runLog).find(" Cmd exit code: 0"), std::string::npos) << ReadFile(runLog);
        ClickByName(window, L"start_app");
        EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
        EXPECT_NE(ReadFile(ProductStarts()).find("Ravelmoor.exe"), std::string::npos);
    }
}

// The shipped executable takes no test switch: a build of it whose services' address is the
// simulator's (KORVANE_WINE_SHIPPED_SETUP, with KORVANE_WINE_SHIPPED_PORT) is clicked where a user
// clicks, Install on the first page and Start on the end page.
TEST(SetupRoadUnderWine, TheShippedExecutableRunsTheHappyPath)
{
    const char* program = std::getenv("KORVANE_WINE_SHIPPED_SETUP");
    const char* port = std::getenv("KORVANE_WINE_SHIPPED_PORT");
    if (program == nullptr || port == nullptr)
        GTEST_SKIP() << "no shipped build for the simulator's address named (KORVANE_WINE_SHIPPED_SETUP, "
                        "KORVANE_WINE_SHIPPED_PORT)";
    constexpr POINT InstallButton{325, 233};
    constexpr POINT StartButton{325, 291};
    simulator::MakerSimulator services;
    ASSERT_TRUE(StartRoad(services, ROAD_WINE_INSTALLER, static_cast<std::uint16_t>(std::atoi(port))))
        << services.lastError();
    ClearDownloadsAndStarts();
    Process setup(program);
    ASSERT_TRUE(setup.started());
    HWND window = WaitForVisibleWindow(setup.id());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForEvent(services, "LanguageSetting"));
    ClickAt(window, InstallButton);
    ASSERT_TRUE(WaitForEvent(services, "6.ProgramFinsh")) << RunLog();
    Sleep(1000);
    EXPECT_TRUE(SaveWindowPicture(window, Picture("road-wine-shipped-end-page.png")));
    ClickAt(window, StartButton);
    EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
    const std::string folder = QuotedSwitch(RunLog(), "/DIR");
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(ReadFile(ProductStarts()).find(folder.substr(0, folder.find_last_not_of('\\') + 1)), std::string::npos);
}

}  // namespace
