// The install page's slide show on the headless host's virtual clock: the slide timer's cycle of
// slides 1, 2, 0, 1, a click on a dot, the slide steps cut from the composed strip, the captions in
// the user's language, the timers stopped from the install thread, and pictures of the page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <cairo.h>

#include "SetupWorld.h"
#include "app/CSlideAnimation.h"
#include "app/InstallUIMainWnd.h"
#include "app/CConfigure.h"
#include "uikit/Combo.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/Log.h"
#include "uikit/Option.h"
#include "uikit/PaintManager.h"
#include "uikit/TabLayout.h"
#include "uikit/Utf.h"
#include "uikit/VerticalLayout.h"

namespace {

using setuptest::MainWindow;

constexpr int Width = 650;
constexpr int SlideIntervalMs = 7000;
constexpr int StepMs = 50;
constexpr int StepPixels = Width / CSlideAnimation::StepCount;
constexpr LanguageIndex English = 0;
constexpr LanguageIndex Chinese = 2;
// Rows of the slide view that no child control covers (logo, title, Hide button above; dots below).
constexpr int FirstPlainRow = 50;
constexpr int LastPlainRow = 280;

void SwitchLanguage(MainWindow& window, LanguageIndex index)
{
    window->language_combox->SelectItem(index == 0 ? 1 : 0);
    window->language_combox->SelectItem(index);
    window.host().RunUntilIdle();
    ASSERT_EQ(window->languageIndex, index);
}

void StartOnInstallPage(MainWindow& window)
{
    window->main_tablayout->SelectItem(1);
    window.host().RunUntilIdle();
    window->StartSlideShow();
    window.host().RunUntilIdle();
}

int SelectedDot(MainWindow& window)
{
    for (size_t i = 0; i < window->slideOptions.size(); ++i)
        if (window->slideOptions[i]->IsSelected()) return static_cast<int>(i);
    return -1;
}

// Pixels of the slide view on screen that differ from the strip's slide-wide region at stripX.
int PixelsUnlikeStrip(MainWindow& window, int stripX)
{
    const uikit::ImageInfo* strip = window->GetPaintManager().GetImage(L"Merge");
    if (strip == nullptr) return -1;
    const uikit::Bitmap screen = window.host().Capture(*window);
    const uikit::Rect view = window.host().ControlRect(*window, L"image_play");
    int differ = 0;
    for (int y = FirstPlainRow; y < LastPlainRow; ++y)
        for (int x = 0; x < Width; ++x)
            if (screen.PixelAt(view.left + x, view.top + y) != strip->bitmap->PixelAt(stripX + x, y)) ++differ;
    return differ;
}

std::string ScreenshotFile(const std::string& name)
{
    std::filesystem::create_directories(SCREENSHOT_DIR);
    const std::string file = std::string(SCREENSHOT_DIR) + "/" + name + ".png";
    std::filesystem::remove(file);
    return file;
}

TEST(SlideShow, TheSlideTimerCyclesSlides1201EachSlidingForwardOnePictureToItsDot)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    ASSERT_EQ(window->animationFrameCount, 3);
    StartOnInstallPage(window);
    EXPECT_EQ(window->currentSlide, 1);
    EXPECT_EQ(SelectedDot(window), 0);
    EXPECT_EQ(window->image_play->GetBkImage(), L"FirstFrame");
    EXPECT_EQ(PixelsUnlikeStrip(window, 0), 0);

