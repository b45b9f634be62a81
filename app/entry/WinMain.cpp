// korvane-setup.exe and mirelda-setup.exe: the GUI entry of the Windows build.
#include "app/SetupMain.h"
#include "uikit/Win32Host.h"

struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__*, HINSTANCE__*, wchar_t* commandLine, int)
{
    // The host also lets the kit find the skin archive among the executable's resources.
    std::unique_ptr<uikit::Win32Host> host = uikit::Win32Host::Create();
    if (!host) return 0;
    return RunSetup(commandLine != nullptr ? commandLine : L"");
}
