// download_bench [--ca FILE] URL OUTPUT: downloads URL into OUTPUT (a host path) with the engine as
// the driver runs it: one scheduler, ten workers, 1 MiB ranges. Prints what it fetched and how many
// usage events it reported, then where its time went ("phases (ms): setup .. init .. transfer .. stop
// ..": the event sink and the log, the probe and the workers' start, the transfer, the stop with its
// final save); exit 0 when complete. --ca trusts a root for HTTPS servers of a test.
//
// The driver itself is not used: it reports usage events to the maker's analytics endpoint, which a
// benchmark must not reach. The probe still reports what it sees of a CDN (status headers), so every
// service client of this process talks to the tests' maker simulator on loopback instead.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <easylogging++.h>

#include "src/CDownloader.h"
#include "src/CEventReporter.h"
#include "MakerSimulator.h"
#include "SimulatorEndpoints.h"
#include "platform/trust.h"

namespace {

constexpr int DriverThreadCount = 10;

// The posix layer shows the host's whole file system as drive Z:.
std::string windowsPath(const std::string& hostPath)
{
    std::string path = "Z:" + hostPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Never stopped: it takes the hits the reporter sends at exit, and the end of the process ends its
// threads. Stopping it would add its own wind-down (the waits of its accepting threads) to every
// timed run, a cost of the benchmark and not of the download.
simulator::MakerSimulator* startEventSink()
{
    static simulator::MakerSimulator* const sink = new simulator::MakerSimulator;
    if (!sink->start()) {
        std::fprintf(stderr, "download_bench: event sink: %s\n", sink->lastError().c_str());
        return nullptr;
    }
    static simulator::ScopedServiceEndpoints endpoints(simulator::endpointsOf(*sink));
    CEventReporter::getInstance();
    return sink;
}

// Where the time of the run goes: milliseconds from one mark to the next, from the program's start.
class Phases {
public:
    void mark(const char* name)
    {
        const auto now = std::chrono::steady_clock::now();
        char item[64];
        std::snprintf(item, sizeof item, "%s%s %.1f", text_.empty() ? "" : " ", name,
                      std::chrono::duration<double, std::milli>(now - last_).count());
        text_ += item;
        last_ = now;
    }
    const std::string& text() const { return text_; }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::string text_;
};

bool trustRoot(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !pem.empty() && platform::trust().addTrustedRoot(pem);
}

}  // namespace

int main(int argc, char** argv)
{
    Phases phases;
    int first = 1;
    std::string caFile;
    if (argc == 5 && std::string(argv[1]) == "--ca") {
        caFile = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: download_bench [--ca FILE] URL OUTPUT\n");
        return 2;
    }
    const std::string url = argv[first];
    const std::string output = argv[first + 1];

    // The run log goes to a file, as in the setup.
    el::Configurations log;
    log.setToDefault();
    log.setGlobally(el::ConfigurationType::Format, "%datetime--[Thread](%thread) %msg");
    log.setGlobally(el::ConfigurationType::Filename, output + ".log");
    log.setGlobally(el::ConfigurationType::ToFile, "true");
    log.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
    el::Loggers::setDefaultConfigurations(log, true);

    if (!caFile.empty() && !trustRoot(caFile)) {
        std::fprintf(stderr, "download_bench: cannot trust %s\n", caFile.c_str());
        return 2;
    }
    const simulator::MakerSimulator* sink = startEventSink();
    if (!sink) return 1;
    phases.mark("setup");

    const std::string local = windowsPath(output);
    CDownloader downloader(url.c_str(), local.c_str(), (local + ".xml").c_str(), DriverThreadCount);
    const int init = downloader.downloadInit(false, "");
    if (init != 1) {
        std::fprintf(stderr, "download_bench: start failed (%d)\n", init);
        return 1;
    }
    phases.mark("init");
    downloader.startDownload();
    while (downloader.state() != DownloaderStopping) downloader.waitForProgress(50);
    phases.mark("transfer");
    downloader.waitScheduler();
    phases.mark("stop");
    downloader.updateInfo();
    const DownloadInfo info = downloader.info();
    std::printf("downloaded %lld of %lld bytes, %d ranged requests, %zu requests to the event sink so far\n",
                static_cast<long long>(info.downloadedBytes - 1), static_cast<long long>(downloader.contentLength()),
                info.totalRequests, sink->records().size());
    std::printf("phases (ms): %s\n", phases.text().c_str());
    return info.downloadedBytes > downloader.contentLength() ? 0 : 1;
}
