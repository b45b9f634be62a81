// A worker thread that sleeps on its own event until it is handed a task, runs it and sleeps again.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "src/AutoResetEvent.h"
#include "src/Task.h"

// Worker states.
constexpr int ThreadStateLeave = 0;  // leave the loop
constexpr int ThreadStateRun = 1;    // run requested
constexpr int ThreadStateIdle = 2;   // waiting for work

class CThread {
public:
    // `writeMutex` and `runFinished` belong to the manager and outlive the worker. `runFinished` is
    // set after each run so the scheduler need not poll.
    CThread(std::mutex* writeMutex, AutoResetEvent* runFinished);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    virtual int Run();

    // 1 when the thread runs; 0 when it could not be started.
    int Start();
    int SetTask(Task* task);
    int Wake();
    int RunTask(Task* task);
    // Stores the leave state, then signals the wake event, so the thread ends its loop.
    int Leave();
    static unsigned ThreadFunc(void* worker);

    int state() const { return state_.load(); }
    void setState(int state) { state_.store(state); }
    Task* currentTask() const { return task_; }
    // Ends the thread whatever its state (after a run in progress) and waits for it.
    void Quit();
    // Asks a run in progress, and any later one, to give up its work early; the thread stays.
    void Abandon() { abandon_.store(true); }

protected:
    std::mutex* writeMutex() const { return writeMutex_; }
    bool quitting() const { return quit_.load(); }
    bool abandonRequested() const { return abandon_.load(); }

private:
    std::thread thread_;
    std::atomic<int> state_{ThreadStateIdle};
    Task* task_ = nullptr;
    std::mutex* writeMutex_;
    AutoResetEvent wake_;
    AutoResetEvent* runFinished_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> abandon_{false};
};
