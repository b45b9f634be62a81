/*
 * Splits one HTTP download into fixed-size ranged tasks and keeps that split in an XML task file
 * so that a later run can resume it. loadDownloadTask reads an existing task file, probes the
 * server again through getContentLength, and keeps the loaded tasks only when checkDownloadTask
 * finds them consistent with the probed length and the data file on disk; otherwise it resets and
 * generateDownloadTask probes and builds fresh tasks with makeTasks. The probe follows redirects
 * itself and stores the final URL in url_, which every task then fetches from. saveTaskFile writes
 * through a temporary file, and savesBegun_ with writeMutex_ let a newer save supersede an older
 * one.
 */
#include "src/CDownloadTaskManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include <easylogging++.h>
#include <tinyxml2.h>

#include "src/BrandProfile.h"
#include "src/CEventReporter.h"
#include "src/CLibcurlTool.h"
#include "src/HttpResponse.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

// probeLength calls getContentLength up to this many times, sleeping this long after each failure
// unless a stop was asked for.
constexpr int ProbeTries = 5;
constexpr unsigned long ProbeRetryDelayMs = 100;
// Each redirect the probe meets starts another pass at its target; a loop of redirects ends here.
constexpr int MaxProbePasses = 8;
// sendCdnStatusEvents keeps at most this many header values, each cut to at most
// HeaderTableRowChars characters.
constexpr size_t HeaderTableRows = 21;
constexpr size_t HeaderTableRowChars = 49;
// A longer file is refused at the probe: its task list alone would take too much memory.
constexpr int64_t MaxContentLength = int64_t{256} << 30;
// Far beyond any real download, and far enough below the type's limit that adding a run's time
// cannot overflow.
constexpr int64_t MaxDownloadTimeMs = int64_t{1} << 48;
// Binary units for sizeText and speedText.
constexpr int64_t GB = 1073741824;
constexpr int64_t MB = 1048576;
constexpr int64_t KB = 1024;

// Paths are kept as ANSI strings and converted for each file-system call.
std::wstring widen(const std::string& ansi)
{
    return platform::multiByteToWide(ansi, platform::CodePageAnsi);
}

// A Location relative to the URL it came from, made absolute.
std::string resolveUrl(const std::string& base, const std::string& reference)
{
    std::string result = reference;
    CURLU* url = curl_url();
    if (url && curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK) {
        char* resolved = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &resolved, 0) == CURLUE_OK && resolved) result = resolved;
        curl_free(resolved);
    }
    curl_url_cleanup(url);
    return result;
}

// Appends to text; false when the file cannot be opened or a read fails partway.
bool readWholeFile(const std::wstring& path, std::string* text)
{
    platform::UniqueFile file(platform::fileSystem().openFile(path, "rb"));
    if (!file) return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text->append(buffer, n);
    return std::ferror(file.get()) == 0;
}

// The task file is printed element by element straight into its file, in the document printer's
// layout: no document of every task is built, so a save takes the same little memory for any file.
void printNumber(tinyxml2::XMLPrinter& printer, const char* name, int64_t value)
{
    printer.OpenElement(name);
    printer.PushText(std::to_string(value).c_str());
    printer.CloseElement();
}

void printText(tinyxml2::XMLPrinter& printer, const char* name, const std::string& value)
{
    printer.OpenElement(name);
    printer.PushText(value.c_str());
    printer.CloseElement();
}

// The element's text as a decimal number of the field's type; false when it is not one or does not
// fit. An element without text leaves the field 0.
template <typename Number>
bool readNumber(const tinyxml2::XMLElement* element, Number* value)
{
    // The document keeps whitespace, so surrounding spaces and line breaks are trimmed first; "
    // 42\n" reads as 42, while "42x", an overflowing value or text that is only whitespace returns
    // false.
    const char* text = element->GetText();
    if (!text) {
        *value = 0;
        return true;
    }
    const char* end = text + std::strlen(text);
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
    Number parsed = 0;
    const std::from_chars_result r = std::from_chars(text, end, parsed);
    if (r.ec != std::errc() || r.ptr != end) return false;
    *value = parsed;
    return true;
}

// Parsed into a plain value first, so the atomic is stored only when the whole text is a valid
// number.
template <typename Number>
bool readNumber(const tinyxml2::XMLElement* element, std::atomic<Number>* value)
{
    Number parsed = 0;
    if (!readNumber(element, &parsed)) return false;
    value->store(parsed);
    return true;
}

