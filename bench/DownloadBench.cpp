// download_bench URL OUTPUT: downloads URL into OUTPUT (a host path) with the engine as the driver
// runs it: one scheduler, ten workers, 1 MiB ranges. Prints what it fetched; exit 0 when complete.
//
// The driver itself is not used: it reports usage events to the maker's analytics endpoint, which a
// benchmark must not reach. The probe runs without an event name, so no event is sent at all.
#include <cstdio>
#include <string>

#include <easylogging++.h>

#include "CDownloader.h"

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_bench URL OUTPUT\n");
        return 2;
    }
    const std::string url = argv[1];
    const std::string output = argv[2];

    // The run log goes to a file, as in the setup.
    el::Configurations log;
    log.setToDefault();
    log.setGlobally(el::ConfigurationType::Format, "%datetime--[Thread](%thread) %msg");
    log.setGlobally(el::ConfigurationType::Filename, output + ".log");
    log.setGlobally(el::ConfigurationType::ToFile, "true");
    log.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
    el::Loggers::setDefaultConfigurations(log, true);

    const std::string local = windowsPath(output);
    CDownloader downloader(url.c_str(), local.c_str(), (local + ".xml").c_str(), DriverThreadCount);
    const int init = downloader.downloadInit(false, "");
    if (init != 1) {
        std::fprintf(stderr, "download_bench: start failed (%d)\n", init);
        return 1;
    }
    downloader.startDownload();
    while (downloader.state() != DownloaderStopping) downloader.waitForProgress(50);
    downloader.waitScheduler();
    downloader.updateInfo();
    const DownloadInfo info = downloader.info();
    std::printf("downloaded %lld of %lld bytes, %d ranged requests\n", static_cast<long long>(info.downloadedBytes - 1),
                static_cast<long long>(downloader.contentLength()), info.totalRequests);
    return info.downloadedBytes > downloader.contentLength() ? 0 : 1;
}
