// The interface language: the start-up choice from the user's UI language, and the switch to each
// of the twenty languages, checked against the language files of the skin archive.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "SetupWorld.h"
#include "app/InstallUIMainWnd.h"
#include "src/LanguageIndex.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/ContainerControl.h"
#include "uikit/DialogBuilder.h"
#include "uikit/HorizontalLayout.h"
#include "uikit/Text.h"

namespace {

using setuptest::Hit;
using setuptest::MainWindow;
using setuptest::SetupWorld;

std::string Reply(int siteId)
{
    return "<Downloader><Downloader_id>141</Downloader_id><Software_id>6</Software_id><Site_id>" +
           std::to_string(siteId) +
           "</Site_id><Software_name>Veskarodin Korvane</Software_name>"
           "<Software_version>1.0.0.0</Software_version></Downloader>";
}

std::vector<std::string> LanguageSettingLabels(const std::vector<Hit>& hits)
{
    std::vector<std::string> labels;
    for (const Hit& hit : hits)
        if (hit.action == "LanguageSetting") labels.push_back(hit.label);
    return labels;
}

TEST(InterfaceLanguage, StartUpChoiceFollowsTheUsersUiLanguage)
{
    struct Case {
        uint16_t langId;
        int siteId;
        int index;
        const char* country;
        std::vector<std::string> switches;  // one per run of the switch
        int licenceHeight;
    };
    const std::vector<Case> cases = {
        {0x0409, 101, 0, "America", {"ChangeLanguageToEnglish"}, 1540},
        // Hindi, Swedish and Czech are hidden in the combo: English, but the country is reported.
        {0x0439, 101, 0, "India", {"ChangeLanguageToEnglish"}, 1540},
        {0x081D, 101, 0, "Finland", {"ChangeLanguageToEnglish"}, 1540},
        {0x0405, 101, 0, "Czech Republic", {"ChangeLanguageToEnglish"}, 1540},
        // Any other index: once through the combo's notification and once directly.
        {0x0C04, 101, 10, "HongKong", {"ChangeLanguageToChineseTrad", "ChangeLanguageToChineseTrad"}, 1265},
        {0x0804, 101, 2, "China", {"ChangeLanguageToChinese", "ChangeLanguageToChinese"}, 1265},
        {0x0804, 127, 2, "China", {"ChangeLanguageToChinese", "ChangeLanguageToChinese"}, 2170},
        {0x0407, 101, 4, "Germany", {"ChangeLanguageToGerman", "ChangeLanguageToGerman"}, 1655},
        {0x0401, 101, 8, "Arab", {"ChangeLanguageToArabic", "ChangeLanguageToArabic"}, 1365},
        {0x1004, 101, 0, "Unknown--4100", {"ChangeLanguageToEnglish"}, 1540},
        {0x0418, 101, 0, "Unknown--1048", {"ChangeLanguageToEnglish"}, 1540},
    };
    SetupWorld& world = SetupWorld::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country + (" " + std::to_string(c.langId)));
        world.system().uiLanguage = c.langId;
        simulator::RouteScenario reply;
        reply.hasBody = true;
        reply.body = Reply(c.siteId);
        world.services().setRoute("QueryDownloader", reply);
        world.services().clearRecords();
        {
            MainWindow window;
            ASSERT_TRUE(window.created());
            ASSERT_TRUE(world.waitForHit("DownloaderInfo00", "LanguageSetting", c.switches.size()));
            EXPECT_EQ(window->languageIndex, c.index);
            EXPECT_EQ(window->language_combox->GetCurSel(), c.index);
            EXPECT_EQ(window->license_text_layout->GetFixedHeight(), c.licenceHeight);
            EXPECT_EQ(window->GetWindowRect().Height(), 360);
        }
        const std::vector<Hit> hits = world.hits();
        ASSERT_GE(hits.size(), 2u);
        EXPECT_EQ(hits[hits.size() - c.switches.size() - 1], (Hit{"DownloaderInfo00", "Country", c.country}));
        EXPECT_EQ(LanguageSettingLabels(hits), c.switches);
    }
    world.services().setRoute("QueryDownloader", simulator::RouteScenario());
    world.system().uiLanguage = 0x0409;
}

// The install page of a language file, read the way the kit reads it.
std::unique_ptr<uikit::Control> LanguageFile(const uikit::PaintManager& manager, LanguageIndex index)
{
    uikit::DialogBuilder builder;
    return builder.Create(std::wstring(L"language\\") + LanguageFileName(index), manager.GetArchive().get());
}

std::wstring FormatFloat(const std::wstring& format, double value)
{
    wchar_t out[256] = {};
    std::swprintf(out, 256, format.c_str(), value);
    return out;
}

TEST(InterfaceLanguage, SwitchingToEachLanguageChangesEveryTextOfTheWindow)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    uikit::PaintManager& manager = window->GetPaintManager();
    std::set<std::wstring> installButtonTexts;
    for (LanguageIndex index = 0; index < LanguageCount; ++index) {
        SCOPED_TRACE(index);
        // The combo offers the item or not; the switch is what is under test, so select it directly.
        window->language_combox->SelectItem(index == 0 ? 1 : 0);
        window->language_combox->SelectItem(index);
        window.host().RunUntilIdle();
        ASSERT_EQ(window->languageIndex, index);

        std::unique_ptr<uikit::Control> file = LanguageFile(manager, index);
        ASSERT_NE(file, nullptr);
        auto* page = dynamic_cast<uikit::ContainerControl*>(file->FindControl(L"install_page"));
        ASSERT_NE(page, nullptr);
        int applied = 0;
        for (int i = 0; i < page->GetCount(); ++i) {
            const uikit::Control* label = page->GetItemAt(i);
            uikit::Control* target = manager.FindControl(label->GetName());
            if (target == nullptr) continue;
            ++applied;
            std::wstring expected = label->GetText();
            if (label->GetName() == L"space_free") expected = FormatFloat(expected, 0.0);
            EXPECT_EQ(target->GetText(), expected) << std::string(label->GetName().begin(), label->GetName().end());
        }
        EXPECT_GE(applied, 19);
        EXPECT_EQ(window->license_text->GetText(), manager.FindControl(LicenseControlName(index))->GetText());
        EXPECT_TRUE(window->install_setting->IsVisible());
        EXPECT_TRUE(window->license_link->IsVisible());
        installButtonTexts.insert(window->install_btn->GetText());
        // Pictures to look at, with the settings panel open: the scripts that are hard to draw.
        if (index == 0 || index == 4 || index == 8 || index == 11 || index == 15) {
            std::filesystem::create_directories(SCREENSHOT_DIR);
            window->FoldWindow(false);
            EXPECT_TRUE(window.host().Screenshot(
                *window, std::string(SCREENSHOT_DIR) + "/language-" + std::to_string(index) + ".png"));
            window->FoldWindow(true);
        }
    }
    // Every language speaks its own words, not the previous language's.
    EXPECT_GE(installButtonTexts.size(), 15u);
}

}  // namespace
