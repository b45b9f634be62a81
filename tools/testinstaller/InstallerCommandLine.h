// The command line the test installer accepts, read the way the installers it stands in for read
// theirs: words split at blanks, a quotation mark opens or closes a quoted run (a backslash escapes
// nothing), and a leading word that is not a switch is the program's own name.
//   Inno Setup: /VERYSILENT /SP- /NORESTART /DIR="folder\" /LANG=xx [/LOG="file"]
//   NSIS:       /S /NORESTART /D=folder   (/D= takes the rest of the line, blanks included)
#pragma once

#include <string>
#include <vector>

namespace testinstaller {

enum class InstallerForm { Unknown, Inno, Nsis };

struct InstallerCommandLine {
    InstallerForm form = InstallerForm::Unknown;
    std::wstring folder;  // without a closing backslash
    std::wstring language;
    std::wstring logFile;  // empty: no log
    bool silent = false;
    bool noRestart = false;
    std::vector<std::wstring> rejected;  // words no installer of that kind would take

    bool usable() const { return form != InstallerForm::Unknown && !folder.empty() && rejected.empty(); }
};

InstallerCommandLine ParseInstallerCommandLine(const std::wstring& raw);

}  // namespace testinstaller
