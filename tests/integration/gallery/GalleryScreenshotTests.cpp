// The gallery's headless screenshots: every view of the skin builds and is written at its
// window's size, each language's texts reach the page, the launch window is see-through around
// its card, and the pages read right in the languages of every script (the pictures of those are
// kept in the build folder's test-pictures/gallery to be looked at).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Gallery.h"
#include "GalleryShots.h"
#include "GalleryWorld.h"
#include "PrivateRoot.h"
#include "uikit/WindowImplBase.h"
#include "uikit/Bitmap.h"
#include "uikit/HeadlessHost.h"
#include "uikit/ResourceRegistry.h"

namespace {

// Before any platform service runs.
const testsupport::PrivateRoot root{"korvane-gallery-test-"};

namespace fs = std::filesystem;

constexpr int English = 0, German = 4, Arabic = 8, Korean = 11, Hindi = 15, Thai = 16;

class GalleryScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        archive_ = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, 138, &error);
        ASSERT_TRUE(archive_) << error;
        ASSERT_TRUE(GalleryWorld::Start(&error)) << error;
        gallery_.reset(new Gallery(archive_));
        dir_ = fs::temp_directory_path() /
               ("gallery-shots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    uikit::Bitmap Picture(const std::string& language, const std::string& view)
    {
        std::ifstream in(dir_ / language / (view + ".png"), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uikit::Bitmap picture;
        std::string error;
        EXPECT_TRUE(uikit::Bitmap::Decode(bytes.data(), bytes.size(), picture, &error))
            << language << "/" << view << ": " << error;
        return picture;
    }

    // The named control's place on a view's window.
    uikit::Rect ControlRect(const std::string& view, const std::wstring& control)
    {
        uikit::HeadlessHost host;
        uikit::WindowImplBase* window = gallery_->CreateViewWindow(Gallery::FindView(view), English, uikit::NoWindow);
        if (!window) return {};
        window->ShowWindow(true, false);
        host.RunUntilIdle();
        const uikit::Rect rect = host.ControlRect(*window, control);
        Gallery::DisposeViewWindow(window);
        host.RunUntilIdle();
        return rect;
    }

    std::shared_ptr<const uikit::Archive> archive_;
    std::unique_ptr<Gallery> gallery_;
    fs::path dir_;
};

// The main window's size as the setup leaves it: its layout's 650 x 360, 560 high with a panel open.
uikit::Size MainSize(Gallery::Page page)
{
    const bool unfolded = page == Gallery::Page::SettingsPanel || page == Gallery::Page::LicencePanel;
    return {650, unfolded ? 560 : 360};
}

uikit::Size ExpectedSize(const Gallery::View& view)
{
    switch (view.window) {
    case Gallery::WindowKind::Main: return MainSize(view.page);
    case Gallery::WindowKind::Launch: return {320, 320};
    default: return {452, 190};
    }
}

// Pixels of a rectangle of a picture, for comparing areas of two pictures.
std::vector<std::uint32_t> Area(const uikit::Bitmap& picture, const uikit::Rect& r)
{
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(picture.PixelAt(x, y));
    return pixels;
}

TEST_F(GalleryScreenshotTest, EveryViewIsWrittenAtItsWindowSizeInEachScript)
{
    ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {English, Arabic, Thai}, {}), 0);
    for (const char* language : {"00-english", "08-arabic", "16-thai"}) {
        for (const Gallery::View& view : Gallery::Views()) {
            uikit::Bitmap picture = Picture(language, view.name);
            const uikit::Size size = ExpectedSize(view);
            EXPECT_EQ(picture.Width(), size.cx) << language << "/" << view.name;
            EXPECT_EQ(picture.Height(), size.cy) << language << "/" << view.name;
        }
    }
}

TEST_F(GalleryScreenshotTest, TheInstallButtonCarriesTheTextOfTheChosenLanguage)
{
    const int setting = Gallery::FindView("setting");
    ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {English, Arabic, Thai}, {setting}), 0);
    uikit::Rect button;
    {
        uikit::HeadlessHost host;
        uikit::WindowImplBase* window = gallery_->CreateViewWindow(setting, English, uikit::NoWindow);
        ASSERT_TRUE(window);
        window->ShowWindow(true, false);
        host.RunUntilIdle();
        button = host.ControlRect(*window, L"install_btn");
        Gallery::DisposeViewWindow(window);
        host.RunUntilIdle();
    }
    ASSERT_FALSE(button.IsEmpty());
    auto english = Area(Picture("00-english", "setting"), button);
    auto arabic = Area(Picture("08-arabic", "setting"), button);
    auto thai = Area(Picture("16-thai", "setting"), button);
    // Text on the button: not one flat colour, and a different picture per language.
    EXPECT_NE(std::count(english.begin(), english.end(), english.front()), static_cast<long>(english.size()));
    EXPECT_NE(english, arabic);
    EXPECT_NE(english, thai);
    EXPECT_NE(arabic, thai);
}

TEST_F(GalleryScreenshotTest, TheLaunchWindowIsSeeThroughAroundItsCard)
{
    ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {English}, {Gallery::FindView("launch")}), 0);
    uikit::Bitmap picture = Picture("00-english", "launch");
    ASSERT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.PixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(picture.PixelAt(160, 160) >> 24, 0xFFu);
}

