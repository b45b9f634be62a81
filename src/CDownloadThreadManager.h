// The worker pool of one download and the output file that its workers share.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "src/CThreadManager.h"
#include "src/RemoteFile.h"
#include "platform/files.h"

class CDownloadThreadManager : public CThreadManager {
public:
    explicit CDownloadThreadManager(const char* localPath);
    // Ends the workers before the file they write into is closed.
    ~CDownloadThreadManager() override;

    // Opens the output file ("rb+" when it exists, else "wb+"), then starts count workers sharing it;
    // 0 when the file cannot be opened (logged with the path and the system's error) or a worker
    // cannot be started.
    int CreateThreads(int count) override;
    int FileExists();

    // The probed length of the whole file; the workers check every answer against it.
    void setContentLength(int64_t length) { remote_.length.store(length); }
    // The probe's length and version, and whether a worker met another version since.
    RemoteFile& remote() { return remote_; }
    // Everything written so far is on the disk (before a task file describes it).
    bool flushFile();
    // The output file ends at `length` (a resumed file may hold bytes beyond it).
    bool cutFile(int64_t length);
    // The system error of the first write to the output file that failed; Success while none has.
    platform::Win32Error writeError() const { return writeError_.load(); }

private:
    std::wstring widePath() const;

    std::string localPath_;
    platform::UniqueFile file_;
    RemoteFile remote_;
    std::atomic<platform::Win32Error> writeError_{platform::err::Success};
};
