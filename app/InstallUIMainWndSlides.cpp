// The install page's slide show: its start, the slide timer that moves it on, the dots that choose a
// slide, and the animation's questions to the window (frames, size, caption font).
#include <algorithm>
#include <functional>

#include "app/CSlideAnimation.h"
#include "app/CConfigure.h"
#include "app/InstallUIMainWnd.h"
#include "uikit/MessageQueue.h"
#include "uikit/Option.h"
#include "uikit/VerticalLayout.h"

namespace {

// OnSlideTimer tests CSlideAnimation::StepTimerId before these ids, so a clash with it would send
// their ticks to the animation.
constexpr unsigned AnimationTimerId = 1000;
constexpr unsigned AnimationTimerMs = 1000;
constexpr unsigned SlideTimerId = 2000;
constexpr unsigned SlideStepDelayMs = 50;
constexpr int SlideWidth = 650;
constexpr int SlideHeight = 300;
// Slides are numbered by dot: the first dot shows slide 1, the second 2, the third 0.
constexpr int SlideCount = 3;

// The install thread stops and starts the timers too; timers belong to the UI thread.
void OnUiThread(InstallUIMainWnd* window, std::function<void(InstallUIMainWnd&)> action)
{
    // On the UI thread the action runs at once; otherwise it is queued, and it is dropped if by
    // then the handle no longer maps to an InstallUIMainWnd.
    uikit::MessageQueue& queue = uikit::MessageQueue::Get();
    if (queue.IsUiThread()) {
        action(*window);
        return;
    }
    const uikit::WindowHandle handle = window->GetHWND();
    queue.InvokeAsync([handle, action = std::move(action)] {
        if (auto* live = dynamic_cast<InstallUIMainWnd*>(uikit::CWindowWnd::FromHandle(handle))) action(*live);
    });
}

}  // namespace

// Replaces any earlier animation, so a second install run starts with a fresh one; slide 1 is
// current first because dot 0 stands for it, and the slide timer starts only when more than one
// frame was found.
void InstallUIMainWnd::StartSlideShow()
{
    delete slideAnimation;
    slideAnimation = nullptr;
    // Without the image control the animation gets an empty rectangle.
    const uikit::Rect rect = image_play != nullptr ? image_play->GetPos() : uikit::Rect{};
    slideAnimation = new CSlideAnimation(this, rect.left, rect.top, rect.right, rect.bottom, &GetPaintManager(), 1);
    slideAnimation->Prepare();
    currentSlide = 1;
    if (!slideOptions.empty()) slideOptions[0]->Selected(true);
    if (image_play != nullptr) image_play->SetBkImage(L"FirstFrame");
    if (animationFrameCount > 1) SetTimer(SlideTimerId, static_cast<unsigned>(slideInterval));
}

void InstallUIMainWnd::StopSlideTimer()
{
    OnUiThread(this, [](InstallUIMainWnd& window) { window.KillTimer(SlideTimerId); });
}

// Nothing watches this timer; it only keeps the window ticking while the installer runs.
void InstallUIMainWnd::SetAnimationTimer(bool on)
{
    OnUiThread(this, [on](InstallUIMainWnd& window) {
        if (!on)
            window.KillTimer(AnimationTimerId);
        else if (window.animationFrameCount > 1)
            window.SetTimer(AnimationTimerId, AnimationTimerMs);
    });
}

// Returns true for the three timers this window owns and the animation's step timer, false for any
// other id.
bool InstallUIMainWnd::OnSlideTimer(uikit::WParam id)
{
    // A step tick that arrives after the animation is gone kills its timer so it stops firing.
    if (id == CSlideAnimation::StepTimerId) {
        if (slideAnimation != nullptr)
            slideAnimation->OnStepTimer();
        else
            KillTimer(id);
        return true;
    }
    if (id == AnimationTimerId) return true;
    if (id != SlideTimerId) return false;
    // The dot index equals the current slide number, and OnSlideOptionSelected turns dot d into
    // slide (d + 1) % 3, so when this selection reaches it the show moves on: slide 2 picks dot 2,
    // which leads to slide 0. A slide number out of range falls back to dot 0.
    const bool known =
        currentSlide >= 0 && currentSlide < SlideCount && static_cast<std::size_t>(currentSlide) < slideOptions.size();
    const std::size_t dot = known ? static_cast<std::size_t>(currentSlide) : 0;
    if (dot < slideOptions.size()) slideOptions[dot]->Selected(true);
    return true;
}

void InstallUIMainWnd::OnSlideOptionSelected(uikit::Control* option)
{
    const auto found = std::find(slideOptions.begin(), slideOptions.end(), option);
    // A control that is not one of the dots, or a dot past the third, changes nothing.
    if (option == nullptr || found == slideOptions.end()) return;
    const int dot = static_cast<int>(found - slideOptions.begin());
    if (dot >= SlideCount) return;
    const int next = (dot + 1) % SlideCount;
    // Restarting the slide timer gives a chosen slide a full interval before the next automatic
    // step.
    SetTimer(SlideTimerId, static_cast<unsigned>(slideInterval));
    if (slideAnimation != nullptr) slideAnimation->Slide(currentSlide, next, SlideStepDelayMs);
    currentSlide = next;
}

// Counts 1.png, 2.png and so on until the first missing one: with 1 to 5 present and 6 missing it
// returns 5, and a gap ends the count early.
int InstallUIMainWnd::CountAnimationFrames()
{
    int frames = 0;
    while (GetPaintManager().ProbeImage(L"skin\\anima\\" + std::to_wstring(frames + 1) + L".png") != nullptr) ++frames;
    return frames;
}

// Answers the animation's queries: 0 asks for the frame count, 1 for the width, 2 for the height;
// any other index gives 0.
int InstallUIMainWnd::GetSlideMetric(int which)
{
    switch (which) {
    case 0: return animationFrameCount;
    case 1: return SlideWidth;
    case 2: return SlideHeight;
    default: return 0;
    }
}

// Picks the caption font by language index; an index not listed gets the default font.
std::wstring InstallUIMainWnd::GetCaptionFontName()
{
    switch (languageIndex) {
    case 1: return L"Meiryo UI";
    case 11: return L"batang";
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return L"Times New Roman";
    default: return L"Microsoft YaHei";
    }
}
