/*
 * Runs a worker loop on its own std::thread. An idle worker sleeps on wake_. RunTask stores the
 * Run state and signals wake_, and the loop then calls the virtual Run. After the run it stores
 * Idle and sets the shared runFinished_ event. quit_ is checked at the top of each loop pass, so
 * Quit lets a run in progress finish before the join.
 */
#include "src/CThread.h"

#include <system_error>

#include <easylogging++.h>

#include "src/BrandProfile.h"

CThread::CThread(std::mutex* writeMutex, AutoResetEvent* runFinished)
    : writeMutex_(writeMutex),
      runFinished_(runFinished)
{}

CThread::~CThread()
{
    Quit();
}

// The base run does nothing; derived workers override it.
int CThread::Run()
{
    return 1;
}

int CThread::Start()
{
    try {
        thread_ = std::thread(&CThread::ThreadFunc, this);
    } catch (const std::system_error& e) {
        LOG(INFO) << " [Error]: worker thread not started: " << e.what();
        return 0;
    }
    return 1;
}

int CThread::SetTask(Task* task)
{
    task_ = task;
    return 1;
}

int CThread::Wake()
{
    state_.store(ThreadStateRun);
    wake_.set();
    return 1;
}

int CThread::RunTask(Task* task)
{
    SetTask(task);
    Wake();
    return 1;
}

int CThread::Leave()
{
    state_.store(ThreadStateLeave);
    wake_.set();
    return 1;
}

void CThread::Quit()
{
    // A thread never started, or already joined, is skipped, so the destructor's call after an
    // explicit Quit is harmless.
    if (!thread_.joinable()) return;
    quit_.store(true);
    wake_.set();
    thread_.join();
}

unsigned CThread::ThreadFunc(void* worker)
{
    auto* self = static_cast<CThread*>(worker);
    const bool logsEachPass = CurrentBrand().workerLogsEachPass;
    for (;;) {
        if (logsEachPass) LOG(INFO) << " The Adrress of p is: " << worker;
        if (self->quit_.load()) return 1;
        const int state = self->state_.load();
        if (state == ThreadStateIdle) {
            self->wake_.wait();
        } else if (state == ThreadStateLeave) {
            return 1;
        } else {
            self->Run();
            // Idle is stored before runFinished_ is set, so a scheduler woken by the event sees
            // this worker as finished.
            self->state_.store(ThreadStateIdle);
            if (self->runFinished_) self->runFinished_->set();
        }
    }
}
