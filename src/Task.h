// One byte range of a download and what the scheduler and the workers know about it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

constexpr int64_t TaskRangeSize = 1048576;  // every range but the last is exactly this long

// TaskStatus values.
constexpr int TaskStatusNew = 0;        // never handed out
constexpr int TaskStatusDone = 1;       // the whole range is in the file
constexpr int TaskStatusTried = 2;      // a worker ran a request for it
constexpr int TaskStatusHandedOut = 3;  // given to a worker

// Workers move TaskStatus, DownloadedPos and RequestTimes while the scheduler reads them for the
// counters and the task file, so those fields are atomics: a position is never seen half-written.
struct Task {
    std::atomic<int> TaskStatus{TaskStatusNew};
    int TaskId = 0;
    std::string RemotePath;
    std::string LocalPath;
    int64_t StartPos = 0;
    // Inclusive last byte; the last task of a file holds the content length itself.
    int64_t EndPos = 0;
    // Next byte to write. Equal to EndPos only when the whole range is on disk.
    std::atomic<int64_t> DownloadedPos{0};
    std::atomic<int> RequestTimes{0};

    // The scheduler's own, not kept in the task file: where the range stood when it was last handed
    // out, its unfinished passes in a row, and the tick before which it is not handed out again, so
    // a failing server is not hammered.
    int64_t HandedOutPos = 0;
    int FailedPasses = 0;
    uint64_t RetryTick = 0;
};