std::string readText(const tinyxml2::XMLElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

// Two decimals kept, the rest cut off.
double cutToTwoDecimals(double value)
{
    // For example 0.999 becomes 0.99; rounding would give 1.00 instead.
    return std::floor(value * 100.0) / 100.0;
}

}  // namespace

// Null arguments become empty strings; givenUrl_ keeps the URL as given, so every probe starts
// from it while url_ may move to a redirect target.
CDownloadTaskManager::CDownloadTaskManager(const char* url, const char* localPath, const char* taskFilePath)
    : taskFilePath_(taskFilePath ? taskFilePath : ""),
      url_(url ? url : ""),
      givenUrl_(url_),
      localPath_(localPath ? localPath : "")
{}

int CDownloadTaskManager::loadDownloadTask(bool cdn, std::string eventName)
{
    if (!taskFileExists()) return generateDownloadTask(cdn, eventName);
    // The result is not used; whatever was loaded is judged by checkDownloadTask next.
    readTaskFile();
    const int check = checkDownloadTask();
    // A stop during the check's probe ends with no tasks, reported like a missing length.
    if (stopped()) {
        reset();
        return DownloadNoContentLength;
    }
    if (check == TaskFileGood) {
        // The file chooses the ranges, never where they come from: every range is fetched from the
        // URL this run's probe resolved.
        for (const auto& task : tasks()) task->RemotePath = url_;
        LOG(INFO) << " Load tasks from file success!";
        return DownloadSuccess;
    }
    LOG(INFO) << " taskinfo file error";
    reset();
    // Reset first, because makeTasks adds to the task list rather than replacing it.
    return generateDownloadTask(cdn, eventName);
}

int CDownloadTaskManager::generateDownloadTask(bool cdn, std::string eventName)
{
    std::vector<std::string> results;
    const int64_t length = probeLength(&results);
    while (results.size() < static_cast<size_t>(ProbeTries)) results.push_back("Null");

    if (!eventName.empty()) {
        std::string label = results[0];
        for (size_t i = 1; i < results.size(); ++i) label += "/" + results[i];
        CEventReporter::getInstance()->sendEvent("GetSize", eventName.c_str(), label.c_str(), false);
        LOG(INFO) << " GetSize: " << eventName << ", " << label;
    }
    // Zero also covers a probe cut short by a stop.
    if (length <= 0) {
        LOG(INFO) << " [Error]: "
                  << "Get ContentLength Fail, tried 5 times";
        return DownloadNoContentLength;
    }
    makeTasks(length);
    return DownloadSuccess;
}

int64_t CDownloadTaskManager::probeLength(std::vector<std::string>* results)
{
    // One result entry per try, success or error code, in order.
    for (int i = 0; i < ProbeTries && !stopped(); ++i) {
        CURLcode code = CURLE_OK;
        const int64_t length = getContentLength(code);
        if (length > 0) {
            results->push_back("Success");
            return length;
        }
        results->push_back("error:" + std::to_string(static_cast<int>(code)));
        if (!stopped()) platform::clock().sleep(ProbeRetryDelayMs);
    }
    return 0;
}

// count is length / TaskRangeSize, at least 1, and the last task takes the remainder; with R for
// TaskRangeSize and length 2.5R, task 1 covers 0 to R-1 and task 2 covers R to 2.5R.
void CDownloadTaskManager::makeTasks(int64_t length)
{
    contentLength_.store(length);
    int64_t count = length / TaskRangeSize;
    if (count == 0) count = 1;
    for (int64_t k = 1; k <= count; ++k) {
        auto* task = new Task;
        task->TaskStatus.store(TaskStatusNew);
        task->TaskId = static_cast<int>(k);
        task->StartPos = (k - 1) * TaskRangeSize;
        task->DownloadedPos.store(task->StartPos);
        // Ends are inclusive except the last, whose EndPos is the length itself; checkDownloadTask
        // and tasksDescribeFile expect exactly this layout.
        task->EndPos = k == count ? length : k * TaskRangeSize - 1;
        task->RemotePath = url_;
        task->LocalPath = localPath_;
        task->RequestTimes.store(0);
        addTask(task);
    }
    setTaskCount(static_cast<int>(count));
}

