// What one copy of the test installer does, as "key=value" items separated by ',' or ';':
//   exit=N       end with exit code N and install nothing
//   sleep=S      wait S seconds before installing (longer than the setup waits: a time-out)
//   name=TEXT    the product's name: the uninstall entry "{TEXT}_is1" (NSIS: "TEXT")
//   product=FILE the product's file name in the install folder
//   version=V    DisplayVersion of the uninstall entry
// The text comes from a file beside the installer ("<installer>.behaviour"), else from the last
// marker in the installer's image (the build puts one there), else the defaults.
#pragma once

#include <string>

namespace testinstaller {

// The marker's opening, split so that this text itself never reads as a marker.
constexpr char MarkerHead[] = "KORVANE-TESTINSTALLER-";
constexpr char MarkerTail[] = "BEHAVIOUR:";
constexpr char MarkerEnd[] = "|";

struct InstallerBehaviour {
    int exitCode = 0;
    int sleepSeconds = 0;
    std::wstring productName = L"Veskarodin Korvane";
    std::wstring productFile = L"Ravelmoor.exe";
    std::wstring version = L"1.0.0.0";
    std::string source;  // the text it was read from, for the log
};

// False on an unknown key or a bad number.
bool ParseInstallerBehaviour(const std::string& text, InstallerBehaviour* behaviour);

// The text of the last marker in `image`, or "" when it holds none.
std::string FindBehaviourMarker(const std::string& image);

}  // namespace testinstaller
