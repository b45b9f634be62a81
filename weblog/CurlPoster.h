// The analytics post: one libcurl easy handle kept for the owner's life, so the connection and the
// cookies the collect endpoint sets are reused from one hit to the next. One post at a time.
#pragma once

#include <cstddef>
#include <string>

class CurlPoster {
public:
    CurlPoster();
    ~CurlPoster();
    CurlPoster(const CurlPoster&) = delete;
    CurlPoster& operator=(const CurlPoster&) = delete;

    // 0, or the libcurl code of the step that failed. header: one "Name: value" line or empty.
    int Post(const std::string& url, const std::string& header, const std::string& body);
    int GetStatus() const { return status_; }
    const std::string& Response() const { return response_; }

    static size_t WriteCallback(char* data, size_t size, size_t count, void* poster);

private:
    void SetOptions();

    std::string response_;
    int status_ = 200;
    void* handle_ = nullptr;  // CURL*
};