// Probes again and rebuilds every task from scratch while keeping the accumulated download time; a
// failed probe reuses the old length, and the result tells whether the probe succeeded.
bool CDownloadTaskManager::startAgain()
{
    std::vector<std::string> results;
    const int64_t length = probeLength(&results);
    const int64_t time = downloadTime();
    const int64_t known = contentLength();
    // Length and time are read before reset clears them.
    reset();
    makeTasks(length > 0 ? length : known);
    downloadTime_.store(time);
    return length > 0;
}

void CDownloadTaskManager::sendCdnStatusEvents(const std::string& headerText)
{
    // Row n: what follows the colon of the (n + 1)-th header line with a colon, over all blocks.
    std::vector<std::string> rows;
    // Example: HTTP/1.1 200 OK\r\nDate: x\r\n gives row 0 " x"; the status line has no colon, so
    // it adds no row.
    size_t pos = 0;
    while (rows.size() < HeaderTableRows) {
        const size_t colon = headerText.find(':', pos);
        if (colon == std::string::npos) break;
        const size_t cr = headerText.find('\r', colon + 1);
        const size_t stop = cr == std::string::npos ? headerText.size() : cr;
        // A line with no colon is skipped, because the search jumps on to the next colon; each
        // counted line moves pos past its own CR.
        rows.push_back(headerText.substr(colon + 1, std::min(stop - colon - 1, HeaderTableRowChars)));
        if (cr == std::string::npos) break;
        pos = cr + 1;
    }
    // Missing rows become empty strings, so rows 6 and 12 can always be read.
    rows.resize(HeaderTableRows);
    // The value keeps the space after the colon, so a size of 1 is a header with nothing in it.
    if (rows[6].size() > 1) {
        CEventReporter::getInstance()->sendEvent("Download", "3.CDNStatus", rows[6].c_str(), false);
        CEventReporter::getInstance()->sendEvent("Download", "3.CDNRAY", rows[12].c_str(), false);
    }
}

int64_t CDownloadTaskManager::getContentLength(CURLcode& code)
{
    code = CURLE_OK;
    CLibcurlTool tool;
    // Sharing the stop flag lets a stop abort a header request in flight.
    tool.setStop(stop_);
    // A redirect taken by a failed probe is not followed by the next one.
    std::string url = givenUrl_;
    for (int pass = 0; pass < MaxProbePasses; ++pass) {
        std::string text;
        code = tool.getHeader(url.c_str(), text);
        if (CurrentBrand().probeSendsCdnStatus) sendCdnStatusEvents(text);
        const std::vector<http::HeaderBlock> blocks = http::parseHeaderBlocks(text);
        // With no header block at all, the code from getHeader tells the failure.
        if (blocks.empty()) return 0;

        // A redirect: its target (made absolute) becomes the URL and the probe starts again there.
        const std::string* location = blocks.front().status / 100 == 3 ? blocks.front().field("Location") : nullptr;
        if (location && !location->empty()) {
            url = resolveUrl(url, *location);
            continue;
        }

        // Only the final response describes the file, and only when it is the file.
        const http::HeaderBlock& final = blocks.back();
        if (final.status / 100 != 2) return 0;
        int64_t length = 0;
        if (!final.announcedLength(&length)) return 0;
        LOG(INFO) << " Get Contentlength = " << length;
        // A length of zero passes through as zero without changing url_.
        if (length != 0 && !lengthFits(length)) return 0;
        if (length > 0) {
            // url_ and version_ change only when a positive length is found, so a failed probe
            // leaves the earlier target in place.
            url_ = url;
            version_ = final.version();
        }
        return length;
    }
    LOG(INFO) << " [Error]: "
              << "more than " << MaxProbePasses - 1 << " redirects, last " << url;
    return 0;
}

// The probe comes first so that url_ is this run's resolved target, then the length check, the
// bounds, the contiguity and finally the per-task checks.
int CDownloadTaskManager::checkDownloadTask()
{
    CURLcode code = CURLE_OK;
    const int64_t probedLength = getContentLength(code);
    // A failed probe gives 0, which also counts as a changed length here.
    if (CurrentBrand().taskCheckTellsLengthChange && probedLength != contentLength()) return TaskFileLengthChanged;
    if (!numbersInRange()) return TaskFileRefused;

    int64_t expected = 0;
    for (const auto& task : tasks()) {
        // Each StartPos must equal (TaskId - 1) * TaskRangeSize and start right after the previous
        // EndPos; after the loop expected is the last EndPos + 1, which must be length + 1.
        if (task->StartPos != (static_cast<int64_t>(task->TaskId) - 1) * TaskRangeSize || task->StartPos != expected)
            return TaskFileRefused;
        expected = task->EndPos + 1;
    }
    if (expected != contentLength() + 1) return TaskFileRefused;
    return tasksDescribeFile(probedLength) ? TaskFileGood : TaskFileRefused;
}

