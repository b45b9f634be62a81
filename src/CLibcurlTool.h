// One libcurl easy handle and the HTTP(S) transfers the setup makes with it: header probes, page
// fetches, form posts and the ranged GET of a download task.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <curl/curl.h>

class CDownloadThread;

class CLibcurlTool {
public:
    CLibcurlTool();
    // Works on handles the caller keeps (a download worker's): options start afresh, while live
    // connections (held by the multi handle) and TLS sessions of earlier transfers are kept for reuse.
    CLibcurlTool(CURL* kept, CURLM* keptMulti);
    ~CLibcurlTool();
    CLibcurlTool(const CLibcurlTool&) = delete;
    CLibcurlTool& operator=(const CLibcurlTool&) = delete;

    // libcurl's process-wide set-up, once, before any thread uses a handle.
    static void globalInit();

    // A transfer gives up (CURLE_ABORTED_BY_CALLBACK) within a short poll once `stop` says so,
    // whether or not the server sends anything.
    void setStop(std::function<bool()> stop) { stop_ = std::move(stop); }

    // Headers only (headersOnly 1: the header blocks of every response on the redirect path) or the
    // body; at most (to - from) bytes are received and kept in `out`: a longer answer is cut there and
    // its transfer ended, which counts as success.
    CURLcode httpRequest(const char* url, int64_t from, int64_t to, int headersOnly, std::string& out);
    CURLcode getHeader(const char* url, std::string& headers);
    CURLcode getContent(const char* url, int64_t from, int64_t to, std::string& body);
    // The ranged GET of the worker's task: bytes from..to (inclusive) into the shared output file.
    CURLcode httpDownloadContent(const char* url, int64_t from, int64_t to, CDownloadThread* worker);
    // Form POST on a handle of its own; the answer is appended to `answer`. The peer is verified
    // against the system's roots, or against caFile when one is given. 2 when no handle could be made.
    int httpPost(std::string url, std::string fields, std::string* answer, const char* caFile);

    // Logs the text of a libcurl result; always 1.
    static int figureError(CURLcode code);

private:
    // curl_easy_perform, with the stop looked at between polls.
    CURLcode perform();

    CURL* curl_;
    bool owned_;
    CURLM* multi_ = nullptr;
    bool ownsMulti_ = false;
    std::function<bool()> stop_;
};

// libcurl write callbacks: append to a std::string.
size_t writeStreamFunc(void* data, size_t size, size_t count, void* stream);
size_t writeStringFunc(void* data, size_t size, size_t count, void* text);
