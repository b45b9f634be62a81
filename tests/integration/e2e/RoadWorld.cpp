/*
 * Sets up the road tests' world. A simulator serves a fixture as the installer, optionally over
 * TLS with a server certificate from a test CA whose root the platform trust is told to accept.
 * PATH is changed so that "wine" resolves to a shim folder, and it is put back when the change
 * ends. The rest reads files and HKLM values of the Windows-like root through the platform's file
 * system and registry.
 */
#include "RoadWorld.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestCa.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/trust.h"

namespace roadtest {

std::string Fixture(const std::string& name)
{
    return std::string(ROAD_FIXTURES) + "/" + name;
}

RoadServices::RoadServices(const std::string& fixture, const std::string& scenario, bool tls)
{
    simulator::SimulatorScenario lines;
    std::string error;
    // When the scenario does not parse, the simulator is never started and started() stays false;
    // the error text is dropped.
    if (!lines.parse(scenario, &error)) return;
    // Only the installer route's file is replaced; its other scenario fields stay as the lines
    // gave them.
    simulator::RouteScenario installer = lines.get("installer");
    installer.file = Fixture(fixture);
    lines.set("installer", installer);
    simulator::SimulatorOptions options;
    testsupport::TestCa ca("Korvane Road CA");
    if (tls) {
        const testsupport::TestCertificate server = ca.issueServer({"127.0.0.1", "localhost"}, {"127.0.0.1"});
        options.tls = true;
        options.tlsCertificateChainPem = server.chainPem;
        options.tlsPrivateKeyPem = server.keyPem;
        // The service client checks the simulator's certificate as it checks the maker's.
        platform::trust().addTrustedRoot(ca.rootPem());
    }
    simulator_.setScenario(lines);
    started_ = simulator_.start(options);
}

WineStandIn::WineStandIn()
{
    const char* path = std::getenv("PATH");
    had_ = path != nullptr;
    // had_ tells an unset PATH from an empty one, so the destructor can restore exactly the state
    // it found.
    saved_ = had_ ? path : "";
    // The shim comes first so that its "wine" is found before any other. PATH "/usr/bin" becomes
    // "SHIM:/usr/bin", and an unset PATH becomes the shim alone.
    setenv("PATH", (std::string(ROAD_WINE_SHIM) + (had_ ? ":" + saved_ : "")).c_str(), 1);
}

WineStandIn::~WineStandIn()
{
    if (had_) {
        setenv("PATH", saved_.c_str(), 1);
    } else {
        unsetenv("PATH");
    }
}

std::string HostPath(const std::wstring& windowsPath)
{
    return platform::fileSystem().hostPath(windowsPath);
}

std::string ReadHostFile(const std::string& hostPath)
{
    // The file is read byte for byte; one that cannot be opened reads as an empty string.
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::wstring MachineText(const std::wstring& key, const std::wstring& name)
{
    platform::RegValue value;
    // Any failure of the query, not only an absent value, yields "<missing>".
    if (platform::registry().queryValue(platform::RegRoot::LocalMachine, key, name, platform::RegAccess::Read, 4096,
                                        &value) != platform::err::Success)
        return L"<missing>";
    return platform::regValueText(value);
}

}  // namespace roadtest
