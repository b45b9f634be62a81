// What sets the brands apart, as one table: each row holds the first brand's value and the second
// brand's, and the binary that links a brand checks that brand's column against its own profile
// and skin archive. A missing value (nullptr) means the element or attribute must not exist.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "SkinTestArchive.h"
#include "src/BrandProfile.h"

using namespace skin_test;

namespace {

// Only a brand with the second brand's exact name counts as second; every other brand takes the
// first column.
bool IsSecondBrand()
{
    return CurrentBrand().brandName == L"Mirelda";
}

// Used only for failure messages; anything beyond ASCII becomes '?'.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Either argument may be nullptr, which means the value must not exist.
const char* Pick(const char* first, const char* second)
{
    return IsSecondBrand() ? second : first;
}

// The first element (document order) whose attribute `key` equals `value`.
const tinyxml2::XMLElement* FindElement(const tinyxml2::XMLElement* e, const char* key, const char* value)
{
    for (; e != nullptr; e = e->NextSiblingElement()) {
        const char* v = e->Attribute(key);
        if (v != nullptr && std::string(v) == value) return e;
        if (const tinyxml2::XMLElement* inner = FindElement(e->FirstChildElement(), key, value)) return inner;
    }
    return nullptr;
}

struct Layout {
    explicit Layout(const std::wstring& file)
    {
        // An empty or missing entry leaves loaded false. Find still works on such a document,
        // returning nullptr because it has no root.
        const std::string text = ReadEntry(file);
        loaded = !text.empty() && doc.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
    }
    const tinyxml2::XMLElement* Find(const char* key, const char* value) const
    {
        return FindElement(doc.RootElement(), key, value);
    }
    tinyxml2::XMLDocument doc;
    bool loaded = false;
};

// When attribute equals key, the row tests whether the element exists: the expected value is the
// key's own value, and nullptr requires the element to be absent.
struct AttributeRow {
    const wchar_t* file;
    const char* key;    // the attribute that names the element
    const char* value;  // its value
    const char* attribute;
    const char* first;  // nullptr: no such attribute (or element, when `attribute` is the key)
    const char* second;
};

const wchar_t* const Main = L"InstallMainWnd.xml";
const wchar_t* const Setting = L"InstallSetting.xml";
const wchar_t* const Finished = L"InstallFinished.xml";
const wchar_t* const Configure = L"configure/configure.xml";

const AttributeRow AttributeRows[] = {
    // the embedded descriptor
    {Configure, "name", "Downloader_id", "text", "141", "217"},
    {Configure, "name", "Site_id", "text", "101", "128"},
    {Configure, "name", "Software_name", "text", "Veskarodin Korvane", "Mirelda Pellacor"},
    {Configure, "name", "NeedStart_flag", "name", "NeedStart_flag", nullptr},
    {Configure, "name", "admin_flag", "name", "admin_flag", nullptr},
    {Configure, "name", "Software_id", "text", "0", "0"},
    {Configure, "name", "Language_id", "text", "1033", "1033"},
    {Configure, "name", "Software_version", "text", "1.0.0.0", "1.0.0.0"},
    {Configure, "name", "Process_name", "text", "Ravelmoor.exe", "Ravelmoor.exe"},
    {Configure, "name", "Gif_duration", "text", "3", "3"},
    {Configure, "name", "Md5", "text", "", ""},
    // the end row
    {Finished, "name", "text_startshortcut", "name", "text_startshortcut", nullptr},
    {Finished, "name", "start_app", "name", "start_app", "start_app"},
    {Finished, "name", "img_warning", "name", "img_warning", "img_warning"},
    {Finished, "name", "text_fail_advice", "name", "text_fail_advice", "text_fail_advice"},
    // the setting page: captions, product name, language list
    {Setting, "name", "anima_text_4", "name", "anima_text_4", nullptr},
    {Setting, "name", "anima_text_5", "name", "anima_text_5", nullptr},
    {Setting, "name", "text_product_name", "text", "{f 17}Veskarodin Korvane{/f}", "{f 17}Mirelda Pellacor{/f}"},
    {Setting, "name", "language_combox", "itemfont", "23", nullptr},
    {Setting, "tooltip", "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80", "text",
     " \xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80",
     "    \xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80"},
    {Setting, "tooltip", "\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2", "text",
     " \xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2",
     "    \xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2"},
    {Setting, "tooltip", "English", "text", " English", " English"},
    // fonts, accent, dot row, launch window
    {Main, "id", "23", "name", "Times New Roman", nullptr},
    {Main, "id", "22", "id", "22", "22"},
    {L"InstallCustom.xml", "name", "install_setting", "textcolor", "#0B6CDE", "#09C1C0"},
    // hover and pressed: a darker shade of the accent
    {L"InstallCustom.xml", "name", "install_setting", "hottextcolor", "#0957B3", "#079C9B"},
    {L"InstallCustom.xml", "name", "install_setting", "pushedtextcolor", "#0957B3", "#079C9B"},
    {L"InstallRunning.xml", "name", "install_minbtn", "hottextcolor", "#0B6CDE", "#09C1C0"},
    {L"InstallRunning.xml", "name", "install_minbtn", "pushedtextcolor", "#0957B3", "#079C9B"},
    {Main, "mininfo", "650,360", "linkhoverfontcolor", "#0957B3", "#079C9B"},
    {L"MessageBox.xml", "caption", "0,0,0,40", "linkhoverfontcolor", "#0957B3", "#079C9B"},
    // tints: the accent at 10 % (selected row), 6 % (row under the mouse) and 29 % (selected text)
    {Setting, "name", "language_combox", "itemselectedbkcolor", "#E7F0FC", "#E6F9F9"},
    {Setting, "name", "language_combox", "itemhotbkcolor", "#F1F5FB", "#F0FBFB"},
    {Setting, "name", "install_file_path_edit", "selectedbkcolor", "#B9D3F5", "#B8EDED"},
    {L"transWnd.xml", "name", "version", "text", "Veskarodin Korvane", "Mirelda Pellacor"},
};

TEST(BRAND_SUITE, LayoutsCarryTheBrandsValues)
{
    // Each row loads and parses its file afresh.
    for (const AttributeRow& row : AttributeRows) {
        const Layout layout(row.file);
        // ASSERT ends the whole test at the first file that fails to load or parse.
        ASSERT_TRUE(layout.loaded) << Narrow(row.file);
        const char* expected = Pick(row.first, row.second);
        const tinyxml2::XMLElement* element = layout.Find(row.key, row.value);
        // A missing element and a missing attribute both give nullptr, so a nullptr column is
        // satisfied by either.
        const char* actual = element != nullptr ? element->Attribute(row.attribute) : nullptr;
        const std::string where = Narrow(row.file) + ": " + row.key + "=" + row.value + " " + row.attribute;
        if (expected == nullptr) {
            EXPECT_EQ(actual, nullptr) << where << " should not exist";
        } else {
            ASSERT_NE(actual, nullptr) << where << " is missing";
            EXPECT_STREQ(actual, expected) << where;
        }
    }
}

TEST(BRAND_SUITE, DotRowIsPaddedOnlyForTheSecondBrand)
{
    const Layout running(L"InstallRunning.xml");
    const tinyxml2::XMLElement* dot = running.Find("name", "image_play_option1");
    ASSERT_NE(dot, nullptr);
    // The dot's parent must be an element, the row whose padding differs between the brands.
    const tinyxml2::XMLElement* row = dot->Parent()->ToElement();
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Attribute("padding"), Pick("0,284,0,0", "305,284,305,0"));
}

