#include "src/CLibcurlTool.h"

#include <algorithm>
#include <utility>

#include <easylogging++.h>

#include "src/CDownloadThread.h"
#include "src/HttpResponse.h"
#include "net/CurlSetup.h"

namespace {

const char* const RangeUserAgent =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/62.0.3202.75 Safari/537.36";

// Ranged GET of one task: the whole request and its connection.
constexpr long RangeTimeoutSeconds = 10;
constexpr long RangeConnectTimeoutSeconds = 3;
// Header probes and page fetches: no request may hang on a silent server.
constexpr long ProbeConnectTimeoutSeconds = 10;
constexpr long ProbeLowSpeedSeconds = 20;  // below one byte a second for this long ends the request
// Form posts.
constexpr long PostConnectTimeoutSeconds = 8;
constexpr long PostTimeoutSeconds = 10;
constexpr long MaxRedirects = 5;
// A stopped transfer ends within this poll, even on a silent connection.
constexpr int StopPollMs = 50;
// Receive buffer of a ranged GET: large reads mean few callbacks and few writes per range.
constexpr long RangeReceiveBuffer = 256 * 1024;

// Peers are always verified (against the caller's CA file, or else the machine's roots) and only http
// and https are spoken. Returns the result of switching verification on, which the callers check before
// a transfer (a missing handle fails there).
CURLcode verifyPeers(CURL* curl, const char* caFile = nullptr)
{
    return PrepareCurlHandle(curl, caFile);
}

// The ranged GET's header lines go to the record of its final response.
size_t rangeHeaderFunc(char* line, size_t size, size_t count, void* response)
{
    const size_t length = size * count;
    static_cast<http::RangeResponse*>(response)->addHeaderLine(line, length);
    return length;
}

// A worker that is being destroyed gives up its transfer at once.
int rangeProgressFunc(void* worker, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CDownloadThread*>(worker)->abandoning() ? 1 : 0;
}

// The text of a header probe or a page fetch: no more than the caller looks at is received.
struct BoundedText {
    std::string text;
    size_t bound = 0;
    bool cut = false;  // more came than the bound: the transfer was ended on purpose
};

size_t boundedTextFunc(void* data, size_t size, size_t count, void* sink)
{
    auto* collected = static_cast<BoundedText*>(sink);
    const size_t length = size * count;
    const size_t room = collected->bound - collected->text.size();
    collected->text.append(static_cast<const char*>(data), std::min(room, length));
    if (length <= room) return length;
    collected->cut = true;
    return 0;  // ends the transfer (CURLE_WRITE_ERROR)
}

}  // namespace

size_t writeStreamFunc(void* data, size_t size, size_t count, void* stream)
{
    static_cast<std::string*>(stream)->append(static_cast<const char*>(data), size * count);
    return count;
}

size_t writeStringFunc(void* data, size_t size, size_t count, void* text)
{
    if (!data || !text) return static_cast<size_t>(-1);
    static_cast<std::string*>(text)->append(static_cast<const char*>(data), size * count);
    return count;
}

void CLibcurlTool::globalInit()
{
    // One set-up for the process, shared with the service client.
    EnsureCurlGlobalInit();
}

CLibcurlTool::CLibcurlTool() : curl_(nullptr), owned_(true)
{
    globalInit();
    curl_ = curl_easy_init();
}

CLibcurlTool::CLibcurlTool(CURL* kept, CURLM* keptMulti) : curl_(kept), owned_(false), multi_(keptMulti)
{
    if (curl_) curl_easy_reset(curl_);
}

CLibcurlTool::~CLibcurlTool()
{
    if (ownsMulti_) curl_multi_cleanup(multi_);
    if (owned_ && curl_) curl_easy_cleanup(curl_);
}

CURLcode CLibcurlTool::perform()
{
    if (!multi_) {
        multi_ = curl_multi_init();
        ownsMulti_ = multi_ != nullptr;
    }
    if (!multi_ || curl_multi_add_handle(multi_, curl_) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            // A kept multi handle's messages may have been read by another of its users: an end that
            // was never reported is no success.
            result = CURLE_FAILED_INIT;
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl_) result = message->data.result;
            break;
        }
        if (stop_ && stop_()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi_, nullptr, 0, StopPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi_, curl_);
    return result;
}

CURLcode CLibcurlTool::httpRequest(const char* url, int64_t from, int64_t to, int headersOnly, std::string& out)
{
    BoundedText collected;
    collected.bound = to > from ? static_cast<size_t>(to - from) : 0;
    curl_easy_setopt(curl_, CURLOPT_URL, url);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    if (headersOnly == 1) {
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl_, CURLOPT_HEADER, 1L);
    }
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, boundedTextFunc);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, ProbeConnectTimeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, ProbeLowSpeedSeconds);
    const CURLcode verify = verifyPeers(curl_);
    if (verify != CURLE_OK) {
        figureError(verify);
        return verify;
    }

    CURLcode result = perform();
    // The caller has all it asked for: ending the rest of a longer answer is no failure.
    if (result == CURLE_WRITE_ERROR && collected.cut) result = CURLE_OK;
    out = std::move(collected.text);
    if (result != CURLE_OK) figureError(result);
    return result;
}

