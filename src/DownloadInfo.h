// The progress record of one download, as the scheduler last updated it.
#pragma once

#include <cstdint>
#include <string>

struct DownloadInfo {
    uint64_t tick = 0;  // monotonic milliseconds of the last update
    int64_t downloadedBytes = 0;
    std::string speedText = "0.0B/S";  // since the previous update
    double percentage = 0.0;           // two decimals
    int64_t downloadMilliseconds = 0;  // accumulated over every run of this download
    std::string averageSpeedText = "0.0B/S";
    int totalRequests = 0;

    // Bytes per second over the accumulated download time.
    int64_t averageSpeed() const
    {
        return downloadMilliseconds == 0 ? 0 : downloadedBytes / downloadMilliseconds * 1000;
    }
};
