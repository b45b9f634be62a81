// The install page's slide show: product pictures with captions in the user's language, composed
// once into the window's image cache, and a horizontal slide from one picture to the next.
#pragma once

#include <string>
#include <vector>

namespace uikit {
class Bitmap;
class PaintManager;
}  // namespace uikit

class InstallUIMainWnd;

class CSlideAnimation {
public:
    // Window timer of the transition's steps; the window hands its ticks to OnStepTimer.
    static constexpr unsigned StepTimerId = 2001;
    static constexpr int StepCount = 25;

    CSlideAnimation(InstallUIMainWnd* window, int left, int top, int right, int bottom, uikit::PaintManager* manager,
                    int mode);
    ~CSlideAnimation();
    CSlideAnimation(const CSlideAnimation&) = delete;
    CSlideAnimation& operator=(const CSlideAnimation&) = delete;

    int Prepare();
    // Starts the slide from one slide to another: the first step at once, the others `stepDelayMs`
    // apart on the window's step timer. A slide still playing jumps to its end first.
    int Slide(int fromSlide, int toSlide, unsigned stepDelayMs);
    // One tick of the step timer: the next step, and the timer's end after the last.
    void OnStepTimer();
    bool IsPlaying() const { return playingCode_ >= 0; }

    int ComposeImages();
    int PlayTransition(int from, int to, unsigned delay);
    int DrawCaptions(uikit::Bitmap& bitmap, unsigned slideIndex);
    int CollectCaptions();

    // The cache name of one step's image of a transition.
    static std::wstring StepImageName(int code, int step);

    int left, top, right, bottom;
    uikit::PaintManager* manager;
    int mode;
    std::vector<std::wstring> captions;
    std::vector<std::wstring> extraCaptions;
    InstallUIMainWnd* window;
    int frameCount = 0;
    int slideWidth = 0;
    int slideHeight = 0;

private:
    void ShowStep(int step);
    void FinishPlaying();

    int playingCode_ = -1;
    int startX_ = 0;
    int endX_ = 0;
    int nextStep_ = 0;
};
