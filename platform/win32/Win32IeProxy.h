// The user's Internet Explorer proxy settings. Apart from Win32Network because winhttp.h and
// wininet.h cannot share a translation unit.
#pragma once

#include "platform/network.h"

namespace platform {
namespace win32 {

bool readIeProxy(ProxySettings* settings);  // WinHttpGetIEProxyConfigForCurrentUser

}  // namespace win32
}  // namespace platform
