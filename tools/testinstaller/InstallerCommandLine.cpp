/*
 * Splits a raw command line into words and sorts each into the fields of InstallerCommandLine. The
 * switches seen decide whether it reads as Inno Setup or NSIS. Switch names match without regard
 * to case, values keep theirs, and any word matching no switch lands in rejected, which makes
 * usable() false.
 */
#include "InstallerCommandLine.h"

#include <cwctype>

namespace testinstaller {
namespace {

// The words of the line; a word's quotation marks are dropped, the blanks inside them kept.
std::vector<std::wstring> SplitWords(const std::wstring& raw, std::wstring* nsisFolder)
{
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < raw.size()) {
        while (i < raw.size() && std::iswspace(raw[i])) ++i;
        if (i >= raw.size()) break;
        // From "/D=" on, everything, blanks and quotes included, is the folder with trailing
        // blanks cut; the placeholder word "/D=" tells the caller to use it.
        if (raw.compare(i, 3, L"/D=") == 0) {
            // NSIS: the folder runs to the end of the line.
            std::wstring rest = raw.substr(i + 3);
            while (!rest.empty() && std::iswspace(rest.back())) rest.pop_back();
            *nsisFolder = rest;
            words.push_back(L"/D=");
            break;
        }
        std::wstring word;
        bool quoted = false;
        // A quote toggles quoted mode and is dropped, so /DIR="C:\My App\" becomes the single word
        // /DIR=C:\My App\.
        for (; i < raw.size() && (quoted || !std::iswspace(raw[i])); ++i) {
            if (raw[i] == L'"') {
                quoted = !quoted;
            } else {
                word += raw[i];
            }
        }
        words.push_back(word);
    }
    return words;
}

bool TakeValue(const std::wstring& word, const wchar_t* name, std::wstring* value)
{
    const std::wstring prefix = std::wstring(name) + L"=";
    if (word.size() < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        // Only the word is upper-cased, so name must be in capitals, as each call here passes it.
        if (static_cast<wchar_t>(std::towupper(word[k])) != prefix[k]) return false;
    }
    *value = word.substr(prefix.size());
    return true;
}

bool IsSwitch(const std::wstring& word, const wchar_t* name)
{
    std::wstring upper;
    for (wchar_t c : word) upper += static_cast<wchar_t>(std::towupper(c));
    return upper == name;
}

}  // namespace

InstallerCommandLine ParseInstallerCommandLine(const std::wstring& raw)
{
    InstallerCommandLine line;
    std::wstring nsisFolder;
    std::vector<std::wstring> words = SplitWords(raw, &nsisFolder);
    // A leading word not starting with '/' is taken as the program's name and dropped; an empty
    // first word stays and ends up rejected.
    if (!words.empty() && !words.front().empty() && words.front()[0] != L'/') words.erase(words.begin());
    bool inno = false;
    bool nsis = false;
    for (const std::wstring& word : words) {
        std::wstring value;
        if (IsSwitch(word, L"/VERYSILENT") || IsSwitch(word, L"/SP-")) {
            inno = true;
            line.silent = line.silent || IsSwitch(word, L"/VERYSILENT");
        } else if (IsSwitch(word, L"/S")) {
            nsis = true;
            line.silent = true;
        } else if (IsSwitch(word, L"/NORESTART")) {
            line.noRestart = true;
        } else if (word == L"/D=") {
            nsis = true;
            line.folder = nsisFolder;
        } else if (TakeValue(word, L"/DIR", &value)) {
            inno = true;
            line.folder = value;
        } else if (TakeValue(word, L"/LANG", &value)) {
            line.language = value;
        } else if (TakeValue(word, L"/LOG", &value)) {
            line.logFile = value;
        } else {
            line.rejected.push_back(word);
        }
    }
    // The form is set only when exactly one kind was signalled; a line mixing /S with /DIR= stays
    // Unknown.
    if (inno != nsis) line.form = inno ? InstallerForm::Inno : InstallerForm::Nsis;
    if (line.form == InstallerForm::Nsis && (!line.language.empty() || !line.logFile.empty())) {
        line.rejected.push_back(L"/LANG or /LOG");
    }
    while (line.folder.size() > 3 && line.folder.back() == L'\\') line.folder.pop_back();
    return line;
}

}  // namespace testinstaller