    struct Step {
        int slide, dot, endX;
    };
    // Slide 1 comes back on the strip's copy of the first picture, so the slide keeps going forward.
    const Step cycle[] = {{2, 1, Width}, {0, 2, 2 * Width}, {1, 0, 3 * Width}};
    constexpr int Afterwards = 2000;
    int sinceSlide = 0;
    for (const Step& step : cycle) {
        SCOPED_TRACE(step.slide);
        window.host().AdvanceClock(SlideIntervalMs - 1 - sinceSlide);
        EXPECT_NE(window->currentSlide, step.slide);
        window.host().AdvanceClock(1);
        EXPECT_EQ(window->currentSlide, step.slide);
        EXPECT_EQ(SelectedDot(window), step.dot);
        // 26 pixels a step: the first at once, the rest 50 ms apart.
        EXPECT_EQ(PixelsUnlikeStrip(window, step.endX - Width + StepPixels), 0);
        window.host().AdvanceClock(StepMs * (CSlideAnimation::StepCount - 2));
        EXPECT_EQ(PixelsUnlikeStrip(window, step.endX - StepPixels), 0);
        window.host().AdvanceClock(StepMs);
        EXPECT_EQ(PixelsUnlikeStrip(window, step.endX), 0);
        window.host().AdvanceClock(Afterwards);
        EXPECT_EQ(PixelsUnlikeStrip(window, step.endX), 0) << "the picture stays after the slide";
        sinceSlide = StepMs * (CSlideAnimation::StepCount - 1) + Afterwards;
    }
}

// The frame count probes the pictures until one is missing: that miss is expected and says nothing,
// then or when the slide show composes its strip of the frames.
TEST(SlideShow, CountingAndComposingTheFramesReportsNoMissingPicture)
{
    std::vector<std::wstring> warnings;
    struct SinkReset {
        ~SinkReset() { uikit::SetLogSink(nullptr); }
    } reset;
    uikit::SetLogSink([&](uikit::LogLevel, const std::wstring& line) { warnings.push_back(line); });
    MainWindow window;
    ASSERT_TRUE(window.created());
    EXPECT_EQ(window->animationFrameCount, 3);
    StartOnInstallPage(window);
    ASSERT_NE(window->GetPaintManager().GetImage(L"Merge"), nullptr);
    for (const std::wstring& line : warnings)
        EXPECT_EQ(line.find(L"anima"), std::wstring::npos) << uikit::WideToUtf8(line);
}

TEST(SlideShow, AClickOnADotSlidesToItsSlideAndRestartsTheInterval)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    StartOnInstallPage(window);
    window.host().AdvanceClock(SlideIntervalMs / 2);

    // The third dot shows slide 0: from slide 1 the strip passes over picture 2, 52 pixels a step.
    ASSERT_TRUE(window.host().Click(*window, L"image_play_option3"));
    EXPECT_EQ(window->currentSlide, 0);
    EXPECT_EQ(PixelsUnlikeStrip(window, 2 * StepPixels), 0);
    window.host().AdvanceClock(StepMs * (CSlideAnimation::StepCount - 1));
    EXPECT_EQ(PixelsUnlikeStrip(window, 2 * Width), 0);

    // The dot already selected moves nothing.
    ASSERT_TRUE(window.host().Click(*window, L"image_play_option3"));
    window.host().RunUntilIdle();
    EXPECT_EQ(window->currentSlide, 0);
    EXPECT_EQ(PixelsUnlikeStrip(window, 2 * Width), 0);

    // A whole interval from the click, not from the start, to the next slide.
    window.host().AdvanceClock(SlideIntervalMs - StepMs * (CSlideAnimation::StepCount - 1) - 1);
    EXPECT_EQ(window->currentSlide, 0);
    window.host().AdvanceClock(1);
    EXPECT_EQ(window->currentSlide, 1);
    EXPECT_EQ(SelectedDot(window), 0);
}

TEST(SlideShow, AClickDuringASlideEndsItAndSlidesOnFromTheNewSlide)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    StartOnInstallPage(window);
    window.host().AdvanceClock(SlideIntervalMs + StepMs * 5);
    ASSERT_EQ(window->currentSlide, 2);
    ASSERT_TRUE(window.host().Click(*window, L"image_play_option1"));
    EXPECT_EQ(window->currentSlide, 1);
    // Slide 2 to 1 runs back over the strip from picture 2 to the first picture.
    window.host().AdvanceClock(StepMs * (CSlideAnimation::StepCount - 1));
    EXPECT_EQ(PixelsUnlikeStrip(window, 0), 0);
    window.host().AdvanceClock(StepMs * 10);
    EXPECT_EQ(PixelsUnlikeStrip(window, 0), 0);
}

