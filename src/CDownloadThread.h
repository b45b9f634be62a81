// A download worker: runs one ranged GET for its task into the file that all workers of the
// download share.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "src/CThread.h"
#include "src/HttpResponse.h"
#include "src/RemoteFile.h"
#include "platform/errors.h"

// What one ranged GET has asked for, seen and written.
struct RangeTransfer {
    int64_t from = 0;           // first byte asked for
    int64_t to = 0;             // last byte named in the Range header
    int64_t limit = 0;          // one past the last byte of the range that belongs in the file
    int64_t next = 0;           // next byte received
    int64_t written = 0;        // next byte to write: every byte before it is in the file
    int64_t contentLength = 0;  // of the whole file, as probed
    http::FileVersion version;  // the probed version; empty: none to ask for or check
    // The final response's headers, and whether its body belongs in the file.
    http::RangeResponse response;
};

class CDownloadThread : public CThread {
public:
    // `file`, `remote` and `writeError` belong to the pool's manager and outlive the worker;
    // the first failed write to the file leaves its system error in `writeError`.
    CDownloadThread(std::mutex* writeMutex, AutoResetEvent* runFinished, FILE* file, RemoteFile* remote,
                    std::atomic<platform::Win32Error>* writeError);
    ~CDownloadThread() override;

    int Run() override;

    FILE* file() const { return file_; }
    std::mutex* fileMutex() const { return writeMutex(); }
    RangeTransfer& transfer() { return transfer_; }
    // Received bytes of the range wait here and go to the file in blocks: few writes, and the
    // write mutex is seldom contended. Only bytes in the file move DownloadedPos.
    void keepReceived(const void* data, size_t length);
    bool receivedWaitTooLong() const;
    // Keeps a received piece, or writes it at once when it makes a block by itself; writes what
    // waits when it is due. False when the file took less than it was given.
    bool takeReceived(const void* data, size_t length);
    // Writes what waits; false when the file took less (a short write).
    bool flushReceived();
    // Set when the download stops, the worker is being destroyed or the file changed on the server:
    // a transfer in progress gives up, keeping what it received.
    bool abandoning() const { return quitting() || abandonRequested() || remote_->changed.load(); }
    // The answer came from another version of the file than the probed one.
    void reportOtherVersion() { remote_->changed.store(true); }

private:
    // Writes the bytes at the next position to write and moves the task's position by what the
    // file took.
    bool writeBlock(const char* data, size_t length);

    FILE* file_;
    RemoteFile* remote_;
    std::atomic<platform::Win32Error>* writeError_;
    RangeTransfer transfer_;
    std::vector<char> received_;
    uint64_t receivedSince_ = 0;
    // Kept across runs so the worker's connection to the server is reused from task to task.
    struct CurlCleanup {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };
    std::unique_ptr<CURL, CurlCleanup> curl_;
    // The transfers run through it; it keeps the connections between them.
    struct MultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiCleanup> multi_;
};

// libcurl write callback of the ranged GET: writes the received block into the shared file at the
// task's position and moves the position; returns the bytes written (libcurl ends the transfer with
// its write error when that is not all it handed over).
size_t downloadFunc(void* data, size_t size, size_t count, void* worker);
