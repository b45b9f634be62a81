// The failed page's link to the installation package, opened in the user's browser.
#include <string>

#include "app/RunLog.h"

#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "app/SafeNames.h"
#include "platform/process.h"
#include "src/FuntionImpl.h"

// The package link of the failed page: the URL in use, else the first candidate of the kind the
// downloader type uses. Only a web address goes to the browser.
void InstallUIMainWnd::OpenAdviceUrl()
{
    std::wstring url = GetDownloadUrl();
    if (url.empty() && descriptor != nullptr) {
        const int type = descriptor->Downloader_type;
        for (const std::wstring& candidate : descriptor->downloadUrls) {
            const bool cdn = FuntionImpl::IsCdnUrlW(candidate);
            if (((type == 1 || type == 3) && !cdn) || (type == 2 && cdn)) {
                url = candidate;
                break;
            }
        }
    }
    if (url.empty() || !IsHttpUrl(url)) return;
    LOG(INFO) << " Open Advice Url: " << FuntionImpl::WideToAnsi(url.c_str());
    platform::processes().shellOpen(url, L"");
}
