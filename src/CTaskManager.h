// The task records of one download and the two lists the scheduler works with: tasks waiting for
// a worker (pending) and tasks given to a worker (handed out).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Task.h"

class CTaskManager {
public:
    CTaskManager() = default;
    virtual ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // The last pending task (last in, first out), now handed out; null when nothing is pending.
    virtual Task* getTask();
    virtual int addPendingTask(Task* task);
    virtual int addDoneTask(Task* task);

    // Takes ownership of the record; done tasks go to the handed-out list, others to the pending list.
    int addTask(Task* task);
    int hasPendingTask();
    int notAllDone();
    // Handed-out tasks that a worker has tried and not finished go back to the end of the pending list.
    int requeueUnfinished();
    int allDone();
    int64_t downloadedBytes();
    int totalRequests();
    int clearTasks();

    int taskCount() const { return m_taskCount.load(); }
    // All tasks in file order; the records stay owned by the manager.
    const std::vector<std::unique_ptr<Task>>& tasks() const { return m_allTasks; }

protected:
    void setTaskCount(int count) { m_taskCount.store(count); }

private:
    std::vector<std::unique_ptr<Task>> m_allTasks;
    std::vector<Task*> m_doneList;
    std::vector<Task*> m_pendingList;
    std::atomic<int> m_taskCount{0};
};
