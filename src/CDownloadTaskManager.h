// The tasks of one remote file: the length probe, the cut into 1 MiB ranges, and the task file
// beside the download that lets an interrupted download resume.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "src/CTaskManager.h"
#include "src/HttpResponse.h"

// Results of loading and generating the tasks, and of a downloader's start.
enum errorcode {
    DownloadSuccess = 1,
    DownloadNoContentLength = 6,   // no length after five probes
    DownloadThreadsNotCreated = 7  // the output file could not be opened or a worker not started
};

// Verdicts of checkDownloadTask on a task file read from the disk.
enum taskfilecheck {
    TaskFileGood = 1,           // the tasks describe the file on the server and on the disk
    TaskFileLengthChanged = 2,  // the server's length is not the stored one (the second brand's check)
    TaskFileRefused = 3
};

class CDownloadTaskManager : public CTaskManager {
public:
    CDownloadTaskManager(const char* url, const char* localPath, const char* taskFilePath);

    // Resumes from the task file when it describes the file, else probes and cuts the file afresh.
    int loadDownloadTask(bool cdn, std::string eventName);
    // Probes the length (up to five tries) and makes the tasks. A non-empty event name sends the
    // "GetSize" event with the probes' outcomes.
    int generateDownloadTask(bool cdn, std::string eventName);
    // One probe: a header request from the URL given to the manager, following redirects; when it
    // finds the length, the URL its redirects led to becomes the manager's URL and what names the
    // file's version is kept. 0 when no length was found. `code` gets the result of the last header
    // request.
    int64_t getContentLength(CURLcode& code);
    // After the file changed on the server: every range starts again from zero, for the length a
    // new probe finds, else for the length known. False when the probe found none. The download
    // time is kept.
    bool startAgain();
    // A `taskfilecheck` verdict: good when the loaded tasks describe the file on the server and on
    // the disk, else refused; a brand whose profile says so tells a changed server length apart.
    int checkDownloadTask();
    int readTaskFile();
    // Writes the task file beside itself and renames it over the old one, after the data it
    // describes is on the disk. A manager without tasks leaves an existing file alone. Saves may
    // overlap: one that a later save has overtaken while it synced writes nothing.
    int saveTaskFile();
    int taskFileExists();
    int reset();
    int64_t addDownloadTime(int64_t milliseconds);

    static std::string sizeText(int64_t bytes);
    static std::string speedText(int64_t bytesPerSecond);

    int64_t contentLength() const { return contentLength_.load(); }
    int64_t downloadTime() const { return downloadTime_.load(); }
    const std::string& url() const { return url_; }
    const std::string& localPath() const { return localPath_; }
    const std::string& taskFilePath() const { return taskFilePath_; }

    // Called by saveTaskFile between taking the positions and writing them: puts the data they
    // describe on the disk; false skips the save.
    void setDataFlush(std::function<bool()> flush) { flushData_ = std::move(flush); }
    // Once `stop` says so, the probes give up at once and no further one starts.
    void setStop(std::function<bool()> stop) { stop_ = std::move(stop); }
    // The version of the file that the last probe to find the length saw.
    const http::FileVersion& version() const { return version_; }

private:
    bool stopped() const { return stop_ && stop_(); }
    // Up to five probes, 100 ms apart, each try's outcome added to `results`; 0 when none found the
    // length.
    int64_t probeLength(std::vector<std::string>* results);
    // The 1 MiB ranges of a file of `length` bytes, all to be fetched.
    void makeTasks(int64_t length);
    // Every number of the task file was read and lies where the checks can compute with it.
    bool numbersInRange();
    bool tasksDescribeFile(int64_t probedLength);
    // Whether a probed length can be downloaded here: within a sane bound and the free space of
    // the download's volume; logs why not.
    bool lengthFits(int64_t length);
    // The task file's text, as tinyxml2's document printer lays it out.
    void printTaskFile(FILE* file) const;
    // Prints the task file into `path`, leaving it flushed to the system; false when it cannot.
    bool printTaskFile(const std::wstring& path) const;
    void sendCdnStatusEvents(const std::string& headerText);
    bool overtaken(uint64_t save) const;

    std::string taskFilePath_;
    std::string url_;
    const std::string givenUrl_;
    http::FileVersion version_;
    std::string localPath_;
    std::atomic<int64_t> contentLength_{0};
    std::atomic<int64_t> downloadTime_{0};
    std::function<bool()> flushData_;
    std::function<bool()> stop_;
    // The saves begun so far, and the lock held while the task file is written.
    std::atomic<uint64_t> savesBegun_{0};
    std::mutex writeMutex_;
    bool numbersRead_ = true;
};
