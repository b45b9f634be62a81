// Where the download driver publishes its progress: the main window implements it, and the install
// thread points InstallMainWndPtr at the window before it downloads.
#pragma once

#include <atomic>
#include <cstdint>

class IDownloadProgressSink {
public:
    // Called on the install thread, many times a second: an implementation only records the values
    // and lets its UI thread paint them (coalesced); it must not touch controls from here.
    virtual void UpdateDownloadProgress(int64_t downloadedBytes, int64_t totalBytes, int reserved) = 0;

protected:
    ~IDownloadProgressSink() = default;
};

// The main window while the install thread downloads; null means no progress calls.
extern std::atomic<IDownloadProgressSink*> InstallMainWndPtr;
