// Stand-ins for the URL choice and the installer command line until their own files come; each
// does the least its caller needs. Removed when those files land.
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "src/FuntionImpl.h"

std::wstring InstallUIMainWnd::checkRemotePath(std::vector<std::wstring> candidates, int)
{
    for (const std::wstring& url : candidates)
        if (!FuntionImpl::IsCdnUrlW(url)) return url;
    return std::wstring();
}

std::wstring InstallUIMainWnd::GetCnetDownloadUrl(std::wstring& link)
{
    link.clear();
    return link;
}

bool InstallUIMainWnd::IncreaseRequestTooMuchTimes()
{
    return false;
}

std::vector<std::wstring> InstallUIMainWnd::GetDownloadUrls()
{
    return descriptor != nullptr ? descriptor->downloadUrls : std::vector<std::wstring>();
}

void InstallUIMainWnd::AppendDownloadUrl(const std::wstring& url)
{
    if (descriptor != nullptr) descriptor->downloadUrls.push_back(url);
}

std::wstring InstallUIMainWnd::GetInstallerCommandLine()
{
    std::wstring folder;
    GetInstallPath(folder);
    return L" /VERYSILENT /SP- /NORESTART /DIR=\"" + folder + L"\\\"";
}

int InstallUIMainWnd::SetProductLanguage()
{
    return 0;
}
