/*
 * Wraps one libcurl easy handle that the constructor creates and configures once and that each
 * Post then reuses. Post sets the URL, an optional single header and the body for that call, runs
 * the transfer and records the HTTP status. WriteCallback is registered in SetOptions with this
 * object as its data pointer, and it appends every received chunk to response_. Post resets
 * status_ and response_ when it starts, so they describe only the most recent call.
 */
#include "weblog/CurlPoster.h"

#include <memory>

#include <curl/curl.h>

#include "weblog/WriteLogLine.h"
#include "net/CurlSetup.h"

namespace {

// ConnectTimeoutSeconds bounds only the connect phase and TotalTimeoutSeconds bounds the whole
// transfer. MaxRedirects caps how many redirects FOLLOWLOCATION will follow.
constexpr long ConnectTimeoutSeconds = 15;
constexpr long TotalTimeoutSeconds = 20;
constexpr long MaxRedirects = 5;

// Gives the header list made in Post an owner, so the list is freed on every return path, early
// failures included.
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using UniqueSlist = std::unique_ptr<curl_slist, SlistFree>;

}  // namespace

CurlPoster::CurlPoster()
{
    // Global init has to come before curl_easy_init. When the handle cannot be made, handle_ stays
    // null and SetOptions is skipped.
    EnsureCurlGlobalInit();
    handle_ = curl_easy_init();
    if (!handle_) {
        WriteLogLine("Failed to create CURL connection\n");
        return;
    }
    SetOptions();
}

void CurlPoster::SetOptions()
{
    CURL* curl = static_cast<CURL*>(handle_);
    // Cookies live in the handle only: no file in whatever folder the process was started from.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    PrepareCurlHandle(curl);
    // An empty encoding string makes libcurl offer every encoding it was built with and decode the
    // reply before WriteCallback sees it.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // The reporter's threads must never see a signal from name resolution.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    // Each checked option returns early on failure, which leaves every later option unset, the
    // write callback included. The redirect cap is set last and its result is not checked.
    CURLcode rc = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set connection time out [%d]\n", static_cast<int>(rc));
        return;
    }
    rc = curl_easy_setopt(curl, CURLOPT_TIMEOUT, TotalTimeoutSeconds);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set time out [%d]\n", static_cast<int>(rc));
        return;
    }
    rc = curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlPoster::WriteCallback);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set CURLOPT_WRITEFUNCTION [%d]\n", static_cast<int>(rc));
        return;
    }
    // Passing this as WRITEDATA ties the callback to this object. The destructor cleans up the
    // handle, so the handle cannot outlive the object.
    rc = curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set CURLOPT_WRITEDATA [%d]\n", static_cast<int>(rc));
        return;
    }
    rc = curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to CURLOPT_FOLLOWLOCATION [%d]\n", static_cast<int>(rc));
        return;
    }
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
}

CurlPoster::~CurlPoster()
{
    // handle_ is null only when curl_easy_init failed in the constructor.
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

int CurlPoster::Post(const std::string& url, const std::string& header, const std::string& body)
{
    CURL* curl = static_cast<CURL*>(handle_);
    // When Post returns before a transfer completes, status_ stays 200 and response_ stays empty,
    // so callers must check the return value before reading either.
    status_ = 200;
    response_.clear();

    // The return value is a CURLcode passed back as an int; 0 is CURLE_OK.
    CURLcode rc = curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (rc != CURLE_OK) return rc;

    // An empty header gives a null list, and setting a null list sends the request with no custom
    // headers.
    UniqueSlist headers(header.empty() ? nullptr : curl_slist_append(nullptr, header.c_str()));
    rc = curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set CURLOPT_HTTPHEADER [%d]\n", static_cast<int>(rc));
        return rc;
    }
    // The list is freed when this post ends; the handle must not keep pointing at it.
    struct ClearHeaders {
        CURL* curl;
        ~ClearHeaders() { curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr)); }
    } clearHeaders{curl};

    rc = curl_easy_setopt(curl, CURLOPT_POST, 1L);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set CURLOPT_POST [%d]\n", static_cast<int>(rc));
        return rc;
    }
    // The explicit size makes libcurl send exactly body.size() bytes instead of measuring the text
    // up to its first null byte. body must stay alive through curl_easy_perform, and the reference
    // parameter guarantees that.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    rc = curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to set CURLOPT_POSTFIELDS [%d]\n", static_cast<int>(rc));
        return rc;
    }
    // This call blocks until the transfer ends or the total timeout runs out.
    rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to perform request [%d]\n", static_cast<int>(rc));
        return rc;
    }
    long status = 0;
    rc = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK) {
        WriteLogLine("Failed to perform request [%d]\n", static_cast<int>(rc));
        return rc;
    }
    // The status is read only after a transfer completed, so a value such as 404 lands here while
    // Post still returns 0.
    status_ = static_cast<int>(status);
    return 0;
}

size_t CurlPoster::WriteCallback(char* data, size_t size, size_t count, void* poster)
{
    // libcurl delivers size*count bytes. Returning that full count marks the chunk as consumed;
    // any other value aborts the transfer with a write error.
    static_cast<CurlPoster*>(poster)->response_.append(data, size * count);
    return size * count;
}