// The pages in every script, kept for the eye; the checks measure where the ink lands. Each test
// process draws its own set and moves it into the kept folder file by file, so tests running side
// by side never read a half-written picture.
class GalleryScriptsTest : public GalleryScreenshotTest {
protected:
    void SetUp() override
    {
        GalleryScreenshotTest::SetUp();
        dir_ = KeptDir().parent_path() /
               ("gallery-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {English, German, Arabic, Korean, Hindi, Thai}, {}), 0);
    }
    void TearDown() override
    {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, error)) {
            if (!entry.is_regular_file()) continue;
            const fs::path kept = KeptDir() / fs::relative(entry.path(), dir_);
            fs::create_directories(kept.parent_path(), error);
            fs::rename(entry.path(), kept, error);
        }
        fs::remove_all(dir_, error);
    }
    static fs::path KeptDir() { return fs::path(KORVANE_TEST_PICTURES_DIR) / "gallery"; }
};

// Text of any colour on the pages' light backgrounds.
bool Inked(std::uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::min({r, g, b}) < 140;
}

bool White(std::uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::min({r, g, b}) > 215;
}

// Bounding box of the matching pixels inside `area`; empty when there are none.
template <typename Ink>
uikit::Rect InkBox(const uikit::Bitmap& picture, const uikit::Rect& area, Ink ink)
{
    uikit::Rect box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (ink(picture.PixelAt(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.IsEmpty() ? uikit::Rect{} : box;
}

TEST_F(GalleryScriptsTest, ACheckBoxLabelSitsBesideItsBoxInEveryLanguage)
{
    struct Row {
        const char* view;
        const wchar_t* box;
        const wchar_t* label;
    };
    const Row rows[] = {{"settings-panel", L"agree_improvement_checkbox", L"agree_improvement"},
                        {"setting", L"license_checkbox", L"license_link"}};
    for (const Row& row : rows) {
        const uikit::Rect box = ControlRect(row.view, row.box), label = ControlRect(row.view, row.label);
        ASSERT_FALSE(box.IsEmpty()) << row.view;
        for (const char* language : {"00-english", "04-german", "08-arabic", "11-korean", "15-hindi", "16-thai"}) {
            const uikit::Rect ink = InkBox(Picture(language, row.view), label, Inked);
            ASSERT_FALSE(ink.IsEmpty()) << language << "/" << row.view;
            EXPECT_LE(ink.left - box.right, 16) << language << "/" << row.view;
        }
    }
}

TEST_F(GalleryScriptsTest, AnArabicMessageStartsAtTheRightEvenWhenItsFirstWordIsLatin)
{
    const uikit::Rect text = ControlRect("msgbox-appexist", L"msg_describe");
    ASSERT_FALSE(text.IsEmpty());
    const uikit::Rect english = InkBox(Picture("00-english", "msgbox-appexist"), text, Inked);
    const uikit::Rect arabic = InkBox(Picture("08-arabic", "msgbox-appexist"), text, Inked);
    EXPECT_LE(english.left, text.left + 3);
    EXPECT_GE(arabic.right, text.right - 6);
}

TEST_F(GalleryScriptsTest, ButtonLabelsOfEveryScriptSitWhereTheLatinOneDoes)
{
    // The main window never shows Hindi (its combo item is hidden, so it falls back to English); a
    // message box takes the language it is given, so Devanagari is measured there.
    struct Row {
        const char* view;
        const wchar_t* button;
        std::vector<const char*> languages;
    };
    const Row rows[] = {{"setting", L"install_btn", {"04-german", "08-arabic", "11-korean", "16-thai"}},
                        {"msgbox-cancel", L"btn_yes", {"04-german", "08-arabic", "11-korean", "15-hindi", "16-thai"}}};
    for (const Row& row : rows) {
        const uikit::Rect button = ControlRect(row.view, row.button);
        ASSERT_FALSE(button.IsEmpty()) << row.view;
        // Inside the rounded corners: only the label is white there.
        const uikit::Rect face{button.left + 10, button.top + 4, button.right - 10, button.bottom - 4};
        const uikit::Bitmap english = Picture("00-english", row.view);
        const uikit::Rect latin = InkBox(english, face, White);
        ASSERT_FALSE(latin.IsEmpty()) << row.view;
        for (const char* language : row.languages) {
            const uikit::Bitmap picture = Picture(language, row.view);
            const uikit::Rect label = InkBox(picture, face, White);
            ASSERT_FALSE(label.IsEmpty()) << language << "/" << row.view;
            // The language's own words, not the English ones.
            EXPECT_NE(Area(picture, face), Area(english, face)) << language << "/" << row.view << " shows English";
            const double middle = (label.top + label.bottom) / 2.0, latinMiddle = (latin.top + latin.bottom) / 2.0;
            EXPECT_NEAR(middle, latinMiddle, 2.5) << language << "/" << row.view << ": label " << label.top << ".."
                                                  << label.bottom << ", Latin " << latin.top << ".." << latin.bottom;
        }
    }
}

TEST_F(GalleryScriptsTest, TheLaunchCardHasItsBorderAllRound)
{
    const uikit::Bitmap picture = Picture("00-english", "launch");
    // Down the card's left and right edges, past its round corners: the border is darker than the
    // card just inside it, above the tinted top as well as below it.
    int missing = 0;
    for (int y = 40; y < 280; ++y)
        for (auto [edge, inside] : {std::pair<int, int>{20, 23}, std::pair<int, int>{299, 296}})
            if ((picture.PixelAt(edge, y) & 0xFF) + 6 > (picture.PixelAt(inside, y) & 0xFF)) ++missing;
    EXPECT_EQ(missing, 0);
}

}  // namespace