TEST(BRAND_SUITE, DescriptorUrlsNameTheBrandsInstaller)
{
    const Layout configure(Configure);
    const std::string url = configure.Find("name", "Download_url")->Attribute("text");
    const std::string extra = configure.Find("name", "Extra_download_url")->Attribute("text");
    const std::string installer = Pick("korvane_setup.exe", "mirelda_setup.exe");
    // rfind with position 0 only matches at the start, so this is a prefix check: plain http for
    // the main URL, https for the extra one.
    EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
    EXPECT_NE(url.find(installer), std::string::npos) << url;
    EXPECT_EQ(extra.rfind("https://", 0), 0u) << extra;
    EXPECT_NE(extra.find("/downloads/extra/" + installer), std::string::npos) << extra;
}

// Every language file: the caption keys, the accent of the coloured spans, the names.
TEST(BRAND_SUITE, LanguageFilesCarryTheBrandsKeysAccentAndNames)
{
    // Pick swaps the pair, so otherAccent and otherMaker always belong to the brand not linked.
    const std::string accent = Pick("#0B6CDE", "#09C1C0");
    const std::string otherAccent = Pick("#09C1C0", "#0B6CDE");
    const std::string otherMaker = Pick("Mirelda", "Veskarodin");
    for (const std::wstring& file : LanguageFiles) {
        const Layout language(L"language/" + file);
        ASSERT_TRUE(language.loaded) << Narrow(file);
        // anima_text_3 must exist for both brands; anima_text_4 and anima_text_5 only for the
        // first.
        EXPECT_EQ(language.Find("name", "anima_text_3") != nullptr, true) << Narrow(file);
        EXPECT_EQ(language.Find("name", "anima_text_4") != nullptr, !IsSecondBrand()) << Narrow(file);
        EXPECT_EQ(language.Find("name", "anima_text_5") != nullptr, !IsSecondBrand()) << Narrow(file);
        for (const char* key : {"license_link", "install_label", "text_fail_advice"}) {
            const tinyxml2::XMLElement* label = language.Find("name", key);
            ASSERT_NE(label, nullptr) << Narrow(file) << " " << key;
            // The coloured span must use this brand's accent, written as "{c #RRGGBB}".
            EXPECT_NE(std::string(label->Attribute("text")).find("{c " + accent + "}"), std::string::npos)
                << Narrow(file) << " " << key;
        }
        // Searches the raw file text, so the other brand's accent or maker is caught in any
        // attribute, though only in the exact letter case given.
        const std::string text = ReadEntry(L"language/" + file);
        EXPECT_EQ(text.find(otherAccent), std::string::npos) << Narrow(file);
        EXPECT_EQ(text.find(otherMaker), std::string::npos) << Narrow(file);
    }
    const std::string licences = ReadEntry(L"License.xml");
    EXPECT_FALSE(licences.empty());
    EXPECT_EQ(licences.find(otherMaker), std::string::npos);
    // The licence file must name its own maker and never the other one.
    EXPECT_NE(licences.find(Pick("Veskarodin", "Mirelda")), std::string::npos);
}

