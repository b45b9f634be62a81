// Stand-ins for the installer command line and the product language until their own file comes;
// each does the least its caller needs. Removed when that file lands.
#include "app/InstallUIMainWnd.h"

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
