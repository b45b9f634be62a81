#include "WebLogTestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "MachineIdentityLock.h"
#include "SimulatorEndpoints.h"
#include "TestCa.h"
#include "PrivateRoot.h"
#include "TestHttpServer.h"
#include "platform/files.h"
#include "platform/trust.h"

namespace wltest {
namespace {

// The whole process: these areas read and write the machine's identity throughout.
testsupport::MachineIdentityLock identityLock;

testsupport::PrivateRoot privateRoot{"korvane-weblog-"};

struct TrustedCa {
    testsupport::TestCa ca{"Korvane Weblog Test CA"};
    // Named 127.0.0.1 in the subject too: WinINet matches the host against the names, not the
    // address entries.
    testsupport::TestCertificate server = ca.issueServer({"127.0.0.1", "localhost"}, {"127.0.0.1"});

    TrustedCa() { platform::trust().addTrustedRoot(ca.rootPem()); }
};

TrustedCa& trustedCa()
{
    static TrustedCa instance;
    return instance;
}

}  // namespace

std::string fixedClientId()
{
    // The fixed facts joined in that order: EDX feature bits, EAX signature, volume serial, then
    // the six MAC bytes.
    return "BFEBFBFF000906EA1A2B3C4D001122AABBCC";
}

TlsSimulator::TlsSimulator() : sim_(new simulator::MakerSimulator())
{
    simulator::SimulatorOptions options;
    options.tls = true;
    options.tlsCertificateChainPem = trustedCa().server.chainPem;
    options.tlsPrivateKeyPem = trustedCa().server.keyPem;
    started_ = sim_->start(options);
}

TlsSimulator::~TlsSimulator()
{
    sim_->stop();
}

ServiceEndpoints TlsSimulator::endpoints() const
{
    return simulator::endpointsOf(*sim_);
}

std::string closedPortUrl(const std::string& path)
{
    testsupport::TestHttpServer server;
    if (!server.start()) return "http://127.0.0.1:9" + path;
    const std::string url = server.url(path);
    // Stopping the server frees a port bound a moment ago, leaving a URL nothing listens on; if no
    // server starts, port 9 is used instead.
    server.stop();
    return url;
}

std::string hostPath(const std::wstring& path)
{
    return platform::fileSystem().hostPath(path);
}

}  // namespace wltest
