// The interface language: chosen at start-up from the user's UI language, selected in the combo,
// and applied to every text of the window from the skin archive's language files.
#include <memory>
#include <string>

#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "app/TextFormat.h"
#include "platform/system.h"
#include "src/CEventReporter.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/ContainerControl.h"
#include "uikit/DialogBuilder.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/Label.h"
#include "uikit/ListLabelElement.h"
#include "uikit/Text.h"

namespace {

// Each row maps a user UI language id to a country label for the report and to an index into the
// window's languages.
struct SystemLanguage {
    unsigned short langId;
    const char* country;
    LanguageIndex index;
};

// The table is searched in order and the first match wins. Several ids share one index; an id that
// is not listed falls back to index 0.
constexpr SystemLanguage SystemLanguages[] = {
    {0x0409, "America", 0},
    {0x0809, "Britain", 0},
    {0x0C09, "Australia", 0},
    {0x1009, "Canada", 0},
    {0x1409, "New Zealand", 0},
    {0x1809, "Ireland", 0},
    {0x1C09, "S. Africa", 0},
    {0x2009, "Jamaica", 0},
    {0x2409, "Caribbean", 0},
    {0x2809, "Belize", 0},
    {0x2C09, "Trinidad", 0},
    {0x0411, "Japan", 1},
    {0x0804, "China", 2},
    {0x040A, "Spain", 3},
    {0x080A, "Mexico", 3},
    {0x0C0A, "Spain", 3},
    {0x100A, "Guatemala", 3},
    {0x140A, "Costa Rica", 3},
    {0x180A, "Panama", 3},
    {0x1C0A, "Dominican Republic", 3},
    {0x200A, "Venezuela", 3},
    {0x240A, "Columbia", 3},
    {0x280A, "Peru", 3},
    {0x2C0A, "Argentina", 3},
    {0x300A, "Ecuador", 3},
    {0x340A, "Chile", 3},
    {0x380A, "Uruguay", 3},
    {0x3C0A, "Paraguay", 3},
    {0x400A, "bolivia", 3},
    {0x440A, "Salvatore", 3},
    {0x480A, "Honduras", 3},
    {0x4C0A, "Nicaragua", 3},
    {0x500A, "Puerto Rico", 3},
    {0x0407, "Germany", 4},
    {0x0807, "Switzerland", 4},
    {0x0C07, "Austria", 4},
    {0x1007, "Luxembourg", 4},
    {0x1407, "Liechtenstein", 4},
    {0x040C, "France", 5},
    {0x080C, "Belgium", 5},
    {0x0C0C, "Canada", 5},
    {0x100C, "Switzerland", 5},
    {0x140C, "Luxembourg", 5},
    {0x0419, "Russia", 6},
    {0x0416, "Brazil", 7},
    {0x0816, "Portugal", 7},
    {0x0401, "Arab", 8},
    {0x0410, "Italy", 9},
    {0x0810, "Swiss", 9},
    {0x0404, "Taiwan", 10},
    {0x0C04, "HongKong", 10},
    {0x0412, "Korea", 11},
    {0x0812, "Korea (Johab)", 11},
    {0x0413, "Dutch (Standard)", 12},
    {0x0813, "Dutch (Belgian)", 12},
    {0x0421, "Indonesia (Bahasa)", 13},
    {0x041F, "Turkey", 14},
    {0x0439, "India", 15},
    {0x041E, "Thailand", 16},
    {0x043E, "Malaysia", 17},
    {0x083E, "Brunei Darussalam", 17},
    {0x041D, "Sweden", 18},
    {0x081D, "Finland", 18},
    {0x0405, "Czech Republic", 19},
};

// Each entry holds the report label for a switch and the height of the licence text.
struct LanguageSwitch {
    const char* eventLabel;
    int licenceHeight;
};

// Indexed by LanguageIndex; the rows follow the same order as the names in LanguageEnglishName.
constexpr LanguageSwitch LanguageSwitches[LanguageCount] = {
    {"ChangeLanguageToEnglish", 1370},    {"ChangeLanguageToJapanese", 1320},    {"ChangeLanguageToChinese", 1095},
    {"ChangeLanguageToSpanish", 1440},    {"ChangeLanguageToGerman", 1485},      {"ChangeLanguageToFrench", 1410},
    {"ChangeLanguageToRussian", 1445},    {"ChangeLanguageToPortuguese", 1295},  {"ChangeLanguageToArabic", 1195},
    {"ChangeLanguageToItaliano", 1345},   {"ChangeLanguageToChineseTrad", 1095}, {"ChangeLanguageToKorean", 1175},
    {"ChangeLanguageToNederlands", 1485}, {"ChangeLanguageToIndonesian", 1370},  {"ChangeLanguageToTurkish", 1370},
    {"ChangeLanguageToHindi", 1370},      {"ChangeLanguageToThai", 1175},        {"ChangeLanguageToMalay", 1410},
    {"ChangeLanguageToSwedish", 1410},    {"ChangeLanguageToCzech", 1410},
};

// Two sites carry a longer Chinese licence.
constexpr int LongChineseLicenceHeight = 2000;
// Added to the licence height to size the panel: English gets 1370 + 170 = 1540.
constexpr int LicencePanelExtra = 170;
constexpr int CountryRecordValue = 11530;
constexpr const char* LanguageCategory = "DownloaderInfo00";
constexpr const wchar_t* LanguageFolder = L"language\\";

// Expects an index that IsLanguageIndex has already accepted. Index 2 gives 2000 on sites 118 and
// 127 and 1095 on any other site.
int LicenceHeight(LanguageIndex index, int siteId)
{
    if (index == 2 && (siteId == 118 || siteId == 127)) return LongChineseLicenceHeight;
    return LanguageSwitches[index].licenceHeight;
}

}  // namespace

