#include <windows.h>
#include <winhttp.h>

#include "Win32IeProxy.h"

namespace platform {
namespace win32 {
namespace {

// The configuration's strings belong to the caller and are freed with GlobalFree.
std::wstring takeGlobalString(LPWSTR text)
{
    if (!text) return {};
    std::wstring copy(text);
    ::GlobalFree(text);
    return copy;
}

}  // namespace

bool readIeProxy(ProxySettings* settings)
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config;
    ZeroMemory(&config, sizeof(config));
    const BOOL read = ::WinHttpGetIEProxyConfigForCurrentUser(&config);
    settings->error = ::GetLastError();
    if (!read) return false;
    settings->autoDetect = config.fAutoDetect != FALSE;
    settings->autoConfigUrl = takeGlobalString(config.lpszAutoConfigUrl);
    settings->proxy = takeGlobalString(config.lpszProxy);
    settings->proxyBypass = takeGlobalString(config.lpszProxyBypass);
    return true;
}

}  // namespace win32
}  // namespace platform
