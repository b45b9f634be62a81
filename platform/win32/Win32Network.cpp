// Network facts (SensApi, WinINet, IP Helper, WinHTTP) and the service client's GET through WinINet.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.h"
#include "Win32Handles.h"
#include "Win32IeProxy.h"

namespace platform {
namespace {

struct CloseInternetHandle {
    void operator()(HINTERNET h) const { ::InternetCloseHandle(h); }
};
using UniqueInternetHandle = win32::UniqueResource<HINTERNET, CloseInternetHandle>;
// Frees the GetAdaptersInfo buffer, which comes from std::malloc, with std::free.
struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
};
using UniqueMalloc = std::unique_ptr<void, FreeMemory>;

// Bytes asked for in each InternetReadFile call (16384); the body grows by at most this much per
// pass.
constexpr DWORD ReadChunk = 16 * 1024;
constexpr UINT IfTypeIeee80211 = 71;  // IF_TYPE_IEEE80211: wireless adapters

// WinINet would also open ftp: and file: URLs; the service client speaks http and https only.
bool isHttpUrl(const std::string& url)
{
    for (const char* scheme : {"http://", "https://"})
        if (url.size() >= std::strlen(scheme) && ::_strnicmp(url.c_str(), scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

class Win32Network final : public Network {
public:
    // sensapi.dll has no import library; it is loaded on first use and kept.
    bool isAlive() override
    {
        using IsNetworkAliveFn = BOOL(WINAPI*)(LPDWORD);
        // A function-local static is initialised once, and the library is never freed, so the
        // pointer stays valid for the whole process.
        static const IsNetworkAliveFn isNetworkAlive = [] {
            HMODULE sensapi = ::LoadLibraryW(L"sensapi.dll");
            return sensapi ? reinterpret_cast<IsNetworkAliveFn>(
                                 reinterpret_cast<void*>(::GetProcAddress(sensapi, "IsNetworkAlive")))
                           : nullptr;
        }();
        if (!isNetworkAlive) return true;  // cannot tell: never stop a download on that
        DWORD flags = 0;
        return isNetworkAlive(&flags) != FALSE;
    }

    // Only the proxy bit matters, so the call's own result is not used. If nothing is written,
    // flags stays 0 and the answer is false.
    bool connectedThroughProxy() override
    {
        DWORD flags = 0;
        ::InternetGetConnectedState(&flags, 0);
        return (flags & INTERNET_CONNECTION_PROXY) != 0;
    }

    // The first adapter on a PCI bus or a wireless one with a 6-byte address; virtual adapters
    // (VPN, loopback, tunnels) are passed over. The console lines are for the debug console.
    bool firstAdapterMac(uint8_t mac[6]) override
    {
        // Two-pass sizing: first ask with room for one entry. ERROR_BUFFER_OVERFLOW writes the
        // needed size into `size`, and reset frees the small buffer when it takes the larger one.
        ULONG size = sizeof(IP_ADAPTER_INFO);
        UniqueMalloc buffer(std::malloc(size));
        if (buffer && ::GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(buffer.get()), &size) == ERROR_BUFFER_OVERFLOW) {
            buffer.reset(std::malloc(size));
        }
        if (!buffer) {
            std::printf("Error allocating memory needed to call GetAdaptersinfo\n");
            return false;
        }
        // This repeats the query even when the first call already fitted, so rc always comes from
        // the final buffer.
        const DWORD rc = ::GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
        if (rc != ERROR_SUCCESS) {
            std::printf("GetAdaptersInfo failed with error: %d\n", static_cast<int>(rc));
            return false;
        }
        // The Next pointers point into the buffer, so the buffer must outlive this loop.
        for (auto* a = static_cast<IP_ADAPTER_INFO*>(buffer.get()); a; a = a->Next) {
            // "PCI" is matched case-sensitively anywhere in the description text.
            const bool qualifies = std::strstr(a->Description, "PCI") != nullptr || a->Type == IfTypeIeee80211;
            if (qualifies && a->AddressLength == 6) {
                std::memcpy(mac, a->Address, 6);
                return true;
            }
            std::printf("\n");
        }
        return false;
    }

    bool ieProxy(ProxySettings* settings) override { return win32::readIeProxy(settings); }

    HttpGetResult httpGet(const HttpGetRequest& request) override
    {
        HttpGetResult result;
        // The scheme is rejected before any WinINet handle is opened, using WinINet's own
        // unrecognised-scheme error code.
        if (!isHttpUrl(request.url)) {
            result.error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
            return result;
        }
        // A fresh agent for every request (milliseconds since boot).
        char agent[32];
        std::snprintf(agent, sizeof(agent), "Agent%ld", static_cast<long>(::GetTickCount()));
        const DWORD access =
            connectedThroughProxy() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
        UniqueInternetHandle session(::InternetOpenA(agent, access, nullptr, nullptr, 0));
        if (!session) {
            result.error = ::GetLastError();
            return result;
        }
        // A timeout of 0 keeps WinINet's defaults; otherwise one value is used for connecting,
        // sending and receiving.
        if (request.timeoutMs != 0) {
            DWORD timeout = request.timeoutMs;
            for (DWORD option :
                 {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
                ::InternetSetOptionW(session.get(), option, &timeout, sizeof(timeout));
            }
        }
        // No INTERNET_FLAG_IGNORE_CERT_* flag: HTTPS peers are verified by the system.
        const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
        // Declared after session, so it is destroyed and closed before the session handle. Headers
        // are passed as null when empty, with their length otherwise.
        UniqueInternetHandle url(::InternetOpenUrlA(session.get(), request.url.c_str(),
                                                    request.headers.empty() ? nullptr : request.headers.c_str(),
                                                    static_cast<DWORD>(request.headers.size()), flags, 0));
        if (!url) {
            result.error = ::GetLastError();
            return result;
        }
        // From here on, a failure keeps opened true and sets error. The status, once read, stays
        // in the result.
        result.opened = true;

        DWORD status = 0;
        DWORD length = sizeof(status);
        // HTTP_QUERY_FLAG_NUMBER makes the status arrive as a DWORD instead of text, so `length`
        // is sizeof(DWORD).
        if (!::HttpQueryInfoW(url.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr)) {
            result.error = ::GetLastError();
            return result;
        }
        result.status = status;

        std::vector<char> chunk(ReadChunk);
        // A successful read of 0 bytes marks the end. On a read error, the body read so far stays
        // in result.body.
        for (;;) {
            DWORD read = 0;
            if (!::InternetReadFile(url.get(), chunk.data(), ReadChunk, &read)) {
                result.error = ::GetLastError();
                return result;
            }
            if (read == 0) break;
            result.body.append(chunk.data(), read);
        }
        return result;
    }
};

}  // namespace

// On this platform, the Network service is the Win32Network held by processLifetime.
template <>
Network& defaultService<Network>()
{
    return processLifetime<Win32Network>();
}

}  // namespace platform
