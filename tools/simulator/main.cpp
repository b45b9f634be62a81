// korvane-simulator: the maker's web services on 127.0.0.1, printing each request to them (the installer's download aside).
//
//   korvane-simulator [--config FILE] [--installer FILE] [--port N] [--tls] [--tls-port N] [--out DIR]
//                     [--seconds N] [--demo]
//
// --installer serves that file as the product installer (the installer.* keys of the scenario say
// how) and makes the descriptor reply name it.
// Each request is printed as one line and appended as JSON to DIR/received.jsonl (DIR defaults to
// korvane-simulator in the system's temporary folder). --tls adds an HTTPS listener with a fresh test CA written to DIR/ca.pem; the base
// URL then is the HTTPS one. --demo sends a short run of requests and events through the service
// client to the simulator itself (on Linux in the Windows-like world DIR/demo-root unless KORVANE_ROOT
// names one). Ctrl-C (or --seconds) ends it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "weblog/IWebLog.h"
#include "MakerSimulator.h"
#include "SimulatorEndpoints.h"
#include "TestCa.h"
#include "platform/trust.h"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace {

volatile std::sig_atomic_t interrupted = 0;
void onSignal(int)
{
    interrupted = 1;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: korvane-simulator [--config FILE] [--installer FILE] [--port N] [--tls] [--tls-port N]\n"
                 "                         [--out DIR] [--seconds N] [--demo]\n");
}

// What the setup's first minute looks like to the maker's services.
void runDemo(const simulator::MakerSimulator& sim)
{
    simulator::ScopedServiceEndpoints endpoints(simulator::endpointsOf(sim));
    IWebLog* client = CreateExportObj();
    if (!client) return;
    char* guid = nullptr;
    char* userId = nullptr;
    client->GetUserInfo(&guid, &userId);
    char* reply = nullptr;
    client->QueryDownloader(&reply, 141, 1033, 101);
    client->AddUserLog(10201, 1, "started", 141, 1033, 101, "1.0.0.0", nullptr, 0, 0);
    const char* dimensions =
        "&cd1=1.0.0.0&cd2=SEO&cd3=VK&cd4=Veskarodin+Korvane&cd5=United+States&cd6=English&cd7=Windows+10+64bit";
    client->SendAnalyticsEvent("UA-582039465-3", "Downloader", "1.0.0.0", "DownloaderInfo00", "launchDownloader001", "",
                               dimensions);
    client->SendAnalyticsEvent("UA-582039465-3", "Downloader", "1.0.0.0", "CrashRate", "Close", "", dimensions);
    client->ReportLog(141, nullptr, "demo report: a b&c", "1");
    DestroyExportObj(client);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string config;
    std::string installer;
    std::string out;
    long seconds = 0;
    bool demo = false;
    simulator::SimulatorOptions options;
    options.echo = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--config" && hasValue) {
            config = argv[++i];
        } else if (arg == "--installer" && hasValue) {
            installer = argv[++i];
        } else if (arg == "--port" && hasValue) {
            options.port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--tls-port" && hasValue) {
            options.tlsPort = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::atol(argv[++i]);
        } else if (arg == "--demo") {
            demo = true;
        } else {
            usage();
            return 2;
        }
    }

    std::error_code ignored;
    if (out.empty()) out = (std::filesystem::temp_directory_path(ignored) / "korvane-simulator").string();
    std::filesystem::create_directories(out, ignored);

    simulator::SimulatorScenario scenario;
    std::string error;
    if (!config.empty() && !scenario.load(config, &error)) {
        std::fprintf(stderr, "korvane-simulator: %s: %s\n", config.c_str(), error.c_str());
        return 2;
    }

    if (!installer.empty()) {
        simulator::RouteScenario route = scenario.get("installer");
        route.file = installer;
        scenario.set("installer", route);
    }

    std::string caFile;
    testsupport::TestCa ca("Korvane Simulator CA");
    if (options.tls) {
        // 127.0.0.1 as the subject's name as well: WinINet matches names, not address entries.
        const testsupport::TestCertificate server = ca.issueServer({"127.0.0.1", "localhost"}, {"127.0.0.1"});
        if (!ca.valid() || !server.valid() || !ca.writeFiles(out, "ca")) {
            std::fprintf(stderr, "korvane-simulator: cannot make the test CA in %s\n", out.c_str());
            return 1;
        }
        options.tlsCertificateChainPem = server.chainPem;
        options.tlsPrivateKeyPem = server.keyPem;
        caFile = out + "/ca.pem";
    }
    options.recordFile = out + "/received.jsonl";

    simulator::MakerSimulator sim;
    sim.setScenario(scenario);
    if (!sim.start(options)) {
        std::fprintf(stderr, "korvane-simulator: %s\n", sim.lastError().c_str());
        return 1;
    }
    std::printf("maker services on %s (plain HTTP %s)\n", sim.baseUrl().c_str(), sim.httpBaseUrl().c_str());
    std::printf(
        "  log service  %s/AddUserLog ...\n  base-URL file %s\n  geolocation  %s\n  analytics    %s\n"
        "  exceptions   %s\n",
        sim.baseUrl().c_str(), sim.url("/downloads/service/softwarelog.txt").c_str(), sim.url("/csv").c_str(),
        sim.url("/collect").c_str(), sim.url("/api/exception/send").c_str());
    if (!sim.installerUrl("main").empty()) {
        std::printf("  installer    %s (MD5 %s)\n  extra URL    %s\n", sim.installerUrl("main").c_str(),
                    sim.installerMd5().c_str(), sim.installerUrl("extra").c_str());
    }
    if (options.tls) std::printf("  test CA      %s\n", caFile.c_str());
    std::printf("  received     %s\n\n", options.recordFile.c_str());
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    if (demo) {
#ifndef _WIN32
        // The demo's identity and trusted root go into a scratch world, not the developer's.
        const std::string demoRoot = out + "/demo-root";
        setenv("KORVANE_ROOT", demoRoot.c_str(), 0);
#endif
        if (options.tls) platform::trust().addTrustedRoot(ca.rootPem());
        runDemo(sim);
        if (seconds == 0) seconds = 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!interrupted && (seconds == 0 || std::chrono::steady_clock::now() < end)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    sim.stop();
    return 0;
}
