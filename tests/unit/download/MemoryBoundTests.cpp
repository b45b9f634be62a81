// Memory that must not grow with the download: a task-file save holds the same little for a file of
// thousands of tasks as for one, since the file is printed as it is written; a worker's buffer for
// received bytes never grows past one block, whatever the lengths of the pieces libcurl hands over.
//
// This binary's operator new (every form but the aligned ones, which keep the library's own) counts
// the bytes it has handed out and not taken back, and the highest count since a test asked.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/CDownloadTaskManager.h"
#include "src/CDownloadThread.h"
#include "DownloadTestWorld.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Each block starts with its size, in a header that keeps the block's alignment.
constexpr std::size_t Header = alignof(std::max_align_t);

void* allocate(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const long long live = liveBytes += static_cast<long long>(size);
    long long peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {}
    return block + Header;
}

void release(void* p)
{
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - Header;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}

namespace {

constexpr int64_t MiB = 1048576;

// The highest memory a save takes beyond what was live before it.
long long savePeak(int taskCount, const std::string& taskFile)
{
    const std::string url =
        "http://downloads.example/products/setup/" + std::string(60, 'p') + ".exe?sig=" + std::string(40, 'a');
    CDownloadTaskManager manager(url.c_str(), "C:\\Users\\Someone\\Downloads\\product-setup.exe", taskFile.c_str());
    for (int k = 1; k <= taskCount; ++k) {
        auto* task = new Task;
        task->TaskId = k;
        task->StartPos = task->DownloadedPos = (k - 1) * MiB;
        task->EndPos = k * MiB - 1;
        task->RemotePath = manager.url();
        task->LocalPath = manager.localPath();
        manager.addTask(task);
    }
    const long long before = liveBytes.load();
    peakBytes = before;
    manager.saveTaskFile();
    return peakBytes.load() - before;
}

TEST(TaskFileSave, TakesTheSameLittleMemoryForThousandsOfTasks)
{
    dltest::Scratch scratch;
    const std::string taskFile = scratch.ansi(L"setup.exe.xml");
    const long long one = savePeak(1, taskFile);
    // A 4 GiB download: its task file alone is about 1.5 MB of text.
    const long long many = savePeak(4096, taskFile);
    EXPECT_GT(scratch.read(L"setup.exe.xml").size(), 4096u * 300);
    EXPECT_LT(many, one + 64 * 1024) << "one task: " << one << " bytes, 4096 tasks: " << many << " bytes";
}

TEST(WorkerBuffer, NeverGrowsPastOneBlockWhateverThePieces)
{
    dltest::Scratch scratch;
    constexpr int64_t Length = 2 * MiB;
    FILE* file = std::fopen(scratch.host(L"out.bin").c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    std::string sent;
    int64_t position = 0;
    {
        dltest::LoneWorker lone(file, Length);
        CDownloadThread& worker = lone.worker;
        RangeTransfer& t = worker.transfer();
        t.to = t.limit = t.contentLength = Length;
        for (const char* line : {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 0-2097151/2097152\r\n",
                                 "Content-Length: 2097152\r\n", "\r\n"})
            t.response.addHeaderLine(line, std::strlen(line));

        // Small pieces wait; one that would not fit beside them, and one that is a block by itself.
        std::vector<std::string> pieces;
        for (size_t length : {60u * 1024, 200u * 1024, 30u * 1024, 250u * 1024, 100u * 1024, 256u * 1024}) {
            pieces.emplace_back(length, static_cast<char>('a' + pieces.size()));
            sent += pieces.back();
        }
        const long long before = liveBytes.load();
        peakBytes = before;
        for (std::string& piece : pieces) ASSERT_EQ(downloadFunc(piece.data(), 1, piece.size(), &worker), piece.size());
        ASSERT_TRUE(worker.flushReceived());
        EXPECT_LT(peakBytes.load() - before, 64 * 1024);
        position = lone.task.DownloadedPos.load();
    }
    std::fclose(file);
    EXPECT_EQ(position, static_cast<int64_t>(sent.size()));
    EXPECT_EQ(scratch.read(L"out.bin"), sent);
}

}  // namespace
