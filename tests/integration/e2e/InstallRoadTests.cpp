// The legs of the install road below the window, with the real pieces: the simulator names and
// serves the signed installer, the download engine fetches it, the signature check tells the copies
// apart, and the platform layer starts the installer and then the product it installed.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

#include "DownloadTestWorld.h"
#include "RoadWorld.h"
#include "SimulatorEndpoints.h"
#include "TestHttpServer.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/trust.h"
#include "src/DownLoadImpl.h"
#include "src/FuntionImpl.h"
#include "src/MD5.h"
#include "weblog/IWebLog.h"

namespace {

using roadtest::Fixture;
using roadtest::RoadServices;

std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string Element(const std::string& xml, const std::string& name)
{
    const size_t open = xml.find("<" + name + ">");
    const size_t close = xml.find("</" + name + ">");
    if (open == std::string::npos || close == std::string::npos) return "<none>";
    return xml.substr(open + name.size() + 2, close - open - name.size() - 2);
}

// Lowercase-or-not hex form aside, this is the MD5 digest of the whole byte string, the value
// compared with the descriptor's Md5 element.
std::string Md5Of(const std::string& bytes)
{
    MD5 md5;
    md5.update(bytes.data(), bytes.size());
    return md5.hexFinal();
}

// The descriptor as the service client receives it.
std::string QueryDescriptor(const simulator::MakerSimulator& services)
{
    // The service endpoints point at the simulator only while this object lives, so the client is
    // created, queried and destroyed inside its scope.
    simulator::ScopedServiceEndpoints endpoints(simulator::endpointsOf(services));
    IWebLog* client = CreateExportObj();
    if (client == nullptr) return std::string();
    char* reply = nullptr;
    const std::string text = client->QueryDownloader(&reply, 141, 1033, 101) == 0 && reply ? reply : "";
    DestroyExportObj(client);
    return text;
}

TEST(InstallRoad, TheDescriptorNamesTheInstallerAndTheEngineFetchesItByteIdenticalInTenRanges)
{
    RoadServices services("installer.exe");
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string descriptor = QueryDescriptor(*services);
    const std::string url = Element(descriptor, "Download_url");
    const std::string md5 = Element(descriptor, "Md5");
    const std::string original = roadtest::ReadHostFile(Fixture("installer.exe"));
    EXPECT_EQ(url, services->httpBaseUrl() + "/downloads/korvane_setup.exe") << descriptor;
    EXPECT_EQ(md5, Md5Of(original));
    EXPECT_EQ(Element(descriptor, "Filesize"), std::to_string(original.size()));
    EXPECT_EQ(Element(descriptor, "Process_name"), "Ravelmoor.exe");

    dltest::Scratch scratch;
    CDownLoadImpl engine;
    ASSERT_EQ(engine.SuperDownloadFile(Widen(url).c_str(), scratch.path(L"korvane_setup1.0.0.0.exe").c_str(), L""),
              DownloadComplete);
    EXPECT_TRUE(scratch.read(L"korvane_setup1.0.0.0.exe") == original);
    EXPECT_EQ(engine.checkMD5(scratch.path(L"korvane_setup1.0.0.0.exe"), Widen(md5), L"", L""), 1);
    // Counts only GET requests that carry a Range header. Exactly ten means the file came in ten
    // ranges, with no extra ranged request.
    size_t ranged = 0;
    for (const auto& request : services->installerRequests()) ranged += request.method == "GET" && request.hasRange;
    EXPECT_EQ(ranged, 10u);
}

// scenario is the settings line handed to RoadServices, tls starts it with TLS, mainPath and
// mainOnTls give the expected Download_url, and md5IsTheFiles says whether Md5 should match the
// fixture.
struct DescriptorCase {
    const char* scenario;
    bool tls;
    const char* mainPath;
    bool mainOnTls;
    bool md5IsTheFiles;
};

std::string DescriptorCaseName(const ::testing::TestParamInfo<DescriptorCase>& info)
{
    // Names are picked by position, so their order must follow the Values list below, one name per
    // case.
    const char* const names[] = {"Plain", "Tls", "Cdn", "OtherMd5"};
    return names[info.index];
}

class DescriptorVariant : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorVariant, NamesTheInstallerAsTheScenarioSays)
{
    const DescriptorCase& c = GetParam();
    RoadServices services("installer.exe", c.scenario, c.tls);
    ASSERT_TRUE(services.started()) << services->lastError();
    const std::string descriptor = QueryDescriptor(*services);
    const std::string main = Element(descriptor, "Download_url");
    const std::string extra = Element(descriptor, "Extra_download_url");
    const std::string mainBase = c.mainOnTls ? services->baseUrl() : services->httpBaseUrl();
    EXPECT_EQ(main, mainBase + c.mainPath) << descriptor;
    EXPECT_EQ(extra, services->baseUrl() + "/downloads/extra/korvane_setup.exe");
    // The setup takes the first URL that is not a CDN's: only the CDN variant's main URL is one.
    EXPECT_EQ(FuntionImpl::IsCdnUrlW(Widen(main)), std::string(c.mainPath).find("cdn.") != std::string::npos);
    EXPECT_FALSE(FuntionImpl::IsCdnUrlW(Widen(extra)));
    EXPECT_EQ(Element(descriptor, "Md5") == Md5Of(roadtest::ReadHostFile(Fixture("installer.exe"))), c.md5IsTheFiles);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DescriptorVariant,
                         ::testing::Values(DescriptorCase{"", false, "/downloads/korvane_setup.exe", false, true},
                                           DescriptorCase{"installer.scheme = https", true,
                                                          "/downloads/korvane_setup.exe", true, true},
                                           DescriptorCase{"installer.cdn = true", false,
                                                          "/cdn.files/downloads/korvane_setup.exe", false, true},
                                           DescriptorCase{"installer.md5 = 0123456789abcdef0123456789abcdef", false,
                                                          "/downloads/korvane_setup.exe", false, false}),
                         DescriptorCaseName);