// Counts caption-band pixels of the first slide that the caption made darker or lighter.
struct Ink {
    int darker = 0, lighter = 0;
};
Ink CaptionInk(MainWindow& window)
{
    uikit::PaintManager& manager = window->GetPaintManager();
    const uikit::ImageInfo* first = manager.GetImage(L"FirstFrame");
    const uikit::ImageInfo* picture = manager.GetImage(L"skin\\anima\\1.png");
    Ink ink;
    if (first == nullptr || picture == nullptr) return ink;
    auto light = [](uikit::Color c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    for (int y = 40; y < 140; ++y)
        for (int x = 30; x < Width - 30; ++x) {
            const unsigned before = light(picture->bitmap->ColorAt(x, y));
            const unsigned after = light(first->bitmap->ColorAt(x, y));
            if (after < before) ++ink.darker;
            if (after > before) ++ink.lighter;
        }
    return ink;
}

TEST(SlideShow, CaptionsAreDrawnInTheLanguageOfTheStartGreyOrWhiteForSoftware10)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    StartOnInstallPage(window);
    const Ink grey = CaptionInk(window);
    EXPECT_GT(grey.darker, 200);
    EXPECT_EQ(grey.lighter, 0);

    window->descriptor->Software_id = 10;
    window->StartSlideShow();
    const Ink white = CaptionInk(window);
    EXPECT_EQ(white.darker, 0);
    EXPECT_GT(white.lighter, 200);

    struct FontCase {
        LanguageIndex language;
        const wchar_t* family;
    };
    const FontCase fonts[] = {
        {English, L"Microsoft YaHei"}, {1, L"Meiryo UI"}, {3, L"Times New Roman"},
        {9, L"Times New Roman"},       {11, L"batang"},   {12, L"Microsoft YaHei"},
    };
    for (const FontCase& c : fonts) {
        window->languageIndex = c.language;
        EXPECT_EQ(window->GetCaptionFontName(), c.family) << c.language;
    }
}

// Bands of rows with caption ink in the first slide: the caption's lines.
int CaptionLines(MainWindow& window)
{
    uikit::PaintManager& manager = window->GetPaintManager();
    const uikit::ImageInfo* first = manager.GetImage(L"FirstFrame");
    const uikit::ImageInfo* picture = manager.GetImage(L"skin\\anima\\1.png");
    if (first == nullptr || picture == nullptr) return -1;
    int lines = 0;
    bool inLine = false;
    for (int y = 40; y < 140; ++y) {
        bool ink = false;
        for (int x = 30; x < Width - 30 && !ink; ++x)
            ink = first->bitmap->PixelAt(x, y) != picture->bitmap->PixelAt(x, y);
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    return lines;
}

TEST(SlideShow, OnlyTheFirstLineBreakMarkOfACaptionBreaksTheLine)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    window->main_tablayout->SelectItem(1);
    const struct {
        const wchar_t* caption;
        int lines;
    } cases[] = {{L"Korvane", 1}, {L"Korvane{n}Korvane", 2}, {L"Korvane{n}Korvane{n}Korvane", 2}};
    for (const auto& c : cases) {
        window->GetPaintManager().FindControl(L"anima_text_1")->SetText(c.caption);
        window->StartSlideShow();
        EXPECT_EQ(CaptionLines(window), c.lines) << std::string(c.caption, c.caption + std::wcslen(c.caption));
    }
}

// What the window shows of the slide view right now, without painting it first.
std::vector<std::uint32_t> ShownView(MainWindow& window)
{
    cairo_surface_t* surface = window.host().NativeOf(*window)->Surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint32_t> shown;
    for (int y = FirstPlainRow; y < LastPlainRow; ++y)
        for (int x = 0; x < Width; x += 5) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            shown.push_back(pixel);
        }
    return shown;
}

TEST(SlideShow, EachStepIsOnScreenAtOnceWithoutWaitingForARepaint)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    // As the install start does it: the page chosen and the show started in one go.
    window->main_tablayout->SelectItem(1);
    window->StartSlideShow();
    window.host().AdvanceClock(SlideIntervalMs);
    ASSERT_EQ(window->currentSlide, 2);
    const uikit::ImageInfo* strip = window->GetPaintManager().GetImage(L"Merge");
    ASSERT_NE(strip, nullptr);
    std::vector<std::uint32_t> expected;
    for (int y = FirstPlainRow; y < LastPlainRow; ++y)
        for (int x = 0; x < Width; x += 5) expected.push_back(strip->bitmap->PixelAt(2 * StepPixels + x, y));
    // The second step's tick, looked at before any repaint.
    window->OnSlideTimer(CSlideAnimation::StepTimerId);
    EXPECT_TRUE(ShownView(window) == expected);
}