bool CDownloadTaskManager::numbersInRange()
{
    auto refuse = [](const std::string& why) {
        LOG(INFO) << " taskinfo check: " << why;
        return false;
    };
    // numbersRead_ is false when any number in the file failed to parse or fit.
    if (!numbersRead_) return refuse("a number that is none or does not fit its field");
    const int64_t length = contentLength();
    if (length <= 0 || length > MaxContentLength) return refuse("content length " + std::to_string(length));
    const int64_t time = downloadTime();
    if (time < 0 || time > MaxDownloadTimeMs) return refuse("download time " + std::to_string(time));
    // Every position lies in the file (the last EndPos is the length itself), so the sums and
    // steps that follow stay far from overflow.
    for (const auto& task : tasks()) {
        const int64_t pos = task->DownloadedPos.load();
        if (task->StartPos < 0 || task->StartPos > length || task->EndPos < 0 || task->EndPos > length || pos < 0 ||
            pos > length)
            return refuse("task " + std::to_string(task->TaskId) + " outside the file");
    }
    return true;
}

bool CDownloadTaskManager::lengthFits(int64_t length)
{
    auto refuse = [length](const std::string& why) {
        LOG(INFO) << " [Error]: "
                  << "content length " << length << " cannot be downloaded: " << why;
        return false;
    };
    // Negative lengths fail here too.
    if (length < 0 || length > MaxContentLength)
        return refuse("more than " + std::to_string(MaxContentLength) + " bytes");

    // The volume must take what the file does not hold yet. Without a folder to ask about, only
    // the bound above applies.
    const size_t slash = localPath_.find_last_of("\\/");
    // The folder keeps its trailing separator.
    if (slash == std::string::npos) return true;
    const std::string folder = localPath_.substr(0, slash + 1);
    uint64_t freeBytes = 0;
    // When the free space cannot be read, only the size bound applies.
    if (!platform::fileSystem().freeDiskSpace(widen(folder), &freeBytes)) return true;
    uint64_t held = 0;
    // Bytes the data file already holds count as available, since writing over them needs no new
    // space: a 10 GB file with 3 GB free and 8 GB held passes.
    if (!platform::fileSystem().fileSize(widen(localPath_), &held)) held = 0;
    if (static_cast<uint64_t>(length) > freeBytes + held)
        return refuse(std::to_string(freeBytes) + " bytes free in " + folder);
    return true;
}

bool CDownloadTaskManager::tasksDescribeFile(int64_t probedLength)
{
    auto refuse = [](const std::string& why) {
        LOG(INFO) << " taskinfo check: " << why;
        return false;
    };
    const int64_t length = contentLength();
    if (length <= 0) return refuse("no content length");
    if (probedLength != length)
        return refuse("content length " + std::to_string(length) + " but the server's is " +
                      std::to_string(probedLength));

    const auto& all = tasks();
    // Same rule as makeTasks, so the loaded count must match what this length would produce.
    const int64_t count = std::max<int64_t>(1, length / TaskRangeSize);
    if (static_cast<int64_t>(all.size()) != count || taskCount() != count)
        return refuse("task count " + std::to_string(taskCount()) + " for " + std::to_string(all.size()) + " tasks");

    int64_t needed = 0;  // the data file must reach this far
    for (size_t i = 0; i < all.size(); ++i) {
        const Task& task = *all[i];
        const bool last = static_cast<int64_t>(i) + 1 == count;
        const int64_t pos = task.DownloadedPos.load();
        const int status = task.TaskStatus.load();
        if (task.TaskId != static_cast<int>(i) + 1 ||
            task.EndPos != (last ? length : task.StartPos + TaskRangeSize - 1))
            return refuse("task " + std::to_string(i + 1) + " has another range");
        // A task's status must lie between TaskStatusNew and TaskStatusHandedOut, and a task
        // marked done must sit exactly at its EndPos.
        if (pos < task.StartPos || pos > task.EndPos || status < TaskStatusNew || status > TaskStatusHandedOut ||
            (status == TaskStatusDone && pos != task.EndPos))
            return refuse("task " + std::to_string(task.TaskId) + " position or status out of range");
        // A finished task other than the last has written its inclusive byte EndPos, so it needs
        // pos + 1 bytes; with R for TaskRangeSize, task 1 done at R-1 needs R bytes, while the
        // last task's EndPos is already the length.
        if (pos > task.StartPos) needed = std::max(needed, pos == task.EndPos && !last ? pos + 1 : pos);
    }
    uint64_t size = 0;
    if (!platform::fileSystem().fileSize(widen(localPath_), &size)) return refuse("no data file");
    if (static_cast<int64_t>(size) < needed)
        return refuse("data file has " + std::to_string(size) + " bytes, the tasks need " + std::to_string(needed));
    return true;
}

