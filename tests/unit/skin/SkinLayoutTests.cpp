// The layouts of the skin archive hold every control the windows look up, under its name and kind,
// with the window settings, pages and initial states the windows rely on.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "src/FuntionImpl.h"
#include "SkinTestArchive.h"
#include "uikit/Combo.h"
#include "uikit/ContainerControl.h"
#include "uikit/ListLabelElement.h"
#include "uikit/Option.h"
#include "uikit/PaintManager.h"
#include "uikit/RichEdit.h"
#include "uikit/TabLayout.h"

using namespace skin_test;

namespace {

// One row of the name table: the layout entry in the archive, the control name looked up inside
// it, and the class name GetClass must return for that control.
struct NamedControl {
    const wchar_t* file;
    const wchar_t* name;
    const wchar_t* kind;
};

// Archive entry names of the four window layouts, used as keys both for building a layout and for
// caching its root in the fixture.
const wchar_t* const Main = L"InstallMainWnd.xml";
const wchar_t* const Box = L"MessageBox.xml";
const wchar_t* const BoxDown = L"MessageBox_down.xml";
const wchar_t* const Launch = L"transWnd.xml";

// Every control the windows find by name, and the kind they treat it as.
const NamedControl NamedControls[] = {
    // main window: the controls set-up keeps
    {Main, L"closebtn", L"Button"},
    {Main, L"minbtn", L"Button"},
    {Main, L"main_tablayout", L"TabLayout"},
    {Main, L"install_file_path_edit", L"Edit"},
    {Main, L"install_progress", L"Progress"},
    {Main, L"install_label", L"Label"},
    {Main, L"space_free", L"Label"},
    {Main, L"space_need", L"Label"},
    {Main, L"install_setting", L"Button"},
    {Main, L"license_link", L"Text"},
    {Main, L"license_checkbox", L"CheckBox"},
    {Main, L"agree_improvement_checkbox", L"CheckBox"},
    {Main, L"set_layout", L"TabLayout"},
    {Main, L"page_layout", L"TabLayout"},
    {Main, L"install_btn", L"Button"},
    {Main, L"license_text", L"Text"},
    {Main, L"license_text_layout", L"HorizontalLayout"},
    {Main, L"language_combox", L"Combo"},
    {Main, L"image_play", L"VerticalLayout"},
    {Main, L"backgroudlayout", L"VerticalLayout"},
    {Main, L"text_fail_retry", L"Text"},
    {Main, L"text_fail_advice", L"Text"},
    {Main, L"img_warning", L"HorizontalLayout"},
    {Main, L"start_app", L"Button"},
    {Main, L"text_startshortcut", L"Text"},
    {Main, L"image_play_option1", L"Option"},
    {Main, L"image_play_option2", L"Option"},
    {Main, L"image_play_option3", L"Option"},
    // main window: texts of the language switch, the slide captions, the running page
    {Main, L"select_language_text", L"Label"},
    {Main, L"install_path_text", L"Label"},
    {Main, L"browser_btn", L"Button"},
    {Main, L"agree_improvement", L"Label"},
    {Main, L"install_minbtn", L"Button"},
    {Main, L"text_product_name", L"Text"},
    {Main, L"anima_text_1", L"Label"},
    {Main, L"anima_text_2", L"Label"},
    {Main, L"anima_text_3", L"Label"},
    {Main, L"anima_text_4", L"Label"},
    {Main, L"anima_text_5", L"Label"},
    // main window: the embedded descriptor's labels that the windows read
    {Main, L"Product_config", L"VerticalLayout"},
    {Main, L"Downloader_id", L"Label"},
    {Main, L"Site_id", L"Label"},
    {Main, L"Language_id", L"Label"},
    {Main, L"Gif_duration", L"Label"},
    {Main, L"NeedStart_flag", L"Label"},
    {Main, L"ProductSize", L"Label"},
    // message box, both layouts
    {Box, L"closebtn", L"Button"},
    {Box, L"minbtn", L"Button"},
    {Box, L"btn_yes", L"Button"},
    {Box, L"btn_no", L"Button"},
    {Box, L"iconimage", L"Label"},
    {Box, L"msg_describe", L"Text"},
    {Box, L"msg_question", L"Label"},
    {BoxDown, L"closebtn", L"Button"},
    {BoxDown, L"minbtn", L"Button"},
    {BoxDown, L"btn_yes", L"Button"},
    {BoxDown, L"btn_no", L"Button"},
    {BoxDown, L"iconimage", L"Label"},
    {BoxDown, L"msg_describe", L"Text"},
    {BoxDown, L"msg_question", L"Label"},
    // launch window
    {Launch, L"foreImage", L"VerticalLayout"},
    {Launch, L"version", L"Text"},
};

// Builds each layout at most once per test and looks controls up by name in it. gtest creates a
// fresh fixture for every test, so a tree built in one test is never seen by another.
class SkinLayouts : public ::testing::Test {
protected:
    // Builds the layout on first request and caches the root under the file name. A failed build
    // records one expectation failure carrying the builder's error, then caches nullptr, so later
    // calls for that file return nullptr without building again.
    uikit::Control* Root(const std::wstring& file)
    {
        auto it = roots_.find(file);
        if (it == roots_.end()) {
            std::wstring error;
            std::unique_ptr<uikit::Control> root = Build(file, nullptr, &error);
            EXPECT_NE(root, nullptr) << std::string(file.begin(), file.end()) << ": "
                                     << std::string(error.begin(), error.end());
            it = roots_.emplace(file, std::move(root)).first;
        }
        return it->second.get();
    }
    // Returns nullptr both when the layout failed to build and when no control has the name, so
    // callers can assert on the pointer instead of crashing.
    uikit::Control* Find(const std::wstring& file, const std::wstring& name)
    {
        uikit::Control* root = Root(file);
        return root ? root->FindControl(name) : nullptr;
    }
    // dynamic_cast turns a control of another class into nullptr, so a control of the wrong kind
    // reads the same as a missing one.
    template <class T>
    T* FindAs(const std::wstring& file, const std::wstring& name)
    {
        return dynamic_cast<T*>(Find(file, name));
    }

