#include "CDownloadThread.h"

#include <algorithm>

#include <easylogging++.h>

#include "CLibcurlTool.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// Received bytes go to the file once this many wait, or once the oldest has waited this long.
constexpr size_t WriteBlockBytes = 256 * 1024;
constexpr uint64_t WriteDelayMs = 500;

// DownloadedPos equal to EndPos means the range is complete. A range other than the last ends at
// EndPos inclusive, so one that lacks only its last byte stays one short of EndPos.
int64_t storedPosition(const Task& task, int64_t next, int64_t limit)
{
    if (next >= limit) return task.EndPos;
    return std::min(next, task.EndPos - 1);
}

}  // namespace

CDownloadThread::CDownloadThread(std::mutex* writeMutex, AutoResetEvent* runFinished, FILE* file,
                                 const std::atomic<int64_t>* contentLength)
    : CThread(writeMutex, runFinished), m_file(file), m_contentLength(contentLength)
{
    CLibcurlTool::globalInit();
    m_curl.reset(curl_easy_init());
    m_received.reserve(WriteBlockBytes);
}

CDownloadThread::~CDownloadThread()
{
    // The thread uses the members below: end it before they go.
    Quit();
}

int CDownloadThread::Run()
{
    Task* task = currentTask();
    CLibcurlTool tool(m_curl.get());
    const int64_t end = task->EndPos;
    if (task->DownloadedPos.load() == end) {
        task->TaskStatus.store(TaskStatusDone);
        return 1;
    }
    if (abandoning()) {
        task->TaskStatus.store(TaskStatusTried);
        return 1;
    }

    m_transfer = RangeTransfer();
    m_transfer.from = m_transfer.next = m_transfer.written = task->DownloadedPos.load();
    m_transfer.to = end;
    m_transfer.contentLength = m_contentLength->load();
    // The last range's EndPos is the content length itself, one past the file's last byte.
    m_transfer.limit = end == m_transfer.contentLength ? end : end + 1;
    m_received.clear();
    m_receivedSince = platform::clock().tickCount();
    tool.httpDownloadContent(task->RemotePath.c_str(), m_transfer.from, end, this);
    const size_t waiting = m_received.size();
    const int64_t before = m_transfer.written;
    if (!flushReceived())
        LOG(INFO) << " Thread: " << task->TaskId << " Write Error. Task id\xA3\xBA" << task->TaskId
                  << " Download to:" << task->DownloadedPos.load() << " Receive:" << waiting
                  << " Write:" << m_transfer.written - before << " Task EndPos:" << task->EndPos;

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

    if (t.response.verdict() == http::RangeResponse::Verdict::Unchecked &&
        t.response.judge(t.from, t.limit - 1, t.contentLength) == http::RangeResponse::Verdict::Refused)
        LOG(INFO) << " Thread: " << task->TaskId << " Response refused, HTTP " << t.response.status()
                  << " Content-Range: " << t.response.contentRange() << " Asked: " << t.from << "-" << t.to;
    if (t.response.verdict() != http::RangeResponse::Verdict::Accepted) return 0;

    const int64_t room = std::max<int64_t>(0, t.limit - t.next);
    const size_t accepted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(received), room));
    self->keepReceived(data, accepted);
    bool flushed = true;
    if (self->receivedWaitTooLong()) flushed = self->flushReceived();
    const size_t written = flushed ? accepted : 0;
    if (written != received)
        LOG(INFO) << " Thread: " << task->TaskId << " Write Error. Task id\xA3\xBA" << task->TaskId
                  << " Download to:" << task->DownloadedPos.load() << " Receive:" << count << " Write:" << written
                  << " Task EndPos:" << task->EndPos;
    return written;
}

void CDownloadThread::keepReceived(const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    m_received.insert(m_received.end(), bytes, bytes + length);
    m_transfer.next += static_cast<int64_t>(length);
}

bool CDownloadThread::receivedWaitTooLong() const
{
    return m_received.size() >= WriteBlockBytes ||
           (!m_received.empty() && platform::clock().tickCount() - m_receivedSince >= WriteDelayMs);
}

bool CDownloadThread::flushReceived()
{
    RangeTransfer& t = m_transfer;
    Task* task = currentTask();
    size_t written = 0;
    if (!m_received.empty()) {
        std::lock_guard<std::mutex> lock(*writeMutex());
        if (platform::fileSystem().seek(m_file, static_cast<uint64_t>(t.written)))
            written = std::fwrite(m_received.data(), 1, m_received.size(), m_file);
        t.written += static_cast<int64_t>(written);
        task->DownloadedPos.store(storedPosition(*task, t.written, t.limit));
    }
    const bool complete = written == m_received.size();
    // After a short write the rest is dropped, and later bytes would follow what is in the file.
    t.next = t.written;
    m_received.clear();
    m_receivedSince = platform::clock().tickCount();
    return complete;
}