// Always returns 1; an unreadable or malformed file, or another root element, loads nothing, and
// unknown elements are skipped.
int CDownloadTaskManager::readTaskFile()
{
    std::string text;
    if (!readWholeFile(widen(taskFilePath_), &text)) return 1;
    // Whitespace is preserved, which is why readNumber trims its text.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return 1;  // as if there were none
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::string(root->Name()) != "TaskInfo") return 1;

    bool read = true;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Name();
        if (name == "TasksCount") {
            int count = 0;
            // readNumber is called before read is tested, so every field is still parsed after an
            // earlier failure.
            read = readNumber(e, &count) && read;
            // The count is set even when it failed to parse; the checks catch it through
            // numbersRead_.
            setTaskCount(count);
        } else if (name == "ContentLength") {
            read = readNumber(e, &contentLength_) && read;
        } else if (name == "DownloadTime") {
            read = readNumber(e, &downloadTime_) && read;
        } else if (name == "Task") {
            auto* task = new Task;
            for (const tinyxml2::XMLElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
                const std::string field = f->Name();
                if (field == "StartPos")
                    read = readNumber(f, &task->StartPos) && read;
                else if (field == "EndPos")
                    read = readNumber(f, &task->EndPos) && read;
                else if (field == "DownloadedPos")
                    read = readNumber(f, &task->DownloadedPos) && read;
                else if (field == "RemotePath")
                    task->RemotePath = readText(f);
                else if (field == "LocalPath")
                    task->LocalPath = readText(f);
                else if (field == "TaskStatus")
                    read = readNumber(f, &task->TaskStatus) && read;
                else if (field == "TaskId")
                    read = readNumber(f, &task->TaskId) && read;
            }
            // RequestTimes is written to the file but never read back: every loaded task starts at
            // 0.
            task->RequestTimes.store(0);
            addTask(task);
        }
    }
    // Replaces, rather than combines with, any earlier value; reset sets it back to true.
    numbersRead_ = read;
    return 1;
}

// A save begun after this one writes the task file (positions only grow): this one's sync and
// write would cost time for nothing.
bool CDownloadTaskManager::overtaken(uint64_t save) const
{
    return savesBegun_.load() != save;
}

void CDownloadTaskManager::printTaskFile(FILE* file) const
{
    // The element names written here are the ones readTaskFile looks for.
    tinyxml2::XMLPrinter printer(file);
    printer.OpenElement("TaskInfo");
    printNumber(printer, "TasksCount", taskCount());
    printNumber(printer, "ContentLength", contentLength());
    printNumber(printer, "DownloadTime", downloadTime());
    for (const auto& task : tasks()) {
        printer.OpenElement("Task");
        printNumber(printer, "StartPos", task->StartPos);
        printNumber(printer, "EndPos", task->EndPos);
        printNumber(printer, "DownloadedPos", task->DownloadedPos.load());
        printText(printer, "RemotePath", task->RemotePath);
        printText(printer, "LocalPath", task->LocalPath);
        printNumber(printer, "TaskStatus", task->TaskStatus.load());
        printNumber(printer, "TaskId", task->TaskId);
        printNumber(printer, "RequestTimes", task->RequestTimes.load());
        printer.CloseElement();
    }
    printer.CloseElement();
}

bool CDownloadTaskManager::printTaskFile(const std::wstring& path) const
{
    platform::UniqueFile file(platform::fileSystem().openFile(path, "wb"));
    if (!file) return false;
    printTaskFile(file.get());
    // Write errors and the final flush are both checked; UniqueFile closes the file.
    return std::ferror(file.get()) == 0 && std::fflush(file.get()) == 0;
}

