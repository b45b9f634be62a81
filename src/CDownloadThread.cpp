#include "src/CDownloadThread.h"

#include <algorithm>

#include <easylogging++.h>

#include "src/CLibcurlTool.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// Received bytes go to the file once this many wait, or once the oldest has waited this long.
constexpr size_t WriteBlockBytes = 256 * 1024;
// A piece at least this long, with nothing waiting before it, is a block by itself: it goes to the
// file from libcurl's buffer, without a copy.
constexpr size_t DirectWriteBytes = WriteBlockBytes / 2;
constexpr uint64_t WriteDelayMs = 500;

// DownloadedPos equal to EndPos means the range is complete. A range other than the last ends at
// EndPos inclusive, so one that lacks only its last byte stays one short of EndPos.
int64_t storedPosition(const Task& task, int64_t next, int64_t limit)
{
    if (next >= limit) return task.EndPos;
    return std::min(next, task.EndPos - 1);
}

}  // namespace

CDownloadThread::CDownloadThread(std::mutex* writeMutex, AutoResetEvent* runFinished, FILE* file, RemoteFile* remote,
                                 std::atomic<platform::Win32Error>* writeError)
    : CThread(writeMutex, runFinished),
      file_(file),
      remote_(remote),
      writeError_(writeError)
{
    CLibcurlTool::globalInit();
    curl_.reset(curl_easy_init());
    multi_.reset(curl_multi_init());
    received_.reserve(WriteBlockBytes);
}

CDownloadThread::~CDownloadThread()
{
    // The thread uses the members below: end it before they go.
    Quit();
}

int CDownloadThread::Run()
{
    Task* task = currentTask();
    CLibcurlTool tool(curl_.get(), multi_.get());
    const int64_t end = task->EndPos;
    if (task->DownloadedPos.load() == end) {
        task->TaskStatus.store(TaskStatusDone);
        return 1;
    }
    if (abandoning()) {
        task->TaskStatus.store(TaskStatusTried);
        return 1;
    }

    transfer_ = RangeTransfer();
    transfer_.from = transfer_.next = transfer_.written = task->DownloadedPos.load();
    transfer_.to = end;
    transfer_.contentLength = remote_->length.load();
    transfer_.version = remote_->version;
    // The last range's EndPos is the content length itself, one past the file's last byte.
    transfer_.limit = end == transfer_.contentLength ? end : end + 1;
    received_.clear();
    receivedSince_ = platform::clock().tickCount();
    tool.httpDownloadContent(task->RemotePath.c_str(), transfer_.from, end, this);
    const size_t waiting = received_.size();
    const int64_t before = transfer_.written;
    if (!flushReceived())
        LOG(INFO) << " Thread: " << task->TaskId << " Write Error. Task id\xA3\xBA" << task->TaskId
                  << " Download to:" << task->DownloadedPos.load() << " Receive:" << waiting
                  << " Write:" << transfer_.written - before << " Task EndPos:" << task->EndPos;

    task->RequestTimes.fetch_add(1);
    task->TaskStatus.store(TaskStatusTried);
    return 1;
}

size_t downloadFunc(void* data, size_t size, size_t count, void* worker)
{
    auto* self = static_cast<CDownloadThread*>(worker);
    RangeTransfer& t = self->transfer();
    Task* task = self->currentTask();
    const size_t received = size * count;

    if (t.response.verdict() == http::RangeResponse::Verdict::Unchecked && t.response.fromOtherVersion(t.version)) {
        LOG(INFO) << " Thread: " << task->TaskId << " Answer from another version of the file, HTTP "
                  << t.response.status() << " Asked: " << t.from << "-" << t.to;
        self->reportOtherVersion();
        return 0;
    }
    if (t.response.verdict() == http::RangeResponse::Verdict::Unchecked &&
        t.response.judge(t.from, t.limit - 1, t.contentLength) == http::RangeResponse::Verdict::Refused)
        LOG(INFO) << " Thread: " << task->TaskId << " Response refused, HTTP " << t.response.status()
                  << " Content-Range: " << t.response.contentRange() << " Asked: " << t.from << "-" << t.to;
    if (t.response.verdict() != http::RangeResponse::Verdict::Accepted) return 0;

    const int64_t room = std::max<int64_t>(0, t.limit - t.next);
    const size_t accepted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(received), room));
    const size_t written = self->takeReceived(data, accepted) ? accepted : 0;
    if (written != received)
        LOG(INFO) << " Thread: " << task->TaskId << " Write Error. Task id\xA3\xBA" << task->TaskId
                  << " Download to:" << task->DownloadedPos.load() << " Receive:" << count << " Write:" << written
                  << " Task EndPos:" << task->EndPos;
    return written;
}

bool CDownloadThread::takeReceived(const void* data, size_t length)
{
    // What waits goes first when the piece does not fit beside it, so the buffer keeps its size.
    if (!received_.empty() && received_.size() + length > WriteBlockBytes && !flushReceived()) return false;
    if (received_.empty() && length >= DirectWriteBytes) return writeBlock(static_cast<const char*>(data), length);
    keepReceived(data, length);
    return !receivedWaitTooLong() || flushReceived();
}

void CDownloadThread::keepReceived(const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    received_.insert(received_.end(), bytes, bytes + length);
    transfer_.next += static_cast<int64_t>(length);
}

bool CDownloadThread::receivedWaitTooLong() const
{
    return received_.size() >= WriteBlockBytes ||
           (!received_.empty() && platform::clock().tickCount() - receivedSince_ >= WriteDelayMs);
}

bool CDownloadThread::flushReceived()
{
    const bool complete = writeBlock(received_.data(), received_.size());
    received_.clear();
    return complete;
}

bool CDownloadThread::writeBlock(const char* data, size_t length)
{
    RangeTransfer& t = transfer_;
    Task* task = currentTask();
    size_t written = 0;
    if (length > 0) {
        platform::Win32Error error = platform::err::Success;
        std::lock_guard<std::mutex> lock(*writeMutex());
        if (platform::fileSystem().seek(file_, static_cast<uint64_t>(t.written)))
            written = platform::fileSystem().write(file_, data, length, &error);
        t.written += static_cast<int64_t>(written);
        task->DownloadedPos.store(storedPosition(*task, t.written, t.limit));
        // The first error is the one to report; asking again would only fail again.
        platform::Win32Error none = platform::err::Success;
        if (error != platform::err::Success) writeError_->compare_exchange_strong(none, error);
    }
    // After a short write the rest is dropped, and later bytes would follow what is in the file.
    t.next = t.written;
    receivedSince_ = platform::clock().tickCount();
    return written == length;
}
