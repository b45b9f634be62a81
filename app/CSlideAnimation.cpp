/*
 * Plays slide-to-slide transitions in a picture view by cutting frames out of one wide composed
 * image. ComposeImages, run by Prepare in mode 1, draws each slide's captions onto a copy of its
 * picture and lays the copies side by side in a strip registered with the paint manager. Slide
 * then starts a transition: PlayTransition picks a start and end offset in the strip, shows step 1
 * at once and arms a window timer whose ticks reach OnStepTimer for the remaining steps. Each step
 * image is cut once, cached in the manager under a code-and-step name, and set as the view's
 * picture before being painted immediately.
 */
#include "app/CSlideAnimation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/InstallUIMainWnd.h"
#include "uikit/Bitmap.h"
#include "uikit/Control.h"
#include "uikit/Host.h"
#include "uikit/PaintManager.h"

namespace {

constexpr const wchar_t* FirstFrameImage = L"FirstFrame";
constexpr const wchar_t* StripImage = L"Merge";
constexpr const wchar_t* SlideView = L"image_play";
constexpr const wchar_t* LineBreakMark = L"{n}";

// 11 points at the screen's 96 dots per inch.
constexpr int CaptionFontPixels = 15;
constexpr uikit::Color CaptionGrey = 0xFF4A4A4A;
constexpr uikit::Color CaptionWhite = 0xFFFFFFFF;
// One product's pictures take white captions.
constexpr int LightCaptionSoftwareId = 10;
constexpr int CaptionLeft = 30;
constexpr int CaptionTop = 40;
constexpr int CaptionHeight = 100;
// Fixed box for the extra caption, 178 by 65 pixels from (194, 40), whatever the slide width.
constexpr uikit::Rect ExtraCaptionRect{194, 40, 194 + 178, 40 + 65};

// Every pair of slides that has a transition; the others draw nothing.
constexpr int TransitionCodes[] = {1, 2, 10, 12, 20, 21};

std::unique_ptr<uikit::Canvas> CanvasOn(uikit::Bitmap& bitmap)
{
    uikit::Host* host = uikit::GetHost();
    return host != nullptr ? host->CreateBitmapCanvas(bitmap) : nullptr;
}

// Exact pixels: the step images are cut from the strip without any scaling.
void CopyRegion(const uikit::Bitmap& from, int x, uikit::Bitmap& to)
{
    // Width is clipped to what the source has left from x: a 600-wide target at x 1500 of an
    // 1800-wide strip copies 300 columns. A negative x or nothing left copies nothing and leaves
    // the target as made.
    const int width = std::min(to.Width(), from.Width() - x);
    const int height = std::min(to.Height(), from.Height());
    if (width <= 0 || x < 0) return;
    for (int y = 0; y < height; ++y)
        std::memcpy(to.Pixels() + static_cast<std::size_t>(y) * to.Width(),
                    from.Pixels() + static_cast<std::size_t>(y) * from.Width() + x, width * sizeof(std::uint32_t));
    to.Touch();
}

std::wstring SlideImageName(int k)
{
    return L"skin\\anima\\" + std::to_wstring(k) + L".png";
}

}  // namespace

CSlideAnimation::CSlideAnimation(InstallUIMainWnd* window, int left, int top, int right, int bottom,
                                 uikit::PaintManager* manager, int mode)
    : left(left),
      top(top),
      right(right),
      bottom(bottom),
      manager(manager),
      mode(mode),
      window(window)
{
    if (window == nullptr) return;
    // Metrics 0, 1 and 2 are the frame count, slide width and slide height; without a window the
    // three stay as initialised.
    frameCount = window->GetSlideMetric(0);
    slideWidth = window->GetSlideMetric(1);
    slideHeight = window->GetSlideMetric(2);
}

CSlideAnimation::~CSlideAnimation()
{
    if (IsPlaying() && window != nullptr) window->KillTimer(StepTimerId);
}

std::wstring CSlideAnimation::StepImageName(int code, int step)
{
    wchar_t name[16] = {};
    // Two digits each: code 12, step 3 gives "1203"; code 1, step 10 gives "0110".
    std::swprintf(name, 16, L"%02d%02d", code, step);
    return name;
}

int CSlideAnimation::Prepare()
{
    if (mode == 1) ComposeImages();
    return 1;
}