TEST(SlideShow, ASlideStillPlayingDrawsNothingOnAnotherPage)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    StartOnInstallPage(window);
    window.host().AdvanceClock(SlideIntervalMs + StepMs * 5);
    ASSERT_TRUE(window->slideAnimation->IsPlaying());
    window->main_tablayout->SelectItem(0);
    window.host().RunUntilIdle();
    const std::vector<std::uint32_t> settingsPage = ShownView(window);
    // The next step's tick, caught before any repaint could cover what it drew.
    EXPECT_TRUE(window->OnSlideTimer(CSlideAnimation::StepTimerId));
    EXPECT_EQ(ShownView(window), settingsPage);
    window.host().AdvanceClock(StepMs * CSlideAnimation::StepCount);
    EXPECT_FALSE(window->slideAnimation->IsPlaying());
    // Back on the install page the slide is where it ended.
    window->main_tablayout->SelectItem(1);
    window.host().RunUntilIdle();
    EXPECT_EQ(PixelsUnlikeStrip(window, Width), 0);
}

TEST(SlideShow, PicturesOfThreeSlidePositionsInTwoLanguagesShowThatLanguagesStrip)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    for (LanguageIndex language : {English, Chinese}) {
        SCOPED_TRACE(language);
        SwitchLanguage(window, language);
        StartOnInstallPage(window);
        const std::string name = "slides-" + std::to_string(language);
        EXPECT_EQ(PixelsUnlikeStrip(window, 0), 0);
        EXPECT_TRUE(window.host().Screenshot(*window, ScreenshotFile(name + "-first")));
        // Half way from picture 1 to picture 2: both show, each cut.
        window.host().AdvanceClock(SlideIntervalMs + StepMs * 12);
        EXPECT_EQ(PixelsUnlikeStrip(window, 13 * StepPixels), 0);
        EXPECT_TRUE(window.host().Screenshot(*window, ScreenshotFile(name + "-between")));
        window.host().AdvanceClock(StepMs * 12);
        EXPECT_EQ(PixelsUnlikeStrip(window, Width), 0);
        EXPECT_TRUE(window.host().Screenshot(*window, ScreenshotFile(name + "-second")));
    }
}

TEST(SlideShow, OnePictureStartsNoSlideTimer)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    window->animationFrameCount = 1;
    StartOnInstallPage(window);
    window.host().AdvanceClock(SlideIntervalMs * 2);
    EXPECT_EQ(window->currentSlide, 1);
    EXPECT_EQ(SelectedDot(window), 0);
}

TEST(SlideShow, TheInstallThreadStopsTheSlideTimerThroughTheUiThread)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    StartOnInstallPage(window);
    std::thread installThread([&] {
        window->SetAnimationTimer(true);
        window->StopSlideTimer();
        window->SetAnimationTimer(false);
    });
    installThread.join();
    window.host().RunUntilIdle();
    window.host().AdvanceClock(SlideIntervalMs * 2);
    EXPECT_EQ(window->currentSlide, 1);
}

TEST(SlideShow, OnlyItsOwnTimersAndDotsMoveTheSlideShow)
{
    MainWindow window;
    ASSERT_TRUE(window.created());
    StartOnInstallPage(window);
    for (uikit::WParam id : {1000u, 2000u, CSlideAnimation::StepTimerId}) EXPECT_TRUE(window->OnSlideTimer(id)) << id;
    for (uikit::WParam id : {0u, 1u, 3000u}) EXPECT_FALSE(window->OnSlideTimer(id)) << id;
    // Other options and senders move no slide.
    const int slide = window->currentSlide;
    window->OnSlideOptionSelected(window->install_btn);
    window->OnSlideOptionSelected(nullptr);
    EXPECT_EQ(window->currentSlide, slide);
}

}  // namespace