// Each brand's names: its maker, and its product's own word.
struct BrandNames {
    const char* maker;
    const char* product;
};
const BrandNames Names[] = {{"Veskarodin", "Korvane"}, {"Mirelda", "Pellacor"}};

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 0x7F out of tolower's undefined negative range.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every text in a layout of `e` and below: the text and tooltip attributes, but for addresses.
void CollectTexts(const tinyxml2::XMLElement* e, std::vector<std::string>& out)
{
    for (; e != nullptr; e = e->NextSiblingElement()) {
        for (const char* name : {"text", "tooltip"}) {
            const char* value = e->Attribute(name);
            if (value != nullptr && std::string(value).find("://") == std::string::npos) out.push_back(value);
        }
        CollectTexts(e->FirstChildElement(), out);
    }
}

// Every text of the archive (layouts, descriptor, language files, licences) names its own brand and
// never the other one, in any letter case.
TEST(BRAND_SUITE, NoTextNamesTheOtherBrandsProductOrMaker)
{
    const BrandNames& own = Names[IsSecondBrand() ? 1 : 0];
    const BrandNames& other = Names[IsSecondBrand() ? 0 : 1];
    int files = 0;
    for (const std::string& entry : SkinArchive()->EntryNames()) {
        // Only entries ending in ".xml", in any letter case, are checked; names shorter than four
        // characters are skipped.
        if (entry.size() < 4 || Lower(entry.substr(entry.size() - 4)) != ".xml") continue;
        const Layout layout(Widen(entry));
        ASSERT_TRUE(layout.loaded) << entry;
        ++files;
        std::vector<std::string> texts;
        CollectTexts(layout.doc.RootElement(), texts);
        bool namesOwn = false;
        for (const std::string& text : texts) {
            for (const char* word : {other.maker, other.product})
                EXPECT_EQ(Lower(text).find(Lower(word)), std::string::npos) << entry << ": \"" << text << "\"";
            // This check is case-sensitive and only matters for language files.
            namesOwn = namesOwn || text.find(own.product) != std::string::npos;
        }
        if (entry.rfind("language/", 0) == 0) {
            EXPECT_TRUE(namesOwn) << entry << " never names " << own.product;
        }
    }
    // The archive must hold at least 28 XML entries, so an archive that lost most of its files
    // fails.
    EXPECT_GE(files, 20 + 8);
}