// Always returns 1; failures are logged only. Printing happens under the lock, flushing the data
// happens outside it because that can be slow, and the sync and rename happen under the lock
// again.
int CDownloadTaskManager::saveTaskFile()
{
    if (tasks().empty()) return 1;
    // Tickets grow by one: with savesBegun_ at 4 this save holds 5, and any save begun later
    // raises the count to 6 and overtakes it.
    const uint64_t save = savesBegun_.fetch_add(1) + 1;

    // Written beside the task file, synced and renamed over it: a reader sees the old file or the new
    // one. Saves share the temporary file, so each prints it whole under the lock.
    const std::wstring path = widen(taskFilePath_);
    const std::wstring temporary = path + L".tmp";
    bool printed = false;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (overtaken(save)) return 1;
        printed = printTaskFile(temporary);
    }

    if (overtaken(save)) return 1;
    // The positions were printed first: every byte they count is on the disk once this returns.
    const bool flushed = !flushData_ || flushData_();
    // Held until return, so no other save can reprint the temporary file between its sync and its
    // rename.
    std::lock_guard<std::mutex> lock(writeMutex_);
    // A later save has printed newer positions into the temporary file: that one writes the task file.
    if (overtaken(save)) return 1;
    if (!flushed) {
        platform::fileSystem().deleteFile(temporary);
        LOG(INFO) << " [Error]: "
                  << "download data not flushed, task file kept as it was";
        return 1;
    }
    bool saved = printed;
    if (saved) {
        // printTaskFile has already closed the temporary file, so it is reopened only to sync it
        // to disk.
        platform::UniqueFile file(platform::fileSystem().openFile(temporary, "r+b"));
        saved = file && platform::fileSystem().flushToDisk(file.get());
    }
    saved = saved && platform::fileSystem().replaceFile(temporary, path);
    if (!saved) {
        platform::fileSystem().deleteFile(temporary);
        LOG(INFO) << " [Error]: "
                  << "task file not saved: " << taskFilePath_;
    }
    return 1;
}

int CDownloadTaskManager::taskFileExists()
{
    platform::UniqueFile file(platform::fileSystem().openFile(widen(taskFilePath_), "rb"));
    // A file that exists but cannot be opened for reading counts as absent.
    return file ? 1 : 0;
}

int CDownloadTaskManager::reset()
{
    clearTasks();
    contentLength_.store(0);
    downloadTime_.store(0);
    // Set so that tasks built afterwards are not refused for an old parse failure.
    numbersRead_ = true;
    return 1;
}

int64_t CDownloadTaskManager::addDownloadTime(int64_t milliseconds)
{
    // Returns the new total.
    return downloadTime_.fetch_add(milliseconds) + milliseconds;
}

// Units apply only when bytes exceed them strictly: 1536 gives 1K512B, exactly 1024 gives 1024B,
// and 0 gives an empty string.
std::string CDownloadTaskManager::sizeText(int64_t bytes)
{
    std::string text;
    const std::pair<int64_t, const char*> units[] = {{GB, "G"}, {MB, "M"}, {KB, "K"}};
    for (const auto& unit : units) {
        if (bytes > unit.first) {
            text += std::to_string(bytes / unit.first) + unit.second;
            bytes %= unit.first;
        }
    }
    if (bytes > 0) text += std::to_string(bytes) + "B";
    return text;
}

std::string CDownloadTaskManager::speedText(int64_t bytesPerSecond)
{
    // Example: 1536 gives K = 1 and B = 512, printed as 1 + 512 / 1024 = 1.5K; only the next
    // smaller part becomes the fraction.
    if (bytesPerSecond == 0) return "0.00B";
    // The parts of the size text: G, M, K and B.
    int64_t parts[4] = {0, 0, 0, 0};
    int64_t rest = bytesPerSecond;
    const int64_t units[3] = {GB, MB, KB};
    for (int i = 0; i < 3; ++i) {
        if (rest > units[i]) {
            parts[i] = rest / units[i];
            rest %= units[i];
        }
    }
    parts[3] = rest;
    const char* letters = "GMKB";
    std::ostringstream out;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] > 0) {
            out << static_cast<double>(parts[i]) + cutToTwoDecimals(static_cast<double>(parts[i + 1]) / 1024.0)
                << letters[i];
            return out.str();
        }
    }
    // Below 1025 bytes the plain count is printed, so 1024 gives 1024B.
    out << parts[3] << "B";
    return out.str();
}
