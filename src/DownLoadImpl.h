// The download driver and the check of a downloaded file.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class CDownloader;

// Results of CDownLoadImpl::SuperDownloadFile.
enum DownloadResult {
    DownloadComplete = 1,        // downloaded now, or already complete from the task file
    DownloadIncomplete = -1,     // not started, or stopped short of the content length
    DownloadNetworkDown = -2,    // the network is not alive
    DownloadStalled = -3,        // no progress for 30 s
    DownloadCdnRequestCap = -4,  // on a CDN URL, more than three requests per task
    DownloadWriteFailed = -6     // the download file could not be written (a full disk); not -5, which
                                 // the usage events give to an installer whose signature fails
};

class CDownLoadImpl {
public:
    // Drives one download to its end on the calling thread, resuming from the task file beside the
    // local file; a DownloadResult. The third argument is not read.
    int SuperDownloadFile(const wchar_t* url, const wchar_t* localPath, const wchar_t* third);

    // 1 when the file's MD5 (32 lower-case hexadecimal digits) equals md5 or md5Extra exactly; 0 for
    // a mismatch or a file that cannot be read. The first brand does not read the fourth argument;
    // the second brand writes it, "###" and the digest into the resume marker (the path + ".db").
    int checkMD5(std::wstring path, std::wstring md5, std::wstring md5Extra, std::wstring fourth);

    // Any thread: the running (or next) SuperDownloadFile stops in order, so that its task file
    // describes what is on disk, and returns DownloadIncomplete; a length probe in progress gives up.
    void RequestStop();

private:
    friend class RunningDownloader;
    std::atomic<bool> stopRequested_{false};
    std::mutex runningMutex_;
    CDownloader* running_ = nullptr;
};
