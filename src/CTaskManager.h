// The task records of one download and the two lists the scheduler works with: tasks waiting for
// a worker (pending) and tasks given to a worker (handed out).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/Task.h"

// What the passes collected by one requeue did: moved their range forward, or not.
struct PassOutcomes {
    int advanced = 0;
    int failed = 0;
};

class CTaskManager {
public:
    CTaskManager() = default;
    virtual ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // The last pending task (last in, first out), now handed out; null when nothing is pending.
    virtual Task* getTask();
    // The last pending task that is not waiting out a retry delay at `now`, now handed out; null when
    // none is ready.
    Task* getReadyTask(uint64_t now);
    virtual int addPendingTask(Task* task);
    virtual int addDoneTask(Task* task);

    // Takes ownership of the record; done tasks go to the handed-out list, others to the pending list.
    int addTask(Task* task);
    int hasPendingTask();
    int notAllDone();
    // Handed-out tasks that a worker has tried go back to the end of the pending list. One that did
    // not finish its range waits before it is handed out again, longer after each pass that did not
    // move it (see taskRetryDelayMs); a finished range is handed out at once, to be marked done.
    int requeueUnfinished(PassOutcomes* outcomes = nullptr);
    int allDone();
    int64_t downloadedBytes();
    int totalRequests();
    int clearTasks();

    int taskCount() const { return taskCount_.load(); }
    // All tasks in file order; the records stay owned by the manager.
    const std::vector<std::unique_ptr<Task>>& tasks() const { return allTasks_; }

    // The wait of a task after its `failedPasses`-th unfinished pass in a row (1 and up).
    static uint64_t taskRetryDelayMs(int failedPasses);

protected:
    void setTaskCount(int count) { taskCount_.store(count); }

private:
    std::vector<std::unique_ptr<Task>> allTasks_;
    std::vector<Task*> doneList_;
    std::vector<Task*> pendingList_;
    std::atomic<int> taskCount_{0};
};
