// The install page's slide show in the Windows setup under Wine, against the simulator: the first
// picture with its caption, a moment of the slide and the second picture, in English, Chinese and the
// languages whose captions are hardest to draw (Japanese and Korean with Latin words, Arabic with
// marks), kept as pictures of the screen. Real time moves the slides here, so the pictures are for looking at; the
// test asks only that the second picture is not the first.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "MakerSimulator.h"
#include "WineSetupWorld.h"

namespace {

using namespace winetest;

constexpr int SlideMs = 4000;
constexpr int SlideSteps = 25;
constexpr int StepMs = 50;
// The slide view: the top 650 x 300 of the install page.
constexpr int ViewWidth = 650;
constexpr int ViewHeight = 300;

// Pixels of the slide view (below the title row, above the dots) that differ between two pictures.
int ViewPixelsThatDiffer(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.width < ViewWidth || a.height < ViewHeight) return -1;
    int differ = 0;
    for (int y = 50; y < ViewHeight - 20; ++y)
        for (int x = 0; x < ViewWidth; ++x) {
            const size_t at = (static_cast<size_t>(y) * a.width + x) * 3;
            if (a.rgb.compare(at, 3, b.rgb, at, 3) != 0) ++differ;
        }
    return differ;
}

TEST(SlideShowUnderWine, PlaysTheFirstSlideInFiveLanguagesKeptAsPictures)
{
    simulator::MakerSimulator services;
    ASSERT_TRUE(services.start()) << services.lastError();
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", services.baseUrl().c_str());
    for (const char* language : {"0", "1", "2", "8", "11"}) {
        SCOPED_TRACE(language);
        SetEnvironmentVariableA("KORVANE_TEST_SLIDE_MS", std::to_string(SlideMs).c_str());
        Process setup(SLIDES_PROBE, L"", language);
        SetEnvironmentVariableA("KORVANE_TEST_SLIDE_MS", nullptr);
        ASSERT_TRUE(setup.started());
        HWND window = WaitForVisibleWindow(setup.id());
        ASSERT_NE(window, nullptr);
        const DWORD shown = GetTickCount();
        auto sleepUntil = [shown](DWORD ms) {
            const DWORD now = GetTickCount() - shown;
            if (now < ms) Sleep(ms - now);
        };
        const std::string name = ScreenshotPath(std::string("slides-wine-") + language);
        sleepUntil(SlideMs / 4);
        const Picture first = ScreenOf(window);
        EXPECT_TRUE(WritePng(first, name + "-first.png"));
        sleepUntil(SlideMs + StepMs * SlideSteps / 2);
        EXPECT_TRUE(WritePng(ScreenOf(window), name + "-between.png"));
        sleepUntil(SlideMs + StepMs * SlideSteps + SlideMs / 2);
        const Picture second = ScreenOf(window);
        EXPECT_TRUE(WritePng(second, name + "-second.png"));
        EXPECT_GT(ViewPixelsThatDiffer(first, second), ViewWidth * 50);
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(setup.waitExit(PatienceMs), 0u);
    }
    SetEnvironmentVariableA("KORVANE_TEST_SERVICES", nullptr);
}

}  // namespace