// Every colour that is a brand's own: the accent, its darker shade and the tints.
const std::vector<std::string> BrandColours[] = {
    {"#0B6CDE", "#0957B3", "#E7F0FC", "#F1F5FB", "#B9D3F5"},
    {"#09C1C0", "#079C9B", "#E6F9F9", "#F0FBFB", "#B8EDED"},
};

// No layout, descriptor or language file of the archive holds a colour of the other brand.
TEST(BRAND_SUITE, NoFileCarriesTheOtherBrandsColours)
{
    int files = 0;
    for (const std::string& entry : SkinArchive()->EntryNames()) {
        if (entry.size() < 4 || Lower(entry.substr(entry.size() - 4)) != ".xml") continue;
        ++files;
        // The whole file is lowercased, so colours in any attribute and in any letter case are
        // found.
        const std::string text = Lower(ReadEntry(Widen(entry)));
        // The colours of the brand not linked: row 0 when this is the second brand.
        for (const std::string& colour : BrandColours[IsSecondBrand() ? 0 : 1])
            EXPECT_EQ(text.find(Lower(colour)), std::string::npos) << entry << " holds " << colour;
    }
    EXPECT_GE(files, 20 + 8);
}

TEST(BRAND_SUITE, EnglishTextsNameTheProduct)
{
    const Layout english(L"language/language_english.xml");
    // Exact comparison, so a change to the English text breaks this test for both brands.
    EXPECT_STREQ(english.Find("name", "ClickShortcutToLaunchText")->Attribute("text"),
                 Pick("After the program is installed, please click the Veskarodin Korvane shortcut on the desktop "
                      "to launch the program.",
                      "After the program is installed, please click the Mirelda Pellacor shortcut on the desktop to "
                      "launch the program."));
    EXPECT_STREQ(english.Find("name", "license_link")->Attribute("text"),
                 Pick("{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c #0B6CDE}Veskarodin License "
                      "Agreement{/c}{/u}{/a}{/f}",
                      "{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c #09C1C0}Mirelda License "
                      "Agreement{/c}{/u}{/a}{/f}"));
}

TEST(BRAND_SUITE, ProfileCarriesTheBuildTimeChoices)
{
    const BrandProfile& brand = CurrentBrand();
    EXPECT_EQ(Narrow(brand.windowTitle), Pick("Veskarodin Korvane", "Mirelda Pellacor"));
    EXPECT_EQ(Narrow(brand.makerFolder), Pick("Veskarodin", "Mirelda"));
    // Both flags hold for the first brand only.
    EXPECT_EQ(brand.endRowByNeedStartFlag, !IsSecondBrand());
    EXPECT_EQ(brand.hidesWindowBeforeQuit, !IsSecondBrand());
}

// With secondBrandHasIt false, the control must be absent in the second brand; the first brand
// always requires it.
struct NamedControl {
    const wchar_t* file;
    const wchar_t* name;
    const wchar_t* kind;
    bool secondBrandHasIt;
};

