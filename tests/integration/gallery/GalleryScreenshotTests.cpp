// The gallery's headless screenshots: every view of the skin builds and is written at its
// window's size, each language's texts reach the page, and the launch window is see-through
// around its card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Gallery.h"
#include "GalleryShots.h"
#include "uikit/WindowImplBase.h"
#include "uikit/Bitmap.h"
#include "uikit/HeadlessHost.h"
#include "uikit/ResourceRegistry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEnglish = 0, kArabic = 8, kThai = 16;

class GalleryScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        archive_ = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::kZipResourceType, 138, &error);
        ASSERT_TRUE(archive_) << error;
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
        EXPECT_TRUE(uikit::Bitmap::Decode(bytes.data(), bytes.size(), picture, &error)) << language << "/" << view
                                                                                         << ": " << error;
        return picture;
    }

    std::shared_ptr<const uikit::Archive> archive_;
    std::unique_ptr<Gallery> gallery_;
    fs::path dir_;
};

uikit::Size ExpectedSize(const Gallery::View& view)
{
    switch (view.window) {
    case Gallery::WindowKind::Main: return {650, view.unfolded ? 560 : 360};
    case Gallery::WindowKind::Launch: return {320, 320};
    default: return {452, 190};
    }
}

// Pixels of a rectangle of a picture, for comparing areas of two pictures.
std::vector<std::uint32_t> Area(const uikit::Bitmap& picture, const uikit::Rect& r)
{
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(picture.PixelAt(x, y));
    return pixels;
}

TEST_F(GalleryScreenshotTest, EveryViewIsWrittenAtItsWindowSizeInEachScript)
{
    ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {kEnglish, kArabic, kThai}, {}), 0);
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
    ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {kEnglish, kArabic, kThai}, {setting}), 0);
    uikit::Rect button;
    {
        uikit::HeadlessHost host;
        std::unique_ptr<uikit::WindowImplBase> window(gallery_->CreateViewWindow(setting, kEnglish, uikit::kNoWindow));
        ASSERT_TRUE(window);
        host.RunUntilIdle();
        button = host.ControlRect(*window, L"install_btn");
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
    ASSERT_EQ(GalleryShots(*gallery_).Write(dir_.string(), {kEnglish}, {Gallery::FindView("launch")}), 0);
    uikit::Bitmap picture = Picture("00-english", "launch");
    ASSERT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.PixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(picture.PixelAt(160, 160) >> 24, 0xFFu);
}

}  // namespace
