// Starting the installed product: a real program under a path with a space.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "src/CEventReporter.h"
#include "src/FuntionImpl.h"
#include "LogCapture.h"
#include "SimulatorEndpoints.h"
#include "TestWorld.h"
#include "WebLogTestWorld.h"
#include "platform/folders.h"

namespace {

// A failed start queues an event on the process-wide reporter; its hits go to a closed local
// port here (reporter_tests follow the event to the simulator).
void reporterWithoutServices()
{
    static const bool made = [] {
        ServiceEndpoints nowhere;
        nowhere.logServiceUrl = wltest::closedPortUrl("");
        nowhere.baseUrlFileUrl = wltest::closedPortUrl("/softwarelog.txt");
        nowhere.geoIpUrl = wltest::closedPortUrl("/csv");
        nowhere.analyticsUrl = wltest::closedPortUrl("/collect");
        simulator::ScopedServiceEndpoints use(nowhere);
        return CEventReporter::getInstance() != nullptr;
    }();
    (void)made;
}

// The probe program built beside this test binary.
std::filesystem::path probeProgram()
{
#ifdef _WIN32
    const std::wstring self = platform::knownFolders().modulePath();
    return std::filesystem::path(self.substr(0, self.rfind(L'\\') + 1) + L"funtionimpl_cwd_probe.exe");
#else
    return std::filesystem::path(FI_CWD_PROBE);
#endif
}

std::string readWhenPresent(const std::string& hostFile)
{
    // The program is not waited for by the code under test; give it a generous while.
    for (int i = 0; i < 600; ++i) {
        std::ifstream in(hostFile, std::ios::binary);
        std::ostringstream text;
        if (in && (text << in.rdbuf()) && !text.str().empty()) return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

TEST(FuntionImplStart, RunsTheQuotedProgramInItsOwnFolder)
{
    fitest::ScratchFolder dir;
    ASSERT_TRUE(dir.makeFolder(L"Program Files\\App"));
    const std::string app = dir.hostPath(L"Program Files\\App\\app.exe");
    std::error_code error;
    std::filesystem::copy_file(probeProgram(), app, error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::permissions(app, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, error);

    EXPECT_EQ(FuntionImpl::StartTargetMainExe(L"\"" + dir.path() + L"Program Files\\App\\app.exe\""), 0);
    const std::string cwd = readWhenPresent(dir.hostPath(L"Program Files\\App\\cwd.txt"));
    ASSERT_FALSE(cwd.empty()) << "the program did not run in its folder";
    EXPECT_TRUE(std::filesystem::equivalent(cwd, dir.hostPath(L"Program Files\\App"), error)) << cwd;
}

TEST(FuntionImplStart, MissingProgramLogsTheSystemErrorAndFails)
{
    reporterWithoutServices();
    fitest::ScratchFolder dir;
    ASSERT_TRUE(dir.makeFolder(L"Program Files\\App"));
    fitest::LogCapture log(fitest::logFile());
    EXPECT_EQ(FuntionImpl::StartTargetMainExe(L"\"" + dir.path() + L"Program Files\\App\\missing.exe\""), -1);
    EXPECT_EQ(log.text(), "CreateProcess failed (2)\n");
}

}  // namespace