// Every control the windows look up, under its name and kind, in both brands' layouts.
const NamedControl NamedControls[] = {
    {Main, L"closebtn", L"Button", true},
    {Main, L"minbtn", L"Button", true},
    {Main, L"main_tablayout", L"TabLayout", true},
    {Main, L"install_file_path_edit", L"Edit", true},
    {Main, L"install_progress", L"Progress", true},
    {Main, L"install_label", L"Label", true},
    {Main, L"space_free", L"Label", true},
    {Main, L"space_need", L"Label", true},
    {Main, L"install_setting", L"Button", true},
    {Main, L"license_link", L"Text", true},
    {Main, L"license_checkbox", L"CheckBox", true},
    {Main, L"agree_improvement_checkbox", L"CheckBox", true},
    {Main, L"set_layout", L"TabLayout", true},
    {Main, L"page_layout", L"TabLayout", true},
    {Main, L"install_btn", L"Button", true},
    {Main, L"license_text", L"Text", true},
    {Main, L"license_text_layout", L"HorizontalLayout", true},
    {Main, L"language_combox", L"Combo", true},
    {Main, L"image_play", L"VerticalLayout", true},
    {Main, L"backgroudlayout", L"VerticalLayout", true},
    {Main, L"text_fail_retry", L"Text", true},
    {Main, L"text_fail_advice", L"Text", true},
    {Main, L"img_warning", L"HorizontalLayout", true},
    {Main, L"start_app", L"Button", true},
    {Main, L"text_startshortcut", L"Text", false},
    {Main, L"image_play_option1", L"Option", true},
    {Main, L"image_play_option2", L"Option", true},
    {Main, L"image_play_option3", L"Option", true},
    {Main, L"select_language_text", L"Label", true},
    {Main, L"install_path_text", L"Label", true},
    {Main, L"browser_btn", L"Button", true},
    {Main, L"agree_improvement", L"Label", true},
    {Main, L"install_minbtn", L"Button", true},
    {Main, L"text_product_name", L"Text", true},
    {Main, L"anima_text_1", L"Label", true},
    {Main, L"anima_text_2", L"Label", true},
    {Main, L"anima_text_3", L"Label", true},
    {Main, L"anima_text_4", L"Label", false},
    {Main, L"anima_text_5", L"Label", false},
    {Main, L"Product_config", L"VerticalLayout", true},
    {Main, L"Downloader_id", L"Label", true},
    {Main, L"Site_id", L"Label", true},
    {Main, L"Language_id", L"Label", true},
    {Main, L"Gif_duration", L"Label", true},
    {Main, L"NeedStart_flag", L"Label", false},
    {Main, L"ProductSize", L"Label", true},
    {L"MessageBox.xml", L"btn_yes", L"Button", true},
    {L"MessageBox.xml", L"btn_no", L"Button", true},
    {L"MessageBox.xml", L"msg_describe", L"Text", true},
    {L"MessageBox_down.xml", L"btn_yes", L"Button", true},
    {L"MessageBox_down.xml", L"msg_describe", L"Text", true},
    {L"transWnd.xml", L"foreImage", L"VerticalLayout", true},
    {L"transWnd.xml", L"version", L"Text", true},
};

TEST(BRAND_SUITE, EveryLookedUpControlExistsWithItsKind)
{
    std::wstring built;
    std::unique_ptr<uikit::Control> root;
    for (const NamedControl& row : NamedControls) {
        // The tree is rebuilt only when the file changes, so consecutive rows for one file share a
        // build; replacing root frees the previous tree.
        if (built != row.file) {
            std::wstring error;
            root = Build(row.file, nullptr, &error);
            // A null root fails the test and prints the error text Build wrote.
            ASSERT_NE(root, nullptr) << Narrow(row.file) << ": " << Narrow(error);
            built = row.file;
        }
        uikit::Control* control = root->FindControl(row.name);
        // Only the second brand checks for absence; the first brand ignores the flag.
        if (IsSecondBrand() && !row.secondBrandHasIt) {
            EXPECT_EQ(control, nullptr) << Narrow(row.name) << " should not exist";
            continue;
        }
        ASSERT_NE(control, nullptr) << Narrow(row.file) << ": no control " << Narrow(row.name);
        // The control's class must equal the kind named in the row.
        EXPECT_EQ(control->GetClass(), row.kind) << Narrow(row.name);
    }
}

}  // namespace
