// A fixed pool of workers: idle ones wait for a task, busy ones run one until the scheduler
// collects them.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "src/AutoResetEvent.h"
#include "src/CThread.h"

class CThreadManager {
public:
    CThreadManager() = default;
    virtual ~CThreadManager();
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    // count started workers in the idle list; 0 (and no worker) when one could not be started.
    virtual int CreateThreads(int count);

    CThread* TakeIdleThread();
    int RunTask(Task* task);
    int CollectFinished();
    int StopIdleThreads();
    // The busy workers give up their runs (a stop that must not wait for the network).
    int AbandonBusyThreads();
    int HasBusyThread();
    int HasIdleThread();

    // Pacing for the scheduler: returns when a worker finished a run, WakeWaiter was called, or the
    // time ran out.
    void WaitForWorker(unsigned milliseconds) { runFinished_.waitFor(milliseconds); }
    void WakeWaiter() { runFinished_.set(); }

protected:
    // Starts the workers and keeps them idle; on a failed start ends those already started.
    int AddStartedThreads(std::vector<std::unique_ptr<CThread>> workers);
    // Ends every worker thread and waits for it. Derived managers call it before freeing what the
    // workers use.
    void QuitAll();

    std::mutex* writeMutex() { return &writeMutex_; }
    AutoResetEvent* runFinished() { return &runFinished_; }

private:
    // Guards the seek and write of one received block and the task's position; in-process only.
    std::mutex writeMutex_;
    AutoResetEvent runFinished_;
    std::vector<std::unique_ptr<CThread>> threads_;
    std::vector<CThread*> idle_;
    std::vector<CThread*> busy_;
};