CURLcode CLibcurlTool::getHeader(const char* url, std::string& headers)
{
    // The header text grows as needed; this only stops an endless stream of headers.
    constexpr int64_t HeaderTextLimit = 1 << 20;
    return httpRequest(url, 0, HeaderTextLimit, 1, headers);
}

CURLcode CLibcurlTool::getContent(const char* url, int64_t from, int64_t to, std::string& body)
{
    return httpRequest(url, from, to, 0, body);
}

CURLcode CLibcurlTool::httpDownloadContent(const char* url, int64_t from, int64_t to, CDownloadThread* worker)
{
    const std::string range = std::to_string(from) + "-" + std::to_string(to);
    LOG(INFO) << " Request Range: (" << worker->currentTask()->TaskId << ", " << static_cast<int32_t>(to - from) << ") "
              << range;

    curl_slist* headers = curl_slist_append(nullptr, RangeUserAgent);
    // The ranges must all come from the version the probe saw: another one answers with its whole body.
    const std::string ifRange = worker->transfer().version.ifRange();
    if (!ifRange.empty())
        if (curl_slist* more = curl_slist_append(headers, ("If-Range: " + ifRange).c_str())) headers = more;
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl_, CURLOPT_URL, url);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, downloadFunc);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, worker);
    curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, RangeReceiveBuffer);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, RangeTimeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, RangeConnectTimeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, RangeTimeoutSeconds);
    // Error pages never reach the file: libcurl ends such a transfer before its body.
    curl_easy_setopt(curl_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, rangeHeaderFunc);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &worker->transfer().response);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, rangeProgressFunc);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, worker);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    setStop([worker] { return worker->abandoning(); });
    const CURLcode verify = verifyPeers(curl_);
    if (verify != CURLE_OK) {
        figureError(verify);
        curl_slist_free_all(headers);
        return verify;
    }

    const CURLcode result = perform();
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (result != CURLE_OK) figureError(result);
    return result;
}

int CLibcurlTool::httpPost(std::string url, std::string fields, std::string* answer, const char* caFile)
{
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return 2;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fields.c_str());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeStringFunc);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    verifyPeers(curl, caFile);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, PostConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, PostTimeoutSeconds);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return static_cast<int>(result);
}

int CLibcurlTool::figureError(CURLcode code)
{
    const char* text = nullptr;
    switch (static_cast<int>(code)) {
    case 1: text = " ProtoControl Unsupport!"; break;
    case 2: text = " Init Failed!"; break;
    case 3: text = " Curl RemotePath Error"; break;
    case 4: text = " libcurl InitFailed\xA3\xACPlease Try again!"; break;
    case 5: text = " Cannt resovlve proxy!"; break;
    case 6: text = " cannt resovlve server!"; break;
    case 7: text = " Curl Connect Server Error"; break;
    case 8: text = " FTP\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xC7\xB7\xA8\xBB\xD8\xB8\xB4"; break;
    case 9: text = " Acess Denied!"; break;
    case 10: text = " FTP\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC"; break;
    case 11: text = " FTP\xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xD6\xAA\xBB\xD8\xB8\xB4"; break;
    case 12: text = " FTP\xC1\xAC\xBD\xD3\xB3\xAC\xCA\xB1"; break;
    case 13:
    case 14: text = " Curl unknow error!"; break;
    case 15: text = " \xC4\xDA\xB2\xBF\xB9\xCA\xD5\xCF"; break;
    case 16: text = " HTTP2\xB4\xED\xCE\xF3"; break;
    case 17: text = " FTP\xBB\xF1\xC8\xA1\xB4\xAB\xCA\xE4\xC0\xE0\xD0\xCD\xCA\xA7\xB0\xDC"; break;
    case 18: text = " \xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB5\xBB\xD8\xCE\xC4\xBC\xFE\xB4\xF3\xD0\xA1\xB7\xC7\xB7\xA8"; break;
    case 22: text = " HTTP\xC7\xEB\xC7\xF3\xB4\xED\xCE\xF3"; break;
    case 23: text = " \xBD\xD3\xCA\xD5\xCA\xFD\xBE\xDD\xB4\xED\xCE\xF3"; break;
    case 25: text = " \xC9\xCF\xB4\xAB\xCA\xFD\xBE\xDD\xB4\xED\xCE\xF3"; break;
    case 26: text = " \xB1\xBE\xB5\xD8\xCE\xC4\xBC\xFE\xB6\xC1\xC8\xA1\xB4\xED\xCE\xF3"; break;
    case 27: text = " \xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3"; break;
    case 28: text = " Curl Time out"; break;
    case 30: text = " FTP\xB6\xCB\xBF\xDA\xCA\xA7\xB0\xDC"; break;
    case 33: text = " \xC7\xEB\xC7\xF3\xB5\xC4\xCA\xFD\xBE\xDD\xB7\xB6\xCE\xA7\xB4\xED\xCE\xF3"; break;
    default: break;
    }
    if (text)
        LOG(INFO) << text;
    else
        LOG(INFO) << " Curl Else Error: " << static_cast<int>(code);
    return 1;
}
