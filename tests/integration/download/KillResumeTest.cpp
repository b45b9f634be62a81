// A download killed at random moments resumes every time from what its task file vouches for: the
// file ends byte-identical, and a resumed run asks only for ranges the task file lacks.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/CDownloadTaskManager.h"
#include "DownloadTestWorld.h"
#include "HttpGeneratedContent.h"
#include "TestHttpServer.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// posix_spawn takes the environment to hand to the helper, and this declares the POSIX global that
// holds it.
extern char** environ;
#endif

namespace {

#ifndef _WIN32
// checkRequests takes each task as 1 MiB from offset zero to find a request's task from its first
// byte.
constexpr int64_t MiB = 1048576;

// A plain copy of each task's state, so it can still be compared after the manager that read it is
// gone.
struct SavedTask {
    int id, status;
    int64_t start, end, pos;
};

// The list is empty when there is no task file yet, as before the first run or after a reset.
// checkRequests then checks nothing.
std::vector<SavedTask> readSaved(const std::string& local)
{
    CDownloadTaskManager manager("", local.c_str(), (local + ".xml").c_str());
    std::vector<SavedTask> tasks;
    if (!manager.taskFileExists()) return tasks;
    manager.readTaskFile();
    for (const auto& t : manager.tasks())
        tasks.push_back({t->TaskId, t->TaskStatus.load(), t->StartPos, t->EndPos, t->DownloadedPos.load()});
    return tasks;
}

// The result is the helper's pid, or -1 when posix_spawn fails. The caller must reap the child
// with waitpid.
pid_t startHelper(const std::string& url, const std::string& local)
{
    const std::string program = DL_KILL_HELPER;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                               const_cast<char*>(local.c_str()), nullptr};
    // Its standard output (the service client's console lines) is of no interest here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}
#endif

TEST(KillResume, ResumesToTheSameBytesAskingOnlyForWhatIsMissing)
{
#ifdef _WIN32
    // SIGKILL and posix_spawn are POSIX only.
    GTEST_SKIP() << "ends its helper with SIGKILL";
#else
    constexpr uint64_t Size = 64 * MiB + 4321;
    constexpr uint64_t Seed = 31;
    constexpr int Kills = 20;
    testsupport::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/big.bin", Size, Seed);
    testsupport::HttpFault paced;
    paced.throttleBytesPerSecond = MiB;  // ten connections: about 6 s for the whole file
    server.setFault("/big.bin", paced);
    dltest::Scratch scratch;
    const std::string local = scratch.ansi(L"big.bin");
    const std::string host = scratch.host(L"big.bin");
    const std::string url = server.url("/big.bin");

    // A fresh seed is drawn each time and shown by SCOPED_TRACE on failure, so the same kill
    // delays can be replayed.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Each run lives 30 to 700 ms before its kill, well short of the roughly 6 s full download, so
    // the kills land at many different points.
    std::uniform_int_distribution<int> delayMs(30, 700);

    // What the task file says is on the disk must be there, byte for byte.
    auto checkSavedBytes = [&](const std::vector<SavedTask>& saved) {
        std::ifstream data(host, std::ios::binary);
        std::string piece;
        for (const SavedTask& t : saved) {
            const bool last = t.end == static_cast<int64_t>(Size);
            // The end here is exclusive. A finished task covers EndPos inclusive, except the last,
            // whose EndPos equals the size; an unfinished task covers up to pos. For example,
            // start 0, end 1048575 and pos 1048575 give 1048576 bytes.
            const int64_t end = t.pos == t.end ? (last ? t.end : t.end + 1) : t.pos;
            // Tasks with nothing written are skipped.
            if (end <= t.start) continue;
            piece.resize(static_cast<size_t>(end - t.start));
            data.seekg(t.start);
            ASSERT_TRUE(data.read(&piece[0], static_cast<std::streamsize>(piece.size()))) << "task " << t.id;
            ASSERT_EQ(testsupport::firstGeneratedMismatch(Seed, t.start, piece.data(), piece.size()), -1)
                << "task " << t.id;
        }
    };
    // Every range asked for in a run starts where the task file left its task.
    auto checkRequests = [&](const std::vector<SavedTask>& saved) {
        if (saved.empty()) return;
        for (const auto& r : server.requestsFor("/big.bin")) {
            if (r.method != "GET") continue;
            long long first = -1, last = -1;
            // The Range header must read "bytes=first-last" with both numbers present.
            ASSERT_EQ(std::sscanf(r.range.c_str(), "bytes=%lld-%lld", &first, &last), 2) << r.range;
            // A range starting at byte first belongs to task first / MiB, clamped to the last
            // task, which runs past its own MiB to the end of the file. For example, first = 64
            // MiB with 64 saved tasks gives index 63.
            const SavedTask& t = saved[static_cast<size_t>(
                first / MiB < static_cast<long long>(saved.size()) ? first / MiB : saved.size() - 1)];
            // The request must be for an unfinished task, must start no earlier than its saved
            // position, and must run to the task's end.
            EXPECT_NE(t.status, TaskStatusDone) << r.range;
            EXPECT_GE(first, t.pos) << r.range;
            EXPECT_EQ(last, t.end) << r.range;
        }
    };

    int kills = 0;
    // At most 200 runs, so a helper that keeps finishing before its kill cannot loop forever.
    for (int run = 0; kills < Kills && run < 200; ++run) {
        const std::vector<SavedTask> saved = readSaved(local);
        checkSavedBytes(saved);
        server.clearRequests();
        const pid_t pid = startHelper(url, local);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        int status = 0;
        // With WNOHANG, waitpid returns the pid only if the helper has already exited.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // It finished before the kill: start over from nothing to kill it again.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            checkRequests(saved);
            // Deleting the file and its task file makes the next run start from nothing, so it can
            // still be killed midway.
            std::remove(host.c_str());
            std::remove((host + ".xml").c_str());
            continue;
        }
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child was reaped above, and WIFSIGNALED confirms the kill ended it rather than a
        // normal exit.
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        checkRequests(saved);
    }
    EXPECT_EQ(kills, Kills);

    // The last run goes to the end.
    const std::vector<SavedTask> saved = readSaved(local);
    checkSavedBytes(saved);
    server.clearRequests();
    // This final run is not killed and is waited on to its end.
    const pid_t pid = startHelper(url, local);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    checkRequests(saved);
    EXPECT_EQ(dltest::differenceFromGenerated(host, Seed, Size), "");
    // After the final run, every task in the task file must be marked done.
    for (const SavedTask& t : readSaved(local)) EXPECT_EQ(t.status, TaskStatusDone) << t.id;
#endif
}

}  // namespace
