/*
 * Owns the worker threads and tracks them in two pointer lists. RunTask moves a worker from idle
 * to busy. CollectFinished moves back each busy worker whose loop has returned to Idle. Every
 * worker shares the manager's write mutex and its runFinished event, so one wait covers the whole
 * pool.
 */
#include "src/CThreadManager.h"

CThreadManager::~CThreadManager()
{
    QuitAll();
}

int CThreadManager::CreateThreads(int count)
{
    std::vector<std::unique_ptr<CThread>> workers;
    for (int i = 0; i < count; ++i) workers.push_back(std::make_unique<CThread>(writeMutex(), runFinished()));
    return AddStartedThreads(std::move(workers));
}

int CThreadManager::AddStartedThreads(std::vector<std::unique_ptr<CThread>> workers)
{
    for (auto& worker : workers) {
        if (!worker->Start()) {
            // Workers not yet started are not joinable, so their Quit returns at once.
            workers.clear();  // joins the ones already started
            return 0;
        }
    }
    // Either every worker is added or none is.
    const int count = static_cast<int>(workers.size());
    for (auto& worker : workers) {
        idle_.push_back(worker.get());
        threads_.push_back(std::move(worker));
    }
    return count;
}

void CThreadManager::QuitAll()
{
    for (auto& worker : threads_) worker->Quit();
}

CThread* CThreadManager::TakeIdleThread()
{
    if (idle_.empty()) return nullptr;
    CThread* worker = idle_.back();
    idle_.pop_back();
    return worker;
}

int CThreadManager::RunTask(Task* task)
{
    CThread* worker = TakeIdleThread();
    if (!worker) return 0;
    // Wake stores the Run state on this thread before returning, so a CollectFinished right after
    // cannot mistake a worker that has not woken yet for a finished one.
    worker->RunTask(task);
    busy_.push_back(worker);
    return 1;
}

int CThreadManager::CollectFinished()
{
    std::vector<CThread*> stillBusy;
    for (CThread* worker : busy_) {
        // Idle is stored by ThreadFunc only after Run returns.
        if (worker->state() == ThreadStateIdle)
            idle_.push_back(worker);
        else
            stillBusy.push_back(worker);
    }
    busy_.swap(stillBusy);
    return 1;
}

int CThreadManager::StopIdleThreads()
{
    for (CThread* worker : idle_) {
        // Leave only signals the worker; the thread is joined later by Quit.
        worker->Leave();
    }
    return 1;
}

int CThreadManager::AbandonBusyThreads()
{
    for (CThread* worker : busy_) worker->Abandon();
    return 1;
}

int CThreadManager::HasBusyThread()
{
    return busy_.empty() ? 0 : 1;
}

int CThreadManager::HasIdleThread()
{
    return idle_.empty() ? 0 : 1;
}
