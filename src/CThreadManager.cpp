#include "CThreadManager.h"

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
            workers.clear();  // joins the ones already started
            return 0;
        }
    }
    const int count = static_cast<int>(workers.size());
    for (auto& worker : workers) {
        m_idle.push_back(worker.get());
        m_threads.push_back(std::move(worker));
    }
    return count;
}

void CThreadManager::QuitAll()
{
    for (auto& worker : m_threads) worker->Quit();
}

CThread* CThreadManager::TakeIdleThread()
{
    if (m_idle.empty()) return nullptr;
    CThread* worker = m_idle.back();
    m_idle.pop_back();
    return worker;
}

int CThreadManager::RunTask(Task* task)
{
    CThread* worker = TakeIdleThread();
    if (!worker) return 0;
    worker->RunTask(task);
    m_busy.push_back(worker);
    return 1;
}

int CThreadManager::CollectFinished()
{
    std::vector<CThread*> stillBusy;
    for (CThread* worker : m_busy) {
        if (worker->state() == ThreadStateIdle)
            m_idle.push_back(worker);
        else
            stillBusy.push_back(worker);
    }
    m_busy.swap(stillBusy);
    return 1;
}

int CThreadManager::StopIdleThreads()
{
    for (CThread* worker : m_idle) {
        worker->Leave();
    }
    return 1;
}

int CThreadManager::AbandonBusyThreads()
{
    for (CThread* worker : m_busy) worker->Abandon();
    return 1;
}

int CThreadManager::HasBusyThread()
{
    return m_busy.empty() ? 0 : 1;
}

int CThreadManager::HasIdleThread()
{
    return m_idle.empty() ? 0 : 1;
}
