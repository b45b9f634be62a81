// The texts of one language file of the skin archive, page by page, as the setup's windows read
// them: every Label of a page gives its name (the key) and its text.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace uikit {
class Archive;
}  // namespace uikit

class LanguageTexts {
public:
    static constexpr int LanguageCount = 20;  // LanguageIndex 0..19

    // File name, licence control and event word of a language index; empty outside 0..19.
    static std::wstring FileName(int index);
    static std::wstring LicenseControl(int index);
    static std::wstring Word(int index);
    // The language reads right to left (its windows' texts take that direction).
    static bool ReadsRightToLeft(int index);
    // Height of the licence text in the licence panel (before the panel's margin).
    static int LicenseHeight(int index);

    // Reads "language\<file>" of the archive; false with a reason when it cannot be built.
    bool Load(const uikit::Archive& archive, int index, std::wstring* error = nullptr);
    // The text of `key` on `page`, empty when either is missing.
    std::wstring Get(const std::wstring& page, const std::wstring& key) const;
    // The keys of a page in file order.
    const std::vector<std::wstring>& Keys(const std::wstring& page) const;

private:
    std::map<std::wstring, std::map<std::wstring, std::wstring>> pages_;
    std::map<std::wstring, std::vector<std::wstring>> order_;
};
