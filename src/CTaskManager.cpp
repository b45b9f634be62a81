/*
 * Owns every task record in allTasks_ and moves pointers between two lists: getTask pops pending
 * tasks from the back and marks them handed out, and requeueUnfinished returns finished passes to
 * the pending list with a retry delay. The handed-out list (doneList_) holds done tasks and tasks
 * a worker still holds. A task is requeued only after a worker has moved its status off
 * TaskStatusHandedOut.
 */
#include "src/CTaskManager.h"

#include <algorithm>
#include <iterator>

#include "platform/clock.h"

namespace {

// An unfinished range waits this long before it is asked for again, doubling with each pass in a
// row that brought nothing new, up to the longest wait.
constexpr uint64_t FirstRetryDelayMs = 500;
constexpr uint64_t LongestRetryDelayMs = 8000;

}  // namespace

CTaskManager::~CTaskManager() = default;

// Doubles from 500 ms once for each pass past the first: 1 gives 500, 2 gives 1000, 4 gives 4000,
// and 5 or more give the 8000 cap. A value of 0 or less gives 500.
uint64_t CTaskManager::taskRetryDelayMs(int failedPasses)
{
    uint64_t delay = FirstRetryDelayMs;
    for (int i = 1; i < failedPasses && delay < LongestRetryDelayMs; ++i) delay *= 2;
    return std::min(delay, LongestRetryDelayMs);
}

Task* CTaskManager::getTask()
{
    if (pendingList_.empty()) return nullptr;
    Task* task = pendingList_.back();
    pendingList_.pop_back();
    task->TaskStatus.store(TaskStatusHandedOut);
    // This snapshot lets requeueUnfinished tell whether the worker's pass moved DownloadedPos.
    task->HandedOutPos = task->DownloadedPos.load();
    doneList_.push_back(task);
    return task;
}

Task* CTaskManager::getReadyTask(uint64_t now)
{
    for (auto it = pendingList_.rbegin(); it != pendingList_.rend(); ++it) {
        // The list is scanned from the back so the ready task picked is the one getTask's
        // last-in-first-out order would reach first. A RetryTick of 0 is always ready.
        if ((*it)->RetryTick > now) continue;
        // Moved to the end, so getTask hands it out and the others keep their order.
        std::rotate(std::prev(it.base()), it.base(), pendingList_.end());
        return getTask();
    }
    return nullptr;
}

int CTaskManager::addPendingTask(Task* task)
{
    if (!task) return 0;
    pendingList_.push_back(task);
    return 1;
}

int CTaskManager::addDoneTask(Task* task)
{
    if (!task) return 0;
    doneList_.push_back(task);
    return 1;
}

int CTaskManager::addTask(Task* task)
{
    if (!task) return 0;
    allTasks_.emplace_back(task);
    if (task->TaskStatus.load() == TaskStatusDone) return addDoneTask(task);
    return addPendingTask(task);
}

int CTaskManager::hasPendingTask()
{
    return pendingList_.empty() ? 0 : 1;
}

int CTaskManager::notAllDone()
{
    if (!pendingList_.empty()) return 1;
    // The handed-out list also holds tasks a worker still has, so a task's presence there does not
    // mean it is done.
    for (Task* task : doneList_)
        if (task->TaskStatus.load() != TaskStatusDone) return 1;
    return 0;
}

int CTaskManager::requeueUnfinished(PassOutcomes* outcomes)
{
    const uint64_t now = platform::clock().tickCount();
    PassOutcomes seen;
    std::vector<Task*> kept;
    kept.reserve(doneList_.size());
    for (Task* task : doneList_) {
        const int status = task->TaskStatus.load();
        // Done tasks, and tasks a worker has not yet released, stay on the handed-out list.
        if (status == TaskStatusDone || status == TaskStatusHandedOut) {
            kept.push_back(task);
            continue;
        }
        const int64_t pos = task->DownloadedPos.load();
        const bool advanced = pos > task->HandedOutPos;
        if (advanced) ++seen.advanced;
        // The range is complete, so the task goes back with no wait and a cleared failure count.
        if (pos == task->EndPos) {
            task->FailedPasses = 0;
            task->RetryTick = 0;
        } else {
            // A pass that reached EndPos is never counted as failed, even if it wrote nothing.
            if (!advanced) ++seen.failed;
            // A pass that moved the range forward waits the shortest time.
            task->FailedPasses = advanced ? 1 : task->FailedPasses + 1;
            task->RetryTick = now + taskRetryDelayMs(task->FailedPasses);
        }
        pendingList_.push_back(task);
    }
    doneList_.swap(kept);
    if (outcomes) *outcomes = seen;
    return 1;
}

int CTaskManager::allDone()
{
    return std::all_of(allTasks_.begin(), allTasks_.end(),
                       [](const std::unique_ptr<Task>& t) { return t->TaskStatus.load() == TaskStatusDone; })
               ? 1
               : 0;
}

int64_t CTaskManager::downloadedBytes()
{
    int64_t sum = 0;
    // Each task adds DownloadedPos - StartPos + 1, so a position one below StartPos counts as zero
    // bytes. StartPos 100 with DownloadedPos 199 counts 100.
    for (const auto& task : allTasks_) sum += task->DownloadedPos.load() - task->StartPos + 1;
    return sum;
}

int CTaskManager::totalRequests()
{
    int sum = 0;
    for (const auto& task : allTasks_) sum += task->RequestTimes.load();
    return sum;
}

int CTaskManager::clearTasks()
{
    doneList_.clear();
    pendingList_.clear();
    allTasks_.clear();
    taskCount_.store(0);
    return 1;
}
