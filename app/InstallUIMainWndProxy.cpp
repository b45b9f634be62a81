// The user's proxy settings, logged for support: the downloads do not use them.
#include "app/RunLog.h"
#include "app/InstallUIMainWnd.h"
#include "platform/network.h"
#include "src/FuntionImpl.h"

// Logs whether the read worked and each non-empty setting, then returns the 1-based position of
// the last non-empty one among auto-config URL, proxy and bypass list, or 0 when all three are
// empty: with only proxy and bypass set it returns 3.
int InstallUIMainWnd::GetIEProxyConfig()
{
    platform::ProxySettings settings;
    const bool read = platform::network().ieProxy(&settings);
    LOG(INFO) << " Get proxy: " << (read ? 1 : 0) << ", " << settings.error;
    int result = 0;
    const struct {
        const std::wstring& text;
        const char* line;
    } parts[] = {
        {settings.autoConfigUrl, " Proxy info1: "},
        {settings.proxy, " Proxy info2: "},
        {settings.proxyBypass, " Proxy info3: "},
    };
    for (int i = 0; i < 3; ++i) {
        if (parts[i].text.empty()) continue;
        result = i + 1;
        LOG(INFO) << parts[i].line << FuntionImpl::WideToAnsi(parts[i].text.c_str());
    }
    return result;
}