    // Owns every tree built during the test; the raw pointers that Root, Find and FindAs hand out
    // stay valid until the fixture is destroyed.
    std::map<std::wstring, std::unique_ptr<uikit::Control>> roots_;
};

// Makes wide names printable in gtest messages: characters below 0x80 are kept and any other
// becomes '?', so L"Čeština" prints as "?e?tina"; it is meant only for failure text.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

TEST_F(SkinLayouts, EveryNamedControlExistsWithItsKind)
{
    // ASSERT_NE ends the test at the first missing control, since the kind check on the next line
    // would dereference it.
    for (const NamedControl& row : NamedControls) {
        uikit::Control* control = Find(row.file, row.name);
        ASSERT_NE(control, nullptr) << Narrow(row.file) << ": no control " << Narrow(row.name);
        EXPECT_EQ(control->GetClass(), row.kind) << Narrow(row.file) << ": " << Narrow(row.name);
    }
    // The licence controls come from the shared list, one per language, and each must be a rich
    // edit control rather than a plain text.
    for (const std::wstring& name : LicenseControls) {
        uikit::Control* control = Find(Main, name);
        ASSERT_NE(control, nullptr) << Narrow(name);
        EXPECT_EQ(control->GetClass(), L"RichEdit") << Narrow(name);
    }
    // The slide dots end after the third: set-up stops at the first missing number.
    EXPECT_EQ(Find(Main, L"image_play_option4"), nullptr);
    // The launch window reacts to no clicks: it has neither button.
    EXPECT_EQ(Find(Launch, L"closebtn"), nullptr);
    EXPECT_EQ(Find(Launch, L"minbtn"), nullptr);
}

TEST_F(SkinLayouts, NoWindowUsesANameTwice)
{
    // Lookups by name take the first control of a name; a second one would be unreachable.
    for (const wchar_t* file : {Main, Box, BoxDown, Launch}) {
        // ForEach visits every control of the built tree and counts each non-empty name; unnamed
        // controls are skipped because nothing looks them up, and any count above 1 fails with its
        // file and name.
        std::map<std::wstring, int> seen;
        Root(file)->ForEach([&](uikit::Control* c) {
            if (!c->GetName().empty()) ++seen[c->GetName()];
        });
        for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << Narrow(file) << ": " << Narrow(name);
    }
}

TEST_F(SkinLayouts, LayoutsBuildWithoutUnknownAttributes)
{
    // Also builds the licence and configure layouts that no other test here opens. Each file gets
    // a fresh PaintManager, so window settings from one file cannot carry into the next, and every
    // builder warning is reported as its own failure.
    for (const wchar_t* file : {Main, Box, BoxDown, Launch, L"License.xml", L"configure/configure.xml"}) {
        uikit::PaintManager manager;
        std::wstring error;
        std::vector<std::wstring> warnings;
        std::unique_ptr<uikit::Control> root = Build(file, &manager, &error, &warnings);
        ASSERT_NE(root, nullptr) << Narrow(file) << ": " << Narrow(error);
        for (const std::wstring& w : warnings) ADD_FAILURE() << Narrow(file) << ": " << Narrow(w);
    }
}

TEST_F(SkinLayouts, WindowsDeclareTheirSizesAndFonts)
{
    // Main window settings are read back from the PaintManager that Build fills: initial size,
    // resize border, a caption band 310 high at the top, and corner rounding.
    uikit::PaintManager main;
    ASSERT_NE(Build(Main, &main), nullptr);
    EXPECT_EQ(main.GetInitSize(), (uikit::Size{650, 560}));
    EXPECT_EQ(main.GetSizeBox(), (uikit::Rect{4, 4, 6, 6}));
    EXPECT_EQ(main.GetCaptionRect(), (uikit::Rect{0, 0, 0, 310}));
    EXPECT_EQ(main.GetRoundCorner(), (uikit::Size{2, 2}));
    const std::set<std::wstring> families = {L"Tahoma", L"Times New Roman", L"Microsoft YaHei"};
    // Font ids must run contiguously from 0 to 23, each in one of the three families with a size
    // from 10 to 20; HasFont(24) being false pins the count at exactly 24.
    for (int id = 0; id < 24; ++id) {
        ASSERT_TRUE(main.HasFont(id)) << id;
        const uikit::FontSpec& font = main.GetFont(id);
        EXPECT_EQ(families.count(font.family), 1u) << id;
        EXPECT_GE(font.size, 10) << id;
        EXPECT_LE(font.size, 20) << id;
    }
    EXPECT_FALSE(main.HasFont(24));
    // Id 23 is also the font the language combo's items use, which
    // ProductNameAndAccentOfTheFirstBrand checks.
    EXPECT_EQ(main.GetFont(23), (uikit::FontSpec{L"Times New Roman", 12}));
    // The scroll bar defaults come from scrollbar.xml.
    EXPECT_NE(main.GetDefaultAttributeList(L"VScrollBar"), nullptr);

    for (const wchar_t* file : {Box, BoxDown}) {
        uikit::PaintManager box;
        ASSERT_NE(Build(file, &box), nullptr);
        // Both message-box layouts share the same 452 by 190 initial size.
        EXPECT_EQ(box.GetInitSize(), (uikit::Size{452, 190})) << Narrow(file);
        EXPECT_TRUE(box.HasFont(1)) << Narrow(file);  // the descriptions' {f 1}
    }

    uikit::PaintManager launch;
    ASSERT_NE(Build(Launch, &launch), nullptr);
    // The launch window is a transparent 320 square whose caption rect reaches down to its full
    // height.
    EXPECT_EQ(launch.GetInitSize(), (uikit::Size{320, 320}));
    EXPECT_TRUE(launch.IsTransparent());
    EXPECT_EQ(launch.GetCaptionRect().bottom, 320);
    EXPECT_EQ(launch.GetFont(0), (uikit::FontSpec{L"Microsoft YaHei", 18}));
}

TEST_F(SkinLayouts, MainWindowPagesSitWhereThePagesLogicExpects)
{
    // The three tab layouts must exist with 3, 2 and 2 pages. main and page open on their first
    // page, while set opens on its second, index 1.
    auto* main = FindAs<uikit::TabLayout>(Main, L"main_tablayout");
    auto* page = FindAs<uikit::TabLayout>(Main, L"page_layout");
    auto* set = FindAs<uikit::TabLayout>(Main, L"set_layout");
    ASSERT_TRUE(main && page && set);
    ASSERT_EQ(main->GetCount(), 3);
    ASSERT_EQ(page->GetCount(), 2);
    ASSERT_EQ(set->GetCount(), 2);
    EXPECT_EQ(main->GetCurSel(), 0);
    EXPECT_EQ(page->GetCurSel(), 0);
    EXPECT_EQ(set->GetCurSel(), 1);

    // Each row pairs a control with the page or container it must sit under. IsInside walks
    // parents upward from the control, so depth does not matter, and a missing control gives false
    // rather than a crash. Rows whose container is found by name, such as image_play, check
    // nesting inside a page.
    const struct {
        const wchar_t* name;
        uikit::Control* page;
    } placement[] = {
        {L"backgroudlayout", main->GetItemAt(0)},
        {L"set_layout", main->GetItemAt(0)},
        {L"image_play", main->GetItemAt(1)},
        {L"install_progress", main->GetItemAt(1)},
        {L"install_label", main->GetItemAt(1)},
        {L"install_minbtn", main->GetItemAt(1)},
        {L"image_play_option1", Find(Main, L"image_play")},
        {L"license_english", main->GetItemAt(2)},
        {L"Product_config", main->GetItemAt(2)},
        {L"install_btn", page->GetItemAt(0)},
        {L"license_checkbox", page->GetItemAt(0)},
        {L"license_link", page->GetItemAt(0)},
        {L"install_setting", page->GetItemAt(0)},
        {L"text_startshortcut", page->GetItemAt(1)},
        {L"start_app", page->GetItemAt(1)},
        {L"img_warning", page->GetItemAt(1)},
        {L"text_fail_advice", page->GetItemAt(1)},
        {L"text_fail_retry", Find(Main, L"backgroudlayout")},
        {L"anima_text_1", Find(Main, L"backgroudlayout")},
        {L"license_text", set->GetItemAt(0)},
        {L"license_text_layout", set->GetItemAt(0)},
        {L"language_combox", set->GetItemAt(1)},
        {L"install_file_path_edit", set->GetItemAt(1)},
        {L"browser_btn", set->GetItemAt(1)},
        {L"space_need", set->GetItemAt(1)},
        {L"space_free", set->GetItemAt(1)},
        {L"agree_improvement_checkbox", set->GetItemAt(1)},
    };
    for (const auto& p : placement) {
        EXPECT_TRUE(IsInside(Find(Main, p.name), p.page)) << Narrow(p.name);
    }
    // The setting page's band is 360 high: the folded window shows exactly it.
    EXPECT_EQ(Find(Main, L"backgroudlayout")->GetFixedHeight(), 360);
    // The licence text band is 1590 high, well beyond the main window's 560 height.
    EXPECT_EQ(Find(Main, L"license_text_layout")->GetFixedHeight(), 1590);
    // The row of the space labels is hidden, as are the failure controls and the captions.
    EXPECT_FALSE(Find(Main, L"space_need")->GetParent()->IsVisible());
    for (const wchar_t* hidden : {L"text_fail_retry", L"text_fail_advice", L"img_warning", L"anima_text_1",
                                  L"anima_text_5", L"Product_config"}) {
        EXPECT_FALSE(Find(Main, hidden)->IsVisible()) << Narrow(hidden);
    }
}

TEST_F(SkinLayouts, LanguageComboListsTheTwentyLanguagesWithThreeHidden)
{
    // Names in the order the combo lists them, matching the order of LanguageFiles and
    // LicenseControls.
    const wchar_t* const names[] = {L"English",  L"日本語",  L"简体中文",      L"Español",          L"Deutsch",
                                    L"Français", L"Русский", L"Português",     L"العربية",          L"Italiano",
                                    L"繁體中文", L"한국어",  L"Nederlands",    L"Bahasa Indonesia", L"Türkçe",
                                    L"हिंदी",     L"ภาษาไทย", L"Bahasa Melayu", L"Svenska",          L"Čeština"};
    auto* combo = FindAs<uikit::Combo>(Main, L"language_combox");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 20);
    for (int i = 0; i < 20; ++i) {
        uikit::ListLabelElement* item = combo->GetItem(i);
        ASSERT_NE(item, nullptr) << i;
        // Item text carries one leading space before the name while the tooltip is the bare name;
        // index 0 shows " English" with tooltip "English".
        EXPECT_EQ(item->GetText(), L" " + std::wstring(names[i])) << i;
        EXPECT_EQ(item->GetToolTip(), names[i]) << i;
        EXPECT_EQ(item->GetFixedHeight(), 28) << i;
        const bool hidden = i == 15 || i == 18 || i == 19;  // Hindi, Swedish, Czech
        EXPECT_EQ(item->IsVisible(), !hidden) << i;
        // Only the first item starts out selected, and every item is 28 high.
        EXPECT_EQ(item->IsSelectedInLayout(), i == 0) << i;
    }
}

