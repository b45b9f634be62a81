// Cutting a file into tasks, the length probe, and the task file that a download resumes from.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "src/CDownloadTaskManager.h"
#include "src/CDownloader.h"
#include "DownloadTestWorld.h"
#include "TestHttpServer.h"

using dltest::LogCapture;
using dltest::Scratch;
using testsupport::HttpFault;
using testsupport::TestHttpServer;

namespace {

constexpr int64_t MiB = 1048576;

// Fixture for tests that need the local HTTP server and a scratch folder; the ASSERT in SetUp ends
// the test before its body when the server cannot start, reporting the server's last error.
struct ServerFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    TestHttpServer server;
    Scratch scratch;
};

using TaskGeneration = ServerFixture;

TEST_F(TaskGeneration, CutsTheFileIntoMebibyteRangesWhoseLastEndsAtTheLength)
{
    struct Case {
        int64_t length;
        int count;
    };
    // The count is the length divided by MiB, rounded down, but at least one, so a remainder goes
    // to the last task instead of a task of its own: 3*MiB + MiB/2 gives three tasks, the third
    // running from 2097152 to 3670016.
    const Case cases[] = {{1, 1}, {MiB - 1, 1}, {MiB, 1}, {3 * MiB, 3}, {3 * MiB + MiB / 2, 3}, {5 * MiB + 7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        server.addGenerated("/f.bin", static_cast<uint64_t>(c.length), 1);
        const std::string url = server.url("/f.bin");
        const std::string local = scratch.ansi(L"f.bin");
        // The third argument names the task file, kept beside the data file as "<local>.xml".
        CDownloadTaskManager manager(url.c_str(), local.c_str(), (local + ".xml").c_str());
        // A fresh generation probes the length over HTTP and reports 1 on success; the empty
        // second argument is the tag used for the GetSize event.
        ASSERT_EQ(manager.generateDownloadTask(false, ""), 1);

        EXPECT_EQ(manager.contentLength(), c.length);
        ASSERT_EQ(manager.taskCount(), c.count);
        ASSERT_EQ(manager.tasks().size(), static_cast<size_t>(c.count));
        for (int k = 1; k <= c.count; ++k) {
            const Task& t = *manager.tasks()[k - 1];
            EXPECT_EQ(t.TaskId, k);
            EXPECT_EQ(t.StartPos, (k - 1) * MiB);
            EXPECT_EQ(t.DownloadedPos.load(), t.StartPos);
            // Ranges are inclusive: every task but the last ends one byte before the next MiB,
            // while the last ends at the length itself, not at length - 1. For 5*MiB + 7 that is
            // task 5 spanning 4194304..5242887.
            EXPECT_EQ(t.EndPos, k == c.count ? c.length : k * MiB - 1);
            EXPECT_EQ(t.TaskStatus.load(), TaskStatusNew);
            EXPECT_EQ(t.RemotePath, url);
            EXPECT_EQ(t.LocalPath, local);
        }
        // A new file counts one byte per task; tasks are handed out from the end of the file backwards.
        EXPECT_EQ(manager.downloadedBytes(), c.count);
        EXPECT_EQ(manager.getTask()->TaskId, c.count);
    }
}

// A bare task list with no probe or file, to show how tasks are queued and requeued.
TEST(TaskLists, HandOutLastInFirstOutAndRequeueOnlyTriedTasks)
{
    CTaskManager manager;
    for (int id = 1; id <= 3; ++id) {
        auto* t = new Task;
        t->TaskId = id;
        manager.addTask(t);
    }
    // The last added task comes out first (3, then 2), and taking a task marks it handed out.
    Task* third = manager.getTask();
    Task* second = manager.getTask();
    EXPECT_EQ(third->TaskId, 3);
    EXPECT_EQ(second->TaskStatus.load(), TaskStatusHandedOut);
    third->TaskStatus = TaskStatusTried;
    second->TaskStatus = TaskStatusDone;
    // Only the Tried task 3 goes back on the list; the Done task 2 stays out, and task 1 was never
    // taken, so it is still queued.
    manager.requeueUnfinished();
    EXPECT_EQ(manager.getTask()->TaskId, 3);  // a requeued task is the next one handed out
    // Tasks 1 and 3 are unfinished, so the list is not all done.
    EXPECT_EQ(manager.notAllDone(), 1);
    EXPECT_EQ(manager.allDone(), 0);
    // A null task is refused with 0 and is not counted.
    EXPECT_EQ(manager.addTask(nullptr), 0);
    manager.clearTasks();
    // An empty list counts as all done.
    EXPECT_EQ(manager.allDone(), 1);
    EXPECT_EQ(manager.taskCount(), 0);
}

using LengthProbe = ServerFixture;

TEST_F(LengthProbe, ReadsTheFinalResponseWithoutRegardToCase)
{
    server.addGenerated("/final", 12345, 1);
    server.addRedirectChain("/chain", 3, "/final");
    server.addRedirect("/relative/start", "../final");
    server.addGenerated("/lower", 777, 2);
    HttpFault lower;
    lower.lowerCaseHeaders = true;
    server.setFault("/lower", lower);
    server.addRedirect("/loop", "/loop");
    // 2^63 - 1 still fits an int64 but is refused as a length; the next case, 2^64 - 1, does not
    // fit one.
    server.addGenerated("/absurd", 9223372036854775807u, 1);
    server.addGenerated("/beyond", 18446744073709551615u, 1);
    server.addStatic("/empty", "");
    server.addStatic("/missing-page", "");
    // The path is registered and then removed, so the server answers it as missing.
    server.remove("/missing-page");

    struct Case {
        const char* path;
        int64_t length;
        std::string finalUrl;
    };
    const Case cases[] = {
        {"/chain", 12345, server.url("/final")},           // every hop's target in turn, then the file
        {"/relative/start", 12345, server.url("/final")},  // a relative Location is resolved
        {"/lower", 777, server.url("/lower")},
        {"/loop", 0, ""},          // redirects are bounded
        {"/absurd", 0, ""},        // no disk holds it, and its tasks would fill the memory
        {"/beyond", 0, ""},        // not a 64-bit length at all
        {"/empty", 0, ""},         // Content-Length: 0 is no length
        {"/missing-page", 0, ""},  // an error page's length is not the file's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.url(c.path);
        // Only the probe runs here, so the local and task file names are never used.
        CDownloadTaskManager manager(url.c_str(), "x", "x.xml");
        CURLcode code = CURLE_OK;
        // Every refused case yields 0 rather than an error code, so callers treat 0 as "no
        // length".
        EXPECT_EQ(manager.getContentLength(code), c.length);
        if (!c.finalUrl.empty()) {
            // After the probe, url() is the URL the redirects ended at, so later range requests
            // skip the hops; for a response that was not redirected it stays the requested URL.
            EXPECT_EQ(manager.url(), c.finalUrl);
        }
    }
}

TEST_F(LengthProbe, TriesFiveTimesAndReportsEachTryInTheGetSizeEvent)
{
    server.addGenerated("/flaky", 3000, 1);
    HttpFault failing;
    failing.errorStatus = 503;
    // The first two requests get 503 and the third succeeds, which gives the label below: one slot
    // per try out of five, with Null for tries never made.
    failing.onlyFirstRequests = 2;
    server.setFault("/flaky", failing);
    LogCapture log;
    const std::string url = server.url("/flaky");
    CDownloadTaskManager manager(url.c_str(), scratch.ansi(L"a").c_str(), scratch.ansi(L"a.xml").c_str());
    EXPECT_EQ(manager.generateDownloadTask(false, "ProbeTest1"), 1);
    const std::string label = "error:0/error:0/Success/Null/Null";
    // The log line has the form " GetSize: <tag>, <per-try results>", where the tag is the string
    // given to generateDownloadTask.
    EXPECT_TRUE(log.contains(" GetSize: ProbeTest1, " + label));
    EXPECT_TRUE(dltest::waitForEvent("GetSize", "ProbeTest1", std::chrono::seconds(20), &label));

    // No server at all: five failed connections, result 6.
    const std::string gone = "http://127.0.0.1:" + std::to_string(server.port()) + "/flaky";
    server.stop();
    CDownloadTaskManager lost(gone.c_str(), scratch.ansi(L"b").c_str(), scratch.ansi(L"b.xml").c_str());
    // 6 is the result after five failed tries, and no tasks are made.
    EXPECT_EQ(lost.generateDownloadTask(true, ""), 6);
    EXPECT_TRUE(log.contains(" [Error]: Get ContentLength Fail, tried 5 times"));
    EXPECT_EQ(lost.taskCount(), 0);
}

TEST_F(LengthProbe, ReportsTheSeventhAndThirteenthHeaderValuesAsCdnStatus)
{
    testsupport::HttpHeaders headers;
    // Headers are picked by position in the response, not by name: index 6 is the seventh value
    // and index 12 the thirteenth, so "cdn-6" and "cdn-12" are the ones reported.
    for (int i = 0; i < 13; ++i) headers.emplace_back("X-Edge-" + std::to_string(i), "cdn-" + std::to_string(i));
    server.addGenerated("/edge.bin", 100, 1, headers);
    const std::string url = server.url("/edge.bin");
    CDownloadTaskManager manager(url.c_str(), "x", "x.xml");
    CURLcode code = CURLE_OK;
    EXPECT_EQ(manager.getContentLength(code), 100);
    // Each value keeps the blank after its colon.
    const std::string status = " cdn-6", ray = " cdn-12";
    EXPECT_TRUE(dltest::waitForEvent("Download", "3.CDNStatus", std::chrono::seconds(20), &status));
    EXPECT_TRUE(dltest::waitForEvent("Download", "3.CDNRAY", std::chrono::seconds(20), &ray));
}

// A task file written by the engine, then altered the way a crash, an edit or a changed server
// would leave it.
struct TaskFile : ServerFixture {
    // This length gives three tasks: 0..1048575, 1048576..2097151 and 2097152..3145828; the extra
    // 100 bytes go to the last one.
    static constexpr int64_t Length = 3 * MiB + 100;

    void SetUp() override
    {
        ServerFixture::SetUp();
        server.addGenerated("/file.bin", Length, 5);
        url = server.url("/file.bin");
        local = scratch.ansi(L"file.bin");
        // The name must stay "file.bin.xml", since text() and replace() read and write that
        // scratch file.
        taskFile = local + ".xml";
    }

    // A task file of a download with task 1 done, task 2 half done, and a data file that holds them.
    void writeResumable()
    {
        CDownloadTaskManager manager(url.c_str(), local.c_str(), taskFile.c_str());
        ASSERT_EQ(manager.generateDownloadTask(false, ""), 1);
        // Task 1's position equals its EndPos, so it is complete; task 2 is 1000 bytes into its
        // range.
        manager.tasks()[0]->DownloadedPos = MiB - 1;
        manager.tasks()[0]->TaskStatus = TaskStatusDone;
        manager.tasks()[1]->DownloadedPos = MiB + 1000;
        manager.tasks()[1]->TaskStatus = TaskStatusTried;
        // A nonzero request count that a later load is shown to reset.
        manager.tasks()[1]->RequestTimes = 4;
        manager.addDownloadTime(1234);
        manager.saveTaskFile();
        // The data file holds exactly MiB + 1000 bytes, the furthest position the tasks claim, so
        // the resume checks find the bytes they expect.
        ASSERT_TRUE(scratch.write(L"file.bin", std::string(MiB + 1000, 'x')));
    }

    std::string text() const { return scratch.read(L"file.bin.xml"); }
    // Replaces only the first match; the ASSERT ends this helper when the text is absent, so a
    // case that does not apply is reported and not run as unchanged.
    void replace(const std::string& from, const std::string& to)
    {
        std::string t = text();
        const size_t at = t.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        t.replace(at, from.size(), to);
        ASSERT_TRUE(scratch.write(L"file.bin.xml", t));
    }

    std::string url, local, taskFile;
};

TEST_F(TaskFile, IsWrittenInTheDocumentPrintersIndentedLayout)
{
    server.addGenerated("/two.bin", MiB + MiB / 2, 1);
    const std::string two = server.url("/two.bin");
    // The Windows-style local path is only text here; it appears as given in LocalPath.
    CDownloadTaskManager manager(two.c_str(), "C:\\d\\two.bin", taskFile.c_str());
    ASSERT_EQ(manager.generateDownloadTask(false, ""), 1);
    manager.saveTaskFile();
    // One task, because 1.5 MiB divided by MiB rounds down to 1; EndPos equals the length,
    // 1572864, and each nesting level is indented by four spaces, with a newline after the last
    // tag.
    const std::string expected =
        "<TaskInfo>\n"
        "    <TasksCount>1</TasksCount>\n"
        "    <ContentLength>1572864</ContentLength>\n"
        "    <DownloadTime>0</DownloadTime>\n"
        "    <Task>\n"
        "        <StartPos>0</StartPos>\n"
        "        <EndPos>1572864</EndPos>\n"
        "        <DownloadedPos>0</DownloadedPos>\n"
        "        <RemotePath>" +
        two +
        "</RemotePath>\n"
        "        <LocalPath>C:\\d\\two.bin</LocalPath>\n"
        "        <TaskStatus>0</TaskStatus>\n"
        "        <TaskId>1</TaskId>\n"
        "        <RequestTimes>0</RequestTimes>\n"
        "    </Task>\n"
        "</TaskInfo>\n";
    EXPECT_EQ(text(), expected);
    // No .tmp file is left behind after the save.
    EXPECT_FALSE(scratch.exists(L"file.bin.xml.tmp"));
}

// The file is printed as it is written; tinyxml2's document printer, fed the same fields, is the
// reference for its bytes, escapes included.
TEST_F(TaskFile, HoldsTheBytesThatTheDocumentPrinterWouldWrite)
{
    // The URL and local path carry &, <, >, double and single quotes, so every escape the printer
    // makes is compared.
    const std::string odd = "http://h/a.bin?x=1&y=<2>&z=\"q\"'s";
    CDownloadTaskManager manager(odd.c_str(), "C:\\d&e\\<f>.bin", taskFile.c_str());
    for (int k = 1; k <= 3; ++k) {
        auto* task = new Task;
        task->TaskId = k;
        task->StartPos = (k - 1) * MiB;
        task->EndPos = k == 3 ? 3 * MiB + 7 : k * MiB - 1;
        task->DownloadedPos = task->StartPos + k * 1000;
        task->TaskStatus = k == 1 ? TaskStatusDone : TaskStatusTried;
        task->RequestTimes = k;
        // Task 2 has an empty RemotePath, so an element with no text is compared too.
        task->RemotePath = k == 2 ? "" : odd;
        task->LocalPath = "C:\\d&e\\<f>.bin";
        manager.addTask(task);
    }
    manager.addDownloadTime(98765);
    manager.saveTaskFile();

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("TaskInfo");
    doc.InsertEndChild(root);
    auto add = [&doc](tinyxml2::XMLElement* parent, const char* name, const std::string& value) {
        tinyxml2::XMLElement* element = doc.NewElement(name);
        element->SetText(value.c_str());
        parent->InsertEndChild(element);
    };
    add(root, "TasksCount", std::to_string(manager.taskCount()));
    // The tasks were added by hand and no probe ran, so the saved length is 0.
    add(root, "ContentLength", "0");
    add(root, "DownloadTime", "98765");
    for (const auto& task : manager.tasks()) {
        tinyxml2::XMLElement* element = doc.NewElement("Task");
        root->InsertEndChild(element);
        add(element, "StartPos", std::to_string(task->StartPos));
        add(element, "EndPos", std::to_string(task->EndPos));
        add(element, "DownloadedPos", std::to_string(task->DownloadedPos.load()));
        add(element, "RemotePath", task->RemotePath);
        add(element, "LocalPath", task->LocalPath);
        add(element, "TaskStatus", std::to_string(task->TaskStatus.load()));
        add(element, "TaskId", std::to_string(task->TaskId));
        add(element, "RequestTimes", std::to_string(task->RequestTimes.load()));
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    EXPECT_EQ(text(), std::string(printer.CStr()));
    // A direct check that & and angle brackets are escaped, in case the reference printer itself
    // changed.
    EXPECT_NE(text().find("&amp;y=&lt;2&gt;"), std::string::npos);
    EXPECT_FALSE(scratch.exists(L"file.bin.xml.tmp"));
}

TEST_F(TaskFile, ResumesWhenItDescribesTheFileOnTheServerAndOnTheDisk)
{
    writeResumable();
    {
        // Kept in its own block, so this manager is gone before the one that loads the file is
        // made.
        CDownloadTaskManager checked(url.c_str(), local.c_str(), taskFile.c_str());
        checked.readTaskFile();
        EXPECT_EQ(checked.checkDownloadTask(), TaskFileGood);
    }
    LogCapture log;
    CDownloadTaskManager manager(url.c_str(), local.c_str(), taskFile.c_str());
    ASSERT_EQ(manager.loadDownloadTask(false, ""), DownloadSuccess);
    EXPECT_TRUE(log.contains(" Load tasks from file success!"));
    EXPECT_EQ(manager.downloadTime(), 1234);
    ASSERT_EQ(manager.taskCount(), 3);
    EXPECT_EQ(manager.tasks()[1]->DownloadedPos.load(), MiB + 1000);
    // The file says 4, but the load starts the count from 0.
    EXPECT_EQ(manager.tasks()[1]->RequestTimes.load(), 0);  // counted per run
    EXPECT_EQ(manager.totalRequests(), 0);
    // The done task is handed out already; of the others the last in file order goes first.
    EXPECT_EQ(manager.getTask()->TaskId, 3);
    EXPECT_EQ(manager.getTask()->TaskId, 2);
    // Task 1 was done, so nothing else is queued.
    EXPECT_EQ(manager.getTask(), nullptr);
}

TEST_F(TaskFile, IsReplacedByFreshTasksWhenItDoesNotDescribeTheFile)
{
    struct Case {
        const char* what;
        std::string from, to;
        std::string dataFile;  // replaces the data file when not empty
    };
    // The replacement texts below are exact values taken from writeResumable: 1048576 is task 2's
    // start, 1049576 is task 2's position (MiB + 1000), and 2097152 is task 3's start, which also
    // lies past task 2's end of 2097151.
    const std::string length = std::to_string(Length);
    const Case cases[] = {
        {"a gap between tasks", "<StartPos>1048576</StartPos>", "<StartPos>1048577</StartPos>", ""},
        {"another length than the server's", "<ContentLength>" + length + "</ContentLength>",
         "<ContentLength>" + std::to_string(Length + 1) + "</ContentLength>", ""},
        {"a position past its range", "<DownloadedPos>1049576</DownloadedPos>",
         "<DownloadedPos>2097152</DownloadedPos>", ""},
        {"a wrong task count", "<TasksCount>3</TasksCount>", "<TasksCount>4</TasksCount>", ""},
        {"a done task without its bytes",
         "<DownloadedPos>2097152</DownloadedPos>\n        <RemotePath>" + url + "</RemotePath>\n        <LocalPath>" +
             local + "</LocalPath>\n        <TaskStatus>0</TaskStatus>",
         "<DownloadedPos>2097152</DownloadedPos>\n        <RemotePath>" + url + "</RemotePath>\n        <LocalPath>" +
             local + "</LocalPath>\n        <TaskStatus>1</TaskStatus>",
         ""},
        {"a data file shorter than the tasks say", "", "", std::string(MiB, 'x')},
        {"no XML at all", "<TaskInfo>", "TaskInfo", ""},
        // Numbers no check may compute with.
        {"the largest last position", "<EndPos>" + length + "</EndPos>", "<EndPos>9223372036854775807</EndPos>", ""},
        {"the largest length", "<ContentLength>" + length + "</ContentLength>",
         "<ContentLength>9223372036854775807</ContentLength>", ""},
        {"the smallest task id", "<TaskId>1</TaskId>", "<TaskId>-2147483648</TaskId>", ""},
        {"a task id beyond its type", "<TaskId>1</TaskId>", "<TaskId>2147483648</TaskId>", ""},
        {"a position beyond its type", "<DownloadedPos>1049576</DownloadedPos>",
         "<DownloadedPos>99999999999999999999</DownloadedPos>", ""},
        {"the largest download time", "<DownloadTime>1234</DownloadTime>",
         "<DownloadTime>9223372036854775807</DownloadTime>", ""},
        {"a position that is no number", "<StartPos>1048576</StartPos>", "<StartPos>1048576x</StartPos>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeResumable();
        // An empty "from" leaves the task file as written, for cases that change only the data
        // file.
        if (!c.from.empty()) replace(c.from, c.to);
        if (!c.dataFile.empty()) {
            ASSERT_TRUE(scratch.write(L"file.bin", c.dataFile));
        }
        {
            CDownloadTaskManager checked(url.c_str(), local.c_str(), taskFile.c_str());
            checked.readTaskFile();
            // Each altered file is refused by the check alone, before any load.
            EXPECT_EQ(checked.checkDownloadTask(), TaskFileRefused);
        }
        LogCapture log;
        CDownloadTaskManager manager(url.c_str(), local.c_str(), taskFile.c_str());
        // A refused file is not an error for the load: it logs, drops the file's time and
        // progress, and makes fresh tasks from a new probe.
        ASSERT_EQ(manager.loadDownloadTask(false, ""), DownloadSuccess);
        EXPECT_TRUE(log.contains(" taskinfo file error"));
        EXPECT_EQ(manager.downloadTime(), 0);
        ASSERT_EQ(manager.taskCount(), 3);
        EXPECT_EQ(manager.contentLength(), Length);
        for (const auto& t : manager.tasks()) {
            EXPECT_EQ(t->DownloadedPos.load(), t->StartPos);
            EXPECT_EQ(t->TaskStatus.load(), TaskStatusNew);
        }
    }
}

TEST_F(TaskFile, OfAFinishedDownloadLeavesNothingToFetch)
{
    writeResumable();
    for (int id : {2, 3}) {
        // Each task's position is moved to its EndPos: task 2 from MiB + 1000 to 2097151, task 3
        // from 2097152 to 3145828.
        const int64_t end = id == 3 ? Length : id * MiB - 1;
        const std::string start = std::to_string(id == 2 ? MiB + 1000 : 2 * MiB);
        replace("<DownloadedPos>" + start + "</DownloadedPos>",
                "<DownloadedPos>" + std::to_string(end) + "</DownloadedPos>");
    }
    std::string t = text();
    // Each pass turns one Tried (2) or New (0) status into Done (1); 26 is the length of
    // "<TaskStatus>1</TaskStatus>", so the whole tag is replaced.
    for (size_t at; (at = t.find("<TaskStatus>2</TaskStatus>")) != std::string::npos ||
                    (at = t.find("<TaskStatus>0</TaskStatus>")) != std::string::npos;)
        t.replace(at, 26, "<TaskStatus>1</TaskStatus>");
    ASSERT_TRUE(scratch.write(L"file.bin.xml", t));
    ASSERT_TRUE(scratch.write(L"file.bin", std::string(Length, 'x')));

    CDownloadTaskManager manager(url.c_str(), local.c_str(), taskFile.c_str());
    // Loading a finished download returns 1, not DownloadSuccess.
    ASSERT_EQ(manager.loadDownloadTask(false, ""), 1);
    EXPECT_EQ(manager.allDone(), 1);
    EXPECT_EQ(manager.hasPendingTask(), 0);
    EXPECT_EQ(manager.notAllDone(), 0);
    // The ranges are inclusive, so the count is MiB + MiB + (MiB + 101) = 3*MiB + 101, one byte
    // more than the length, because the last range ends at the length itself.
    EXPECT_EQ(manager.downloadedBytes(), Length + 1);
}

TEST_F(TaskFile, SurvivesAStartThatFailed)
{
    writeResumable();
    const std::string before = text();
    HttpFault down;
    down.errorStatus = 500;
    server.setFault("/file.bin", down);
    {
        CDownloader downloader(url.c_str(), local.c_str(), taskFile.c_str(), 3);
        // The start fails with 6, the same result as a failed length probe; stopping and waiting
        // for the scheduler before the downloader is destroyed lets the check below see the file
        // as the failed start left it.
        EXPECT_EQ(downloader.downloadInit(false, ""), 6);
        downloader.stopDownload();
        downloader.waitScheduler();
    }
    // The task file is byte for byte what writeResumable saved, so a failed start does not
    // overwrite a resumable file.
    EXPECT_EQ(text(), before);
}

TEST(ProgressTexts, SizeAndSpeedTexts)
{
    struct Case {
        int64_t bytes;
        const char* size;
        const char* speed;
    };
    // sizeText writes every nonzero unit part, so 0 gives an empty text. speedText shows the
    // largest unit with at most two decimals, cut off rather than rounded, and without trailing
    // zeros. A unit is used only above 1024 of the unit below, so 1024 stays "1024B". For 3 MiB +
    // 307 KiB the value is about 3.2998 MiB, which shows as "3.29M", not "3.30M".
    const Case cases[] = {
        {0, "", "0.00B"},
        {1, "1B", "1B"},
        {1024, "1024B", "1024B"},
        {1536, "1K512B", "1.5K"},
        {1048576, "1024K", "1024K"},
        {2097155, "2M3B", "2M"},
        {3145728 + 524288, "3M512K", "3.5M"},
        {3145728 + 307 * 1024, "3M307K", "3.29M"},
        {1073741824, "1024M", "1024M"},
        {1073741824LL * 5 + 1048576 * 256 + 5, "5G256M5B", "5.25G"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDownloadTaskManager::sizeText(c.bytes), c.size) << c.bytes;
        EXPECT_EQ(CDownloadTaskManager::speedText(c.bytes), c.speed) << c.bytes;
    }
}

}  // namespace
