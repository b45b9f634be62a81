// A worker thread that sleeps on its own event until it is handed a task, runs it and sleeps again.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "AutoResetEvent.h"
#include "Task.h"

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

    int state() const { return m_state.load(); }
    void setState(int state) { m_state.store(state); }
    Task* currentTask() const { return m_task; }
    // Ends the thread whatever its state (after a run in progress) and waits for it.
    void Quit();
    // Asks a run in progress, and any later one, to give up its work early; the thread stays.
    void Abandon() { m_abandon.store(true); }

protected:
    std::mutex* writeMutex() const { return m_writeMutex; }
    bool quitting() const { return m_quit.load(); }
    bool abandonRequested() const { return m_abandon.load(); }

private:
    std::thread m_thread;
    std::atomic<int> m_state{ThreadStateIdle};
    Task* m_task = nullptr;
    std::mutex* m_writeMutex;
    AutoResetEvent m_wake;
    AutoResetEvent* m_runFinished;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_abandon{false};
};
