// Network facts and the service client's plain HTTP GET.
#pragma once

#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

struct ProxySettings {
    bool autoDetect = false;
    std::wstring autoConfigUrl;
    std::wstring proxy;
    std::wstring proxyBypass;
    Win32Error error = 0;  // GetLastError after the query
};

struct HttpGetRequest {
    std::string url;
    std::string headers;          // "Name: value" lines joined by CR LF, none after the last
    unsigned long timeoutMs = 0;  // connect, send and receive time-outs; 0: the system's
};

struct HttpGetResult {
    bool opened = false;       // InternetOpenUrlA succeeded (a connection and a response)
    unsigned long status = 0;  // HTTP status code
    std::string body;
    Win32Error error = 0;
};

class Network {
public:
    virtual ~Network() = default;
    // SensApi IsNetworkAlive.
    virtual bool isAlive() = 0;
    // InternetGetConnectedState's INTERNET_CONNECTION_PROXY flag.
    virtual bool connectedThroughProxy() = 0;
    // GetAdaptersInfo: the 6-byte address of the first adapter on a PCI bus ("PCI" in its description) or
    // of the first wireless one; virtual adapters are passed over. False when there is none.
    virtual bool firstAdapterMac(uint8_t mac[6]) = 0;
    // WinHttpGetIEProxyConfigForCurrentUser.
    virtual bool ieProxy(ProxySettings* settings) = 0;
    // WinINet GET (reload, no cache write, pragma no-cache). TLS peers are verified.
    virtual HttpGetResult httpGet(const HttpGetRequest& request) = 0;
};

inline Network& network()
{
    return Service<Network>::get();
}

}  // namespace platform