TEST_F(SkinLayouts, SlideDotsAreOneGroupOnTheirRow)
{
    std::wstring group;
    for (int n = 1; n <= 3; ++n) {
        auto* dot = FindAs<uikit::Option>(Main, L"image_play_option" + std::to_wstring(n));
        ASSERT_NE(dot, nullptr) << n;
        EXPECT_FALSE(dot->GetGroup().empty());
        // The first dot's group name becomes the reference that the other two must match, and only
        // the first dot starts selected. Each dot's parent row must have a top padding of 284.
        if (n == 1) group = dot->GetGroup();
        EXPECT_EQ(dot->GetGroup(), group);
        EXPECT_EQ(dot->IsSelected(), n == 1);
        EXPECT_EQ(dot->GetParent()->GetPadding(), (uikit::Rect{0, 284, 0, 0}));
    }
}

TEST_F(SkinLayouts, OnlyTheExpectedInstallPageTextsReachMainWindowControls)
{
    // The language switch copies every install-page label to the main window's control of the same
    // name; with the shipped files exactly these have one.
    const std::set<std::wstring> expected = {
        L"select_language_text", L"install_btn",      L"install_setting", L"license_link",
        L"browser_btn",          L"space_need",       L"space_free",      L"install_label",
        L"install_path_text",    L"install_minbtn",   L"start_app",       L"agree_improvement",
        L"text_fail_retry",      L"text_fail_advice", L"anima_text_1",    L"anima_text_2",
        L"anima_text_3",         L"anima_text_4",     L"anima_text_5"};
    // Of the 23 install-page keys, set equality fails both when one of the 19 expected names loses
    // its control and when one of the other four (install_closebtn, finish_label, extra_text,
    // retry_btn) gains one.
    std::set<std::wstring> reached;
    for (const std::wstring& key : InstallPageKeys) {
        if (Find(Main, key) != nullptr) reached.insert(key);
    }
    EXPECT_EQ(reached, expected);
}

