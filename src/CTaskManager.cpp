#include "CTaskManager.h"

#include <algorithm>

CTaskManager::~CTaskManager() = default;

Task* CTaskManager::getTask()
{
    if (m_pendingList.empty()) return nullptr;
    Task* task = m_pendingList.back();
    m_pendingList.pop_back();
    task->TaskStatus.store(TaskStatusHandedOut);
    m_doneList.push_back(task);
    return task;
}

int CTaskManager::addPendingTask(Task* task)
{
    if (!task) return 0;
    m_pendingList.push_back(task);
    return 1;
}

int CTaskManager::addDoneTask(Task* task)
{
    if (!task) return 0;
    m_doneList.push_back(task);
    return 1;
}

int CTaskManager::addTask(Task* task)
{
    if (!task) return 0;
    m_allTasks.emplace_back(task);
    if (task->TaskStatus.load() == TaskStatusDone) return addDoneTask(task);
    return addPendingTask(task);
}

int CTaskManager::hasPendingTask()
{
    return m_pendingList.empty() ? 0 : 1;
}

int CTaskManager::notAllDone()
{
    if (!m_pendingList.empty()) return 1;
    for (Task* task : m_doneList)
        if (task->TaskStatus.load() != TaskStatusDone) return 1;
    return 0;
}

int CTaskManager::requeueUnfinished()
{
    std::vector<Task*> kept;
    kept.reserve(m_doneList.size());
    for (Task* task : m_doneList) {
        const int status = task->TaskStatus.load();
        if (status == TaskStatusDone || status == TaskStatusHandedOut)
            kept.push_back(task);
        else
            m_pendingList.push_back(task);
    }
    m_doneList.swap(kept);
    return 1;
}

int CTaskManager::allDone()
{
    return std::all_of(m_allTasks.begin(), m_allTasks.end(),
                       [](const std::unique_ptr<Task>& t) { return t->TaskStatus.load() == TaskStatusDone; })
               ? 1
               : 0;
}

int64_t CTaskManager::downloadedBytes()
{
    int64_t sum = 0;
    for (const auto& task : m_allTasks) sum += task->DownloadedPos.load() - task->StartPos + 1;
    return sum;
}

int CTaskManager::totalRequests()
{
    int sum = 0;
    for (const auto& task : m_allTasks) sum += task->RequestTimes.load();
    return sum;
}

int CTaskManager::clearTasks()
{
    m_doneList.clear();
    m_pendingList.clear();
    m_allTasks.clear();
    m_taskCount.store(0);
    return 1;
}