int CSlideAnimation::Slide(int fromSlide, int toSlide, unsigned stepDelayMs)
{
    // A single frame or a mode other than 1 counts as done without drawing; otherwise the result
    // is PlayTransition's, 0 for a pair with no transition.
    if (frameCount == 1 || mode != 1) return 1;
    return PlayTransition(fromSlide, toSlide, stepDelayMs);
}

int CSlideAnimation::CollectCaptions()
{
    captions.clear();
    extraCaptions.clear();
    for (int n = 1;; ++n) {
        uikit::Control* caption = manager->FindControl(L"anima_text_" + std::to_wstring(n));
        uikit::Control* extra = manager->FindControl(L"anima_text_extra_" + std::to_wstring(n));
        // Stops at the first n with neither label; each list is packed, so a missing anima_text_2
        // beside a present anima_text_extra_2 moves slide 3's caption to index 1.
        if (caption == nullptr && extra == nullptr) break;
        if (caption != nullptr) captions.push_back(caption->GetText());
        if (extra != nullptr) extraCaptions.push_back(extra->GetText());
    }
    return 1;
}

int CSlideAnimation::ComposeImages()
{
    CollectCaptions();
    // Step images cut from an earlier strip would show that strip's captions.
    for (int code : TransitionCodes)
        for (int step = 1; step <= StepCount; ++step) manager->RemoveImage(StepImageName(code, step));

    // One slot per frame plus one spare: with 3 frames the slots hold frames 1, 2, 3 and frame 1
    // again; with 2 frames, 1, 2 and 1.
    auto strip = std::make_shared<uikit::Bitmap>((frameCount + 1) * slideWidth, slideHeight);
    std::unique_ptr<uikit::Canvas> stripCanvas = CanvasOn(*strip);
    const uikit::Rect whole{0, 0, slideWidth, slideHeight};
    auto drawIntoSlot = [&](const uikit::Bitmap& picture, int slot) {
        if (stripCanvas == nullptr) return;
        const uikit::Rect source{0, 0, picture.Width(), picture.Height()};
        stripCanvas->DrawBitmap(picture, whole.Offset(slot * slideWidth, 0), source, {});
    };
    // The frames the window counted; asking past them would report the first absent one as missing.
    for (int k = 1; k <= frameCount; ++k) {
        const uikit::ImageInfo* cached = manager->GetImage(SlideImageName(k));
        // Stops at the first frame not in the cache; later slots stay as the new bitmap was made.
        if (cached == nullptr || cached->bitmap == nullptr) break;
        // A copy, so captions are never drawn onto the cached picture itself.
        auto picture = std::make_shared<uikit::Bitmap>(*cached->bitmap);
        DrawCaptions(*picture, static_cast<unsigned>(k - 1));
        if (k == 1) {
            manager->AddImage(FirstFrameImage, picture, false);
            drawIntoSlot(*picture, 0);
            drawIntoSlot(*picture, frameCount == 2 ? 2 : 3);
        } else {
            drawIntoSlot(*picture, k - 1);
        }
    }
    stripCanvas.reset();
    strip->Touch();
    strip->SetHasAlpha(false);
    manager->AddImage(StripImage, strip, false);
    return 1;
}

int CSlideAnimation::DrawCaptions(uikit::Bitmap& bitmap, unsigned slideIndex)
{
    std::unique_ptr<uikit::Canvas> canvas = CanvasOn(bitmap);
    if (canvas == nullptr) return 1;
    const bool light = window != nullptr && window->GetSoftwareId() == LightCaptionSoftwareId;
    uikit::FontSpec font;
    font.family = window != nullptr ? window->GetCaptionFontName() : std::wstring();
    font.size = CaptionFontPixels;
    unsigned format = uikit::text::Center | uikit::text::WordBreak | uikit::text::NoPrefix;
    if (manager->IsRightToLeft()) format |= uikit::text::RtlReading;
    const uikit::Color color = light ? CaptionWhite : CaptionGrey;

    // Captions are indexed by slide from 0; a slide past the list or with empty text gets none.
    if (slideIndex < captions.size() && !captions[slideIndex].empty()) {
        std::wstring text = captions[slideIndex];
        const std::size_t mark = text.find(LineBreakMark);
        if (mark != std::wstring::npos) text.replace(mark, std::wcslen(LineBreakMark), L"\n");
        font.bold = true;
        // Main caption box: 30 pixels in from each side, from y 40 to 140, e.g. x 30 to 570 on a
        // 600-wide slide.
        const uikit::Rect rect{CaptionLeft, CaptionTop, slideWidth - CaptionLeft, CaptionTop + CaptionHeight};
        canvas->DrawString(rect, text, font, color, format);
    }
    if (slideIndex < extraCaptions.size() && !extraCaptions[slideIndex].empty()) {
        font.bold = false;
        canvas->DrawString(ExtraCaptionRect, extraCaptions[slideIndex], font, color, format | uikit::text::VCenter);
    }
    canvas.reset();
    bitmap.Touch();
    return 1;
}

