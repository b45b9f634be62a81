/*
 * Runs one libcurl easy transfer per fetch call and collects the answer in a FetchResult. onBody
 * appends body chunks, and onHeader keeps every raw header line while rebuilding the parsed header
 * list. Both callbacks reach the result through the WRITEDATA and HEADERDATA pointers that fetch
 * sets, so the result must outlive curl_easy_perform. libcurl's process-wide init runs once,
 * whether CurlHandle's constructor or fetch gets there first. A caller's handle is reset before
 * each use, so no option from an earlier call carries over.
 */
#include "CurlFetch.h"

#include <mutex>

namespace {

// curl_global_init is not thread-safe, and tests call fetch from several threads at once;
// call_once lets the first caller run it and makes the others wait.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    // Returning anything but size * count makes libcurl abort the transfer with a write error.
    static_cast<FetchResult*>(user)->body.append(data, size * count);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* result = static_cast<FetchResult*>(user);
    const std::string line(data, size * count);
    result->headerText += line;
    // Each header block, including every redirect hop's, starts with a status line, so clearing
    // here leaves only the last block in headers while headerText keeps them all.
    if (line.compare(0, 5, "HTTP/") == 0) {
        result->headers.clear();
    } else {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
            // Strips the trailing CRLF, so "Content-Length: 100\r\n" yields "100".
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.pop_back();
            result->headers.emplace_back(line.substr(0, colon), value);
        }
    }
    return size * count;
}

}  // namespace

CurlHandle::CurlHandle()
{
    globalInit();
    handle_ = curl_easy_init();
}

CurlHandle::~CurlHandle()
{
    curl_easy_cleanup(handle_);
}

FetchResult fetch(const std::string& url, const FetchOptions& options, CURL* handle)
{
    globalInit();
    CurlHandle own;
    CURL* h = handle ? handle : own.get();
    // A reset clears the previous call's options but keeps the handle's open connections for
    // reuse.
    curl_easy_reset(h);
    FetchResult result;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &result);
    // An empty proxy plus "*" for no-proxy stops proxy environment variables from rerouting
    // loopback requests.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.method == "HEAD") curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (options.method == "POST") {
        // With the size set, the body is sent as that many bytes rather than up to the first NUL;
        // libcurl does not copy it here.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.postBody.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, options.postBody.data());
    }
    if (!options.range.empty()) curl_easy_setopt(h, CURLOPT_RANGE, options.range.c_str());
    if (options.follow) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
    }
    if (options.timeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_slist* list = nullptr;
    for (const auto& line : options.headers) list = curl_slist_append(list, line.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);

    result.code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &result.redirects);
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.effectiveUrl = effective;
    // Detaches the list before freeing it, so a reused handle keeps no pointer into freed memory.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    return result;
}
