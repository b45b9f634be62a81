#include "net/CurlSetup.h"

#include <mutex>

#include <openssl/ssl.h>

#include "platform/tls.h"

namespace {

constexpr const char* AllowedProtocols = "http,https";

// TLS sessions and resolved names, shared by every handle of the process: a new connection to a host
// seen before resumes its TLS session instead of a full handshake.
class SharedData {
public:
    SharedData() : share_(curl_share_init())
    {
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedData::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedData::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    SharedData(const SharedData&) = delete;
    SharedData& operator=(const SharedData&) = delete;

    CURLSH* handle() const { return share_; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<SharedData*>(self)->mutexes_[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<SharedData*>(self)->mutexes_[data].unlock();
    }

    std::mutex mutexes_[CURL_LOCK_DATA_LAST];
    CURLSH* const share_;
};

CURLSH* sharedData()
{
    // Never destroyed: handles of senders still running at exit keep using it.
    static SharedData* const shared = new SharedData();
    return shared->handle();
}

// libcurl turns TLS 1.2 session tickets off, so a server without a session cache (nginx's default)
// never resumes a shared session: every worker's connection would cost a full handshake.
CURLcode allowSessionTickets(CURL*, void* sslContext, void*)
{
    SSL_CTX_clear_options(static_cast<SSL_CTX*>(sslContext), SSL_OP_NO_TICKET);
    return CURLE_OK;
}

CURLcode useMachineRoots(CURL*, void* sslContext, void*)
{
    if (!platform::installTlsRoots(sslContext)) return CURLE_SSL_CACERT_BADFILE;
    return allowSessionTickets(nullptr, sslContext, nullptr);
}

}  // namespace

void EnsureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLcode PrepareCurlHandle(CURL* curl, const char* caFile)
{
    EnsureCurlGlobalInit();
    const CURLcode result = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    if (result != CURLE_OK) return result;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    if (CURLSH* share = sharedData()) curl_easy_setopt(curl, CURLOPT_SHARE, share);

    if (caFile) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, allowSessionTickets);
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
        return result;
    }
    if (platform::tlsRoots().nativeStore) {
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, allowSessionTickets);
        return result;
    }
    // The process's one store goes into each connection's context; libcurl parses no bundle itself.
    curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, useMachineRoots);
    return result;
}