int CSlideAnimation::PlayTransition(int from, int to, unsigned delay)
{
    const int w = slideWidth;
    // Slides pair as from*10+to, e.g. 2 to 1 gives 21; the pair picks strip offsets in whole slide
    // widths.
    const int code = from * 10 + to;
    int start = 0;
    int end = 0;
    switch (code) {
    case 1: start = 2 * w, end = 3 * w; break;
    case 2: start = 2 * w, end = w; break;
    case 10: start = 0, end = 2 * w; break;
    case 12: start = 0, end = w; break;
    case 20: start = w, end = 2 * w; break;
    // For 21 the end follows the layout: with 2 frames, frame 1's copy sits in slot 2, otherwise
    // frame 1 is taken from slot 0.
    case 21: start = w, end = frameCount == 2 ? 2 * w : 0; break;
    // An unknown pair returns 0 before anything changes, so a transition already running goes on.
    default: return 0;
    }
    // A running transition is snapped to its last step first, so its code and offsets are not
    // overwritten mid-way.
    FinishPlaying();
    playingCode_ = code;
    startX_ = start;
    endX_ = end;
    nextStep_ = 1;
    ShowStep(nextStep_++);
    if (window != nullptr) window->SetTimer(StepTimerId, delay);
    return 1;
}

void CSlideAnimation::OnStepTimer()
{
    if (!IsPlaying()) {
        if (window != nullptr) window->KillTimer(StepTimerId);
        return;
    }
    ShowStep(nextStep_++);
    // Once step StepCount has been shown the transition is over and the timer stops.
    if (nextStep_ > StepCount) {
        playingCode_ = -1;
        if (window != nullptr) window->KillTimer(StepTimerId);
    }
}

void CSlideAnimation::FinishPlaying()
{
    if (!IsPlaying()) return;
    // Jumps straight to the last step, the picture the timer would have ended on.
    ShowStep(StepCount);
    playingCode_ = -1;
    if (window != nullptr) window->KillTimer(StepTimerId);
}

void CSlideAnimation::ShowStep(int step)
{
    const std::wstring name = StepImageName(playingCode_, step);
    // Each step is cut from the strip only once; later plays of the same pair reuse the cached
    // image until ComposeImages removes it.
    if (!manager->HasImage(name)) {
        const uikit::ImageInfo* strip = manager->GetImage(StripImage);
        if (strip == nullptr || strip->bitmap == nullptr) return;
        // Integer division per step: were StepCount 7 and the move 600 pixels, each step moves 85
        // and the last lands at 595, not 600.
        const int x = startX_ < endX_ ? startX_ + (endX_ - startX_) / StepCount * step
                                      : startX_ - (startX_ - endX_) / StepCount * step;
        auto image = std::make_shared<uikit::Bitmap>(slideWidth, slideHeight, false);
        CopyRegion(*strip->bitmap, x, *image);
        manager->AddImage(name, image, false);
    }
    // The view keeps the step as its picture, so a repaint of any part of it (a dot, the Hide
    // button under the mouse) shows the slide on screen rather than the first one.
    uikit::Control* view = manager->FindControl(SlideView);
    if (view == nullptr) return;
    view->SetBkImage(name);
    // The install thread may have left the install page while a slide still plays.
    if (!view->IsVisible()) return;
    const uikit::Rect rect{left, top, right, bottom};
    // Painted at once into the rectangle given at construction rather than waiting for a repaint.
    manager->DrawNow([&](uikit::Canvas& canvas) { view->DoPaint(canvas, rect); });
}