// A fixture where a download would leave it: in the root's temporary folder.
std::wstring CopyIntoRoot(const std::string& fixture)
{
    // Writes the fixture under the temp folder's road subfolder, creating it if needed and
    // ignoring the result. If the file cannot be opened, nothing is written but the path is still
    // returned.
    const std::wstring folder = platform::knownFolders().temp() + L"road";
    platform::fileSystem().createDirectoryTree(folder);
    const std::wstring local = folder + L"\\" + Widen(fixture);
    FILE* out = platform::fileSystem().openFile(local, "wb");
    const std::string bytes = roadtest::ReadHostFile(Fixture(fixture));
    if (out != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    return local;
}

TEST(InstallRoad, OnlyTheGoodCopiesPassTheSignatureCheck)
{
    // Trust in the test CA is set up before any signature is checked.
    ASSERT_TRUE(platform::trust().addTrustedRoot(roadtest::ReadHostFile(Fixture("ca/ca.pem"))));
    for (const char* good : {"installer.exe", "installer-fail.exe", "installer-slow.exe", "installer-nostart.exe"})
        EXPECT_TRUE(FuntionImpl::VerifyEmbeddedSignature(CopyIntoRoot(good).c_str())) << good;
    for (const char* refused : {"unsigned.exe", "tampered.exe", "untrusted.exe"})
        EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(CopyIntoRoot(refused).c_str())) << refused;
}

// One installer run as the setup starts it: the downloaded file as the program, the command line
// as its arguments, no handles inherited.
struct InstallerRun {
    // When the start fails or the wait ends without an exit, ended stays Failed or takes the
    // wait's result, and exitCode keeps 9999.
    platform::Win32Error started = platform::err::Success;
    platform::WaitResult ended = platform::WaitResult::Failed;
    unsigned long exitCode = 9999;
    std::unique_ptr<platform::ProcessHandle> process;
};

// Starts the copy with applicationName set, so commandLine carries only the arguments. It waits up
// to waitMs and reads the exit code only after an Exited wait.
InstallerRun RunInstaller(const std::string& fixture, const std::wstring& commandLine, unsigned long waitMs = 60000)
{
    InstallerRun run;
    platform::StartRequest request;
    request.applicationName = CopyIntoRoot(fixture);
    request.commandLine = commandLine;
    request.creationFlags = platform::CreateDefaultErrorMode;
    run.started = platform::processes().start(request, &run.process);
    if (run.started != platform::err::Success) return run;
    run.ended = run.process->wait(waitMs);
    if (run.ended == platform::WaitResult::Exited) run.process->exitCode(&run.exitCode);
    return run;
}

constexpr wchar_t Uninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The second root is the 32-bit view of the uninstall entries on a 64-bit system.
constexpr wchar_t Uninstall32[] = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

TEST(InstallRoad, TheSignedInstallerInstallsTheProductWhichRecordsItsStart)
{
    roadtest::WineStandIn wine;
    // A 64-bit system: the uninstall entry goes below Wow6432Node.
    platform::RegValue marker;
    marker.type = platform::RegType::Sz;
    marker.data = platform::toUtf16le(L"x", true);
    // An arbitrary entry named Other; only that it exists under the 32-bit root matters.
    ASSERT_EQ(platform::registry().setValue(platform::RegRoot::LocalMachine, Uninstall32 + std::wstring(L"Other"),
                                            L"DisplayName", marker),
              platform::err::Success);
    const std::wstring folder = L"C:\\Program Files (x86)\\Road One\\Veskarodin Korvane";
    const std::wstring log = platform::knownFolders().temp() + L"Veskarodin Korvane_Setup_20240102030405.log";
    const InstallerRun run = RunInstaller(
        "installer.exe", L" /VERYSILENT /SP- /NORESTART /DIR=\"" + folder + L"\\\" /LANG=jp /LOG=\"" + log + L"\"");
    ASSERT_EQ(run.started, platform::err::Success);
    ASSERT_EQ(run.ended, platform::WaitResult::Exited);
    EXPECT_EQ(run.exitCode, 0u) << roadtest::ReadHostFile(roadtest::HostPath(log));
    EXPECT_TRUE(platform::fileSystem().exists(folder + L"\\Ravelmoor.exe"));
    // The entry is read from the 32-bit root, and its InstallLocation keeps the folder's trailing
    // backslash.
    EXPECT_EQ(roadtest::MachineText(Uninstall32 + std::wstring(L"{Veskarodin Korvane}_is1"), L"InstallLocation"),
              folder + L"\\");
    const std::string text = roadtest::ReadHostFile(roadtest::HostPath(log));
    EXPECT_NE(text.find("Language: jp\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Installation process succeeded."), std::string::npos) << text;

    const std::wstring starts = platform::knownFolders().desktop() + L"..\\korvane-testproduct-starts.txt";
    // The starts file is removed first, so only this test's start of the product can satisfy the
    // final check.
    platform::fileSystem().deleteFile(starts);
    platform::StartRequest product;
    product.applicationName = folder + L"\\Ravelmoor.exe";
    product.commandLine = L"\"" + product.applicationName + L"\"";
    std::unique_ptr<platform::ProcessHandle> started;
    ASSERT_EQ(platform::processes().start(product, &started), platform::err::Success);
    ASSERT_EQ(started->wait(60000), platform::WaitResult::Exited);
    EXPECT_NE(
        roadtest::ReadHostFile(roadtest::HostPath(starts)).find("started " + std::string(folder.begin(), folder.end())),
        std::string::npos);
}

