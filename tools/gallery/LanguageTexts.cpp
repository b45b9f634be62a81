/*
 * Reads one language's texts from the skin archive. Load builds the language file's control tree
 * and collects every named Label under the install and message pages into a per-page map, plus a
 * list that keeps first-seen order. Get and Keys read those, returning empty results for unknown
 * pages or keys. The static helpers map a language index to its file, licence control, word and
 * licence height.
 */
#include "LanguageTexts.h"

#include <memory>

#include "src/LanguageIndex.h"
#include "uikit/Archive.h"
#include "uikit/Control.h"
#include "uikit/DialogBuilder.h"

namespace {

// Height of the licence text per language, in LanguageIndex order (the language switch's table).
const int LicenseHeights[LanguageCount] = {1370, 1320, 1095, 1440, 1485, 1410, 1445, 1295, 1195, 1345,
                                           1095, 1175, 1485, 1370, 1370, 1370, 1175, 1410, 1410, 1410};

}  // namespace

bool LanguageTexts::ReadsRightToLeft(int index)
{
    return ::ReadsRightToLeft(index);
}

std::wstring LanguageTexts::FileName(int index)
{
    const wchar_t* name = LanguageFileName(index);
    return name ? name : L"";
}

std::wstring LanguageTexts::LicenseControl(int index)
{
    const wchar_t* name = LicenseControlName(index);
    return name ? name : L"";
}

std::wstring LanguageTexts::Word(int index)
{
    std::wstring license = LicenseControl(index);
    // An empty control name stays empty instead of reaching substr; for example, license_xx gives
    // xx.
    return license.empty() ? license : license.substr(8);  // after "license_"
}

int LanguageTexts::LicenseHeight(int index)
{
    // Indices outside the language range give 0 instead of reading past the table.
    return IsLanguageIndex(index) ? LicenseHeights[index] : 0;
}

bool LanguageTexts::Load(const uikit::Archive& archive, int index, std::wstring* error)
{
    // Cleared first, so a failed load keeps no texts from an earlier language.
    pages_.clear();
    order_.clear();
    if (!IsLanguageIndex(index)) {
        if (error) *error = L"no language " + std::to_wstring(index);
        return false;
    }
    uikit::DialogBuilder builder;
    std::unique_ptr<uikit::Control> root = builder.Create(L"language\\" + FileName(index), &archive);
    if (!root) {
        if (error) *error = builder.GetLastError();
        return false;
    }
    for (const wchar_t* page : {L"install_page", L"message_page"}) {
        uikit::Control* container = root->FindControl(page);
        // A page missing from the file is skipped and gets no entry, so Get and Keys return empty
        // for it.
        if (!container) continue;
        auto& texts = pages_[page];
        auto& order = order_[page];
        container->ForEach([&](uikit::Control* c) {
            if (c == container || c->GetName().empty() || c->GetClass() != L"Label") return;
            // A duplicate name keeps its first text and appears only once in the order.
            if (texts.emplace(c->GetName(), c->GetText()).second) order.push_back(c->GetName());
        });
    }
    return true;
}

std::wstring LanguageTexts::Get(const std::wstring& page, const std::wstring& key) const
{
    auto p = pages_.find(page);
    if (p == pages_.end()) return std::wstring();
    auto k = p->second.find(key);
    return k == p->second.end() ? std::wstring() : k->second;
}

const std::vector<std::wstring>& LanguageTexts::Keys(const std::wstring& page) const
{
    static const std::vector<std::wstring> none;
    auto it = order_.find(page);
    return it == order_.end() ? none : it->second;
}