TEST_F(SkinLayouts, MessageBoxesKeepTheQuestionAndMinimiseHidden)
{
    // Each message-box layout starts with its question label and minimise button hidden, and its
    // yes button shown.
    for (const wchar_t* file : {Box, BoxDown}) {
        EXPECT_FALSE(Find(file, L"msg_question")->IsVisible()) << Narrow(file);
        EXPECT_FALSE(Find(file, L"minbtn")->IsVisible()) << Narrow(file);
        EXPECT_TRUE(Find(file, L"btn_yes")->IsVisible()) << Narrow(file);
    }
}

TEST_F(SkinLayouts, LaunchWindowShowsTheProductAndTheFirstFrame)
{
    // The launch window's text is the product name, its background is frame 00 of the launch
    // animation, and the text sits inside that background's container.
    EXPECT_EQ(Find(Launch, L"version")->GetText(), L"Veskarodin Korvane");
    EXPECT_EQ(Find(Launch, L"foreImage")->GetBkImage(), L"skin/gif/bg00.png");
    EXPECT_TRUE(IsInside(Find(Launch, L"version"), Find(Launch, L"foreImage")));
}

TEST_F(SkinLayouts, ProductNameAndAccentOfTheFirstBrand)
{
    // The product name is wrapped in font 17 markup.
    EXPECT_EQ(Find(Main, L"text_product_name")->GetText(), L"{f 17}Veskarodin Korvane{/f}");
    EXPECT_EQ(Find(Main, L"install_setting")->GetClass(), L"Button");
    auto* combo = FindAs<uikit::Combo>(Main, L"language_combox");
    ASSERT_NE(combo, nullptr);
    // Combo items use font 23, the last font id the main window declares.
    EXPECT_EQ(combo->GetItemStyle().font, 23);
    // install_setting's text colour is the accent; read back from the layout text.
    const std::string setting = ReadEntry(L"InstallCustom.xml");
    // The accent is checked in the raw layout text rather than on a built control. The search for
    // the colour starts at the name attribute, so the colour must appear somewhere after it in the
    // file.
    const std::size_t at = setting.find("name=\"install_setting\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(setting.find("textcolor=\"#0B6CDE\"", at), std::string::npos);
}

