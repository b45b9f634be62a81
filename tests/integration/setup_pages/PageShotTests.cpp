// Pictures of the pages as the commands leave them, in English, Arabic and Japanese, kept in the
// build folder for a look: the folded setting page, both panels, the install page with its
// progress and the failed page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "PageWindow.h"
#include "app/CConfigure.h"
#include "uikit/TabLayout.h"

namespace {

using pagetest::PageWindow;

TEST(MainWindowShots, PagesInThreeLanguages)
{
    struct Language {
        LanguageIndex index;
        const char* name;
    };
    const Language languages[] = {{0, "english"}, {8, "arabic"}, {1, "japanese"}};
    mkdir(SCREENSHOT_DIR, 0755);
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        const std::string prefix = std::string(SCREENSHOT_DIR) + "/" + language.name + "-";
        PageWindow window;
        ASSERT_TRUE(window.created());
        window->SelectLanguageInCombo(language.index);
        window->SwitchLanguage();
        window.host().RunUntilIdle();
        EXPECT_TRUE(window.host().Screenshot(*window, prefix + "setting.png"));
        ASSERT_TRUE(window.click(L"install_setting"));
        EXPECT_TRUE(window.host().Screenshot(*window, prefix + "settings-panel.png"));
        ASSERT_TRUE(window.clickLink(L"license_link"));
        EXPECT_EQ(window->set_layout->GetCurSel(), 0);
        EXPECT_TRUE(window.host().Screenshot(*window, prefix + "license-panel.png"));
        ASSERT_TRUE(window.clickLink(L"license_link"));

        window->main_tablayout->SelectItem(1);
        window->descriptor->Downloader_type = 1;
        window->UpdateDownloadProgress(1, 2, 0);
        window.host().RunUntilIdle();
        EXPECT_TRUE(window.host().Screenshot(*window, prefix + "installing.png"));

        window.showFailedPage();
        EXPECT_TRUE(window.host().Screenshot(*window, prefix + "failed.png"));
    }
}

}  // namespace
