// The download the install thread is running, known process-wide so that ending the setup (the
// cancel question's yes, the system close) stops it first: the engine saves its task file on the
// stop, so a later run resumes from what is really on disk.
#pragma once

#include <chrono>

class CDownLoadImpl;

class RunningDownload {
public:
    // Marks `driver` as the running download for this object's lifetime. The first one also hooks
    // StopForExit into the process's exit.
    explicit RunningDownload(CDownLoadImpl& driver);
    ~RunningDownload();
    RunningDownload(const RunningDownload&) = delete;
    RunningDownload& operator=(const RunningDownload&) = delete;

    // Any thread: from now on no download starts, and the running one is asked to stop. Waits at
    // most `bound` for it to return; true when none was left running.
    static bool StopForExit(std::chrono::milliseconds bound);
    // True once the setup is ending: the install thread then leaves without touching the window.
    static bool SetupEnding();

private:
    // The test tree only: one test process runs many setups.
    friend class RunningDownloadTestAccess;
    static void Reset();
};