TEST_F(SkinLayouts, EmbeddedDescriptorHoldsTheFirstBrandsLabelsInOrder)
{
    // The download host comes from a build-time macro, so the expected URLs follow whatever host
    // the test build defines.
    const std::wstring host = KORVANE_TEST_DOWNLOAD_HOST;
    const std::pair<const wchar_t*, std::wstring> expected[] = {
        {L"Downloader_id", L"141"},
        {L"Software_id", L"0"},
        {L"Site_id", L"101"},
        {L"Language_id", L"1033"},
        {L"Software_name", L"Veskarodin Korvane"},
        {L"Software_version", L"1.0.0.0"},
        {L"Process_name", L"Ravelmoor.exe"},
        {L"Install_url", L""},
        {L"Download_url", L"http://" + host + L"/downloads/korvane_setup.exe"},
        {L"Extra_download_url", L"https://" + host + L"/downloads/extra/korvane_setup.exe"},
        {L"Banner_url", L""},
        {L"Licensefile_url", L""},
        {L"Md5", L""},
        {L"Filesize", L""},
        {L"ProductSize", L""},
        {L"Cnet_download_url", L""},
        {L"Md5_extra", L""},
        {L"Gif_duration", L"3"},
        {L"NeedStart_flag", L"1"},
        {L"admin_flag", L"1"},
        {L"product_url_english", L""},
        {L"product_url_japanese", L""},
        {L"product_url_german", L""},
        {L"product_url_russian", L""},
        {L"product_url_french", L""},
        {L"product_url_spanish", L""},
        {L"product_url_portuguese", L""},
        {L"product_url_italiano", L""},
        {L"product_url_chinesesimp", L""},
        {L"product_url_chinesetrad", L""},
    };
    auto* config = FindAs<uikit::ContainerControl>(Main, L"Product_config");
    ASSERT_NE(config, nullptr);
    // The count is asserted first so the indexed loop below cannot read past expected. Children
    // are compared by position, so their order matters as much as their names and exact texts,
    // which are empty where the descriptor leaves a value blank.
    ASSERT_EQ(config->GetCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < config->GetCount(); ++i) {
        EXPECT_EQ(config->GetItemAt(i)->GetName(), expected[i].first) << i;
        EXPECT_EQ(config->GetItemAt(i)->GetText(), expected[i].second) << Narrow(expected[i].first);
    }
    // The first brand takes the first candidate that is not on a CDN, and the extra URL names a
    // Windows installer.
    const std::wstring url = Find(Main, L"Download_url")->GetText();
    const std::wstring extra = Find(Main, L"Extra_download_url")->GetText();
    EXPECT_FALSE(FuntionImpl::IsCdnUrlW(url));
    EXPECT_FALSE(FuntionImpl::IsCdnUrlW(extra));
    EXPECT_TRUE(FuntionImpl::EndsWithExe(extra));
    // The descriptor has no Korean product URL label.
    EXPECT_EQ(Find(Main, L"product_url_korean"), nullptr);
}

TEST_F(SkinLayouts, LicenceControlsHoldTwentyDistinctReadOnlyTexts)
{
    std::set<std::wstring> texts;
    for (const std::wstring& name : LicenseControls) {
        auto* rich = FindAs<uikit::RichEdit>(Main, name);
        ASSERT_NE(rich, nullptr) << Narrow(name);
        // Each licence text must be read-only, longer than 500 characters and must mention the
        // product name.
        EXPECT_TRUE(rich->IsReadOnly()) << Narrow(name);
        const std::wstring text = rich->GetText();
        EXPECT_GT(text.size(), 500u) << Narrow(name);
        EXPECT_NE(text.find(L"Veskarodin Korvane"), std::wstring::npos) << Narrow(name);
        texts.insert(text);
    }
    // Texts are collected in a set, so two controls holding the same text would shrink it below
    // the list's 20 entries and fail here.
    EXPECT_EQ(texts.size(), LicenseControls.size());
}
