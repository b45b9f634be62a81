#pragma once
// A small libcurl client for checking the test server from the outside.
#include <string>
#include <vector>

#include <curl/curl.h>

#include "HttpMessage.h"

struct FetchOptions {
    std::string method = "GET";  // GET, HEAD or POST
    std::string range;           // CURLOPT_RANGE text, e.g. "0-99", "-10"
    std::string postBody;
    std::vector<std::string> headers;  // "Name: value"
    bool follow = false;
    long maxRedirects = 10;
    long timeoutMs = 0;  // 0 = none
    std::string caFile;  // peer verification is always on
};

struct FetchResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headerText;            // every header block received, as sent
    testsupport::HttpHeaders headers;  // the last block's header lines
    long redirects = 0;
    std::string effectiveUrl;

    std::string header(const std::string& name) const { return testsupport::headerValue(headers, name); }
};

// With a handle the connection may be reused from one call to the next.
FetchResult fetch(const std::string& url, const FetchOptions& options = {}, CURL* handle = nullptr);

class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return handle_; }

private:
    CURL* handle_;
};