// fixture is the copy to run, and commandLine holds one FOLDER placeholder. exitCode and installs
// are the expected exit code and whether Ravelmoor.exe exists afterwards.
struct EndingCase {
    const char* fixture;
    const wchar_t* commandLine;
    unsigned long exitCode;
    bool installs;
};

std::string EndingCaseName(const ::testing::TestParamInfo<EndingCase>& info)
{
    const char* const names[] = {"NsisInstalls", "FailingCopy", "BrokenLine"};
    return names[info.index];
}

class InstallerEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(InstallerEnding, EndsAsItsCopyAndItsLineSay)
{
    const EndingCase& c = GetParam();
    roadtest::WineStandIn wine;
    const std::wstring folder = L"C:\\Road Endings\\" + Widen(c.fixture);
    // A product left by an earlier run is removed, so `installs` is judged on this run alone.
    platform::fileSystem().deleteFile(folder + L"\\Ravelmoor.exe");
    std::wstring line = c.commandLine;
    // Replaces the six characters of the first FOLDER with this fixture's folder; each command
    // line below holds exactly one.
    line.replace(line.find(L"FOLDER"), 6, folder);
    const InstallerRun run = RunInstaller(c.fixture, line);
    ASSERT_EQ(run.ended, platform::WaitResult::Exited);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(platform::fileSystem().exists(folder + L"\\Ravelmoor.exe"), c.installs);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, InstallerEnding,
    ::testing::Values(
        EndingCase{"installer.exe", L" /S /NORESTART /D=FOLDER\\", 0, true},
        EndingCase{"installer-fail.exe", L" /VERYSILENT /SP- /NORESTART /DIR=\"FOLDER\\\" /LANG=en", 3, false},
        // A quotation mark that ended the folder early leaves a word no installer takes.
        EndingCase{"installer.exe", L" /VERYSILENT /SP- /NORESTART /DIR=\"FOLDER\"x y\\\" /LANG=en", 2, false}),
    EndingCaseName);

TEST(InstallRoad, TheSlowCopyIsStillRunningWhenTheWaitEnds)
{
    roadtest::WineStandIn wine;
    InstallerRun run =
        RunInstaller("installer-slow.exe", L" /VERYSILENT /SP- /NORESTART /DIR=\"C:\\Road Slow\\\"", 500);
    ASSERT_EQ(run.started, platform::err::Success);
    // A 500 ms wait ends before the slow copy does. The process is then killed by its id with the
    // host's SIGKILL, and the second wait confirms it ended.
    EXPECT_EQ(run.ended, platform::WaitResult::TimedOut);
    kill(static_cast<pid_t>(run.process->id()), SIGKILL);
    EXPECT_EQ(run.process->wait(60000), platform::WaitResult::Exited);
}

TEST(InstallRoad, WithoutWineTheInstallerCannotStart)
{
    // No program on PATH can run a PE: the start itself fails, as a start the system refuses.
    const char* saved = std::getenv("PATH");
    const std::string keep = saved != nullptr ? saved : "";
    // PATH is pointed at a folder under ROAD_WINE_SHIM that holds nothing to run. It is restored
    // right after the start, before any assertion can return early; an unset PATH comes back as an
    // empty one.
    setenv("PATH", ROAD_WINE_SHIM "/nothing-here", 1);
    const InstallerRun run = RunInstaller("installer.exe", L" /VERYSILENT /SP- /NORESTART /DIR=\"C:\\Road None\\\"");
    setenv("PATH", keep.c_str(), 1);
    // The refusal shows up as BadExeFormat from the start itself, and no product file appears.
    EXPECT_EQ(run.started, platform::err::BadExeFormat);
    EXPECT_FALSE(platform::fileSystem().exists(L"C:\\Road None\\Ravelmoor.exe"));
}

}  // namespace