// The combo may replace the detected index with a visible item, so the switch runs after the
// selection. The window then starts folded.
void InstallUIMainWnd::InitLanguageFromSystem()
{
    const unsigned short id = platform::systemInfo().userDefaultUILanguage();
    // The label used when the id is not in the table, for example "Unknown--5".
    std::string country = "Unknown--" + std::to_string(id);
    languageIndex = 0;
    for (const SystemLanguage& row : SystemLanguages) {
        if (row.langId == id) {
            languageIndex = row.index;
            country = row.country;
            break;
        }
    }
    CEventReporter::getInstance()->sendEventEx(CountryRecordValue, "Country", false, 0, country.c_str(),
                                               country.c_str(), LanguageCategory);
    SelectLanguageInCombo(languageIndex);
    SwitchLanguage();
    FoldWindow(true);
}

// The choice falls back in this order: the requested item if it is visible, then item 0 if it is
// visible, then the first visible item, then 0. For example, with 3 requested, item 3 hidden, item
// 0 hidden and item 2 visible, the choice is 2. Without a combo the count is 0 and the choice is
// 0.
void InstallUIMainWnd::SelectLanguageInCombo(int requested)
{
    int firstVisible = -1;
    bool firstItemVisible = false;
    bool requestedVisible = false;
    const int count = language_combox != nullptr ? language_combox->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        const bool visible = language_combox->GetItemAt(i)->IsVisible();
        if (visible && firstVisible < 0) firstVisible = i;
        if (i == 0) firstItemVisible = visible;
        if (i == requested) requestedVisible = visible;
    }
    int choice = 0;
    if (requestedVisible)
        choice = requested;
    else if (firstItemVisible)
        choice = 0;
    else if (firstVisible >= 0)
        choice = firstVisible;
    languageIndex = choice;
    // A change of selection reaches OnItemSelect at once, which switches the language.
    if (language_combox != nullptr) language_combox->SelectItem(choice, false);
}

int InstallUIMainWnd::SwitchLanguage()
{
    // An out-of-range index changes nothing.
    if (!IsLanguageIndex(languageIndex)) return 0;
    uikit::PaintManager& manager = GetPaintManager();
    // Arabic paragraphs run right to left and stand at the right.
    manager.SetRightToLeft(ReadsRightToLeft(languageIndex));
    // The licence text, its report event and the panel height are updated only when a licence
    // control exists for this language.
    if (uikit::Control* licence = manager.FindControl(LicenseControlName(languageIndex))) {
        if (license_text != nullptr) license_text->SetText(licence->GetText());
        const char* label = LanguageSwitches[languageIndex].eventLabel;
        CEventReporter::getInstance()->sendEventEx(0, "LanguageSetting", false, 0, label, label, LanguageCategory);
        // Without a descriptor the site id is 0, which gives the regular height.
        const int siteId = descriptor != nullptr ? descriptor->Site_id : 0;
        if (license_text_layout != nullptr)
            license_text_layout->SetFixedHeight(LicenceHeight(languageIndex, siteId) + LicencePanelExtra);
    }

    uikit::DialogBuilder builder;
    // Builds a control tree from the language's file in the skin archive; unique_ptr frees it when
    // this method returns.
    std::unique_ptr<uikit::Control> texts =
        builder.Create(std::wstring(LanguageFolder) + LanguageFileName(languageIndex), manager.GetArchive().get());
    uikit::Control* page = texts ? texts->FindControl(L"install_page") : nullptr;
    // Each child of install_page passes its text to the window control of the same name. Three of
    // the texts are kept as formats, because their numbers are filled in later.
    if (auto* labels = dynamic_cast<uikit::ContainerControl*>(page)) {
        for (int i = 0; i < labels->GetCount(); ++i) {
            uikit::Control* label = labels->GetItemAt(i);
            const std::wstring& name = label->GetName();
            if (name == L"install_label") installLabelFormat = label->GetText();
            if (name == L"space_need") spaceNeedFormat = label->GetText();
            if (name == L"space_free") spaceFreeFormat = label->GetText();
            if (uikit::Control* target = manager.FindControl(name)) target->SetText(label->GetText());
        }
    }

    // These two are hidden again after every switch.
    if (license_link != nullptr) license_link->SetVisible(false);
    if (install_setting != nullptr) install_setting->SetVisible(false);
    // Relabelled with the new formats; freeSpaceGB holds the value from the last successful
    // UpdateDiskSpace.
    if (space_free != nullptr) space_free->SetText(FormatFloat(spaceFreeFormat, freeSpaceGB));
    if (space_need != nullptr) space_need->SetText(FormatProductSize(spaceNeedFormat, HiddenLabelText(L"ProductSize")));
    // Posted, not sent, so it is handled after this switch has returned.
    PostMessage(WM_LANGUAGE_SWITCHED);
    return 0;
}
