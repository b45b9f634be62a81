#include "app/CAlientWnd.h"

#include <algorithm>
#include <cwchar>
#include <system_error>
#include <utility>

#include "app/ClosingEvent.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "src/FuntionImpl.h"
#include "uikit/Control.h"
#include "uikit/Host.h"
#include "uikit/MessageQueue.h"

namespace {

constexpr unsigned SkinArchiveId = 138;
// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU; the layout's
// own size replaces the first one.
constexpr unsigned LaunchStyle = 0x96C80000u;
constexpr int LaunchWidth = 600;
constexpr int LaunchHeight = 400;
// CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS
constexpr unsigned LaunchClassStyle = 0x80Bu;
constexpr std::uintptr_t AnimationTimer = 1000;
constexpr unsigned FramePeriodMs = 50;
constexpr int FrameCount = 21;
constexpr const wchar_t* FrameFormat = L"skin/gif/bg%.2d.png";
constexpr int CloseResult = 2;
constexpr int VersionPartsShown = 3;
constexpr unsigned long MillisecondsPerSecond = 1000;

// The text before the third dot; a version with fewer dots stays whole.
std::wstring FirstThreeParts(const wchar_t* version)
{
    std::wstring text = version != nullptr ? version : L"";
    std::size_t dot = std::wstring::npos;
    for (int i = 0; i < VersionPartsShown; ++i) {
        dot = text.find(L'.', dot == std::wstring::npos ? 0 : dot + 1);
        if (dot == std::wstring::npos) {
            return text;
        }
    }
    return text.substr(0, dot);
}

}  // namespace

int CAlientWnd::frameCounter_ = 0;

UIKIT_BEGIN_NOTIFY_MAP(CAlientWnd, uikit::WindowImplBase)
UIKIT_ON_NOTIFY(uikit::notify::Click, &CAlientWnd::OnClick)
UIKIT_END_NOTIFY_MAP()

CAlientWnd::CAlientWnd(std::wstring command, const wchar_t* version, std::wstring title, int waitSeconds,
                       int languageIndex)
    : command_(std::move(command)),
      version_(FirstThreeParts(version)),
      title_(std::move(title)),
      waitSeconds_(waitSeconds),
      languageIndex_(languageIndex)
{}

CAlientWnd::~CAlientWnd()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

int CAlientWnd::ShowModalWnd(uikit::WindowHandle parent)
{
    if (Create(parent, title_.c_str(), LaunchStyle, 0, 0, 0, LaunchWidth, LaunchHeight) == uikit::NoWindow) {
        // No window, so no final message: nobody else would free the object.
        delete this;
        return 0;
    }
    CenterWindow();
    ShowWindow(true, true);
    return ShowModal();
}

void CAlientWnd::InitWindow()
{
    uikit::PaintManager& pm = GetPaintManager();
    closeButton_ = pm.FindControl(L"closebtn");
    minButton_ = pm.FindControl(L"minbtn");
    foreImage_ = pm.FindControl(L"foreImage");
    versionText_ = pm.FindControl(L"version");
    if (versionText_ != nullptr && !version_.empty()) {
        versionText_->SetText(versionText_->GetText() + L" " + version_);
    }
    SetTimer(AnimationTimer, FramePeriodMs);
    StartLaunchThread();
}

void CAlientWnd::StartLaunchThread()
{
    try {
        worker_ = std::thread(&CAlientWnd::LaunchThread, this);
    } catch (const std::system_error&) {
        // Without a worker the same steps run here; the card stands still meanwhile.
        LaunchThreadProc();
    }
}

uikit::LResult CAlientWnd::HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam)
{
    if (message == uikit::msg::Timer) {
        NextAnimationFrame();
    } else if (message == WM_LAUNCH_FINISHED) {
        // The worker posted this as its last act: the join is immediate.
        if (worker_.joinable()) {
            worker_.join();
        }
        platform::processExit().exit(0);
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

// A card closed early would leave the setup running unseen, holding its single-instance name, with
// the worker's end posted to a window that is gone: the worker alone ends it, within the wait.
uikit::LResult CAlientWnd::ResponseDefaultKeyEvent(uikit::WParam wParam)
{
    return wParam == uikit::key::Escape ? 1 : 0;
}

uikit::LResult CAlientWnd::OnSysCommand(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled)
{
    if ((wParam & 0xFFF0) == uikit::sc::Close) {
        handled = true;
        return 0;
    }
    return WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

void CAlientWnd::OnFinalMessage(uikit::WindowHandle handle)
{
    WindowImplBase::OnFinalMessage(handle);
    delete this;
}

void CAlientWnd::NextAnimationFrame()
{
    wchar_t frame[32];
    std::swprintf(frame, sizeof frame / sizeof frame[0], FrameFormat, frameCounter_ % FrameCount);
    if (foreImage_ != nullptr) {
        foreImage_->SetBkImage(frame);
    }
    ++frameCounter_;
}

void CAlientWnd::OnClick(uikit::Notification& msg)
{
    if (msg.sender == nullptr) {
        return;
    }
    if (msg.sender == closeButton_) {
        Close(CloseResult);
    } else if (msg.sender == minButton_) {
        SendMessage(uikit::msg::SysCommand, uikit::sc::Minimize, 0);
    }
}

void CAlientWnd::Notify(uikit::Notification& msg)
{
    LoopDispatch(msg);
}

unsigned CAlientWnd::LaunchThread(void* window)
{
    return static_cast<CAlientWnd*>(window)->LaunchThreadProc();
}

unsigned CAlientWnd::LaunchThreadProc()
{
    if (FuntionImpl::StartTargetMainExe(command_) == 0) {
        platform::clock().sleep(static_cast<unsigned long>(std::max(waitSeconds_, 0)) * MillisecondsPerSecond);
    } else {
        ShowLaunchHint();
    }
    // The card goes as the close begins, not when the analytics host has answered.
    uikit::MessageQueue::Get().InvokeAsync([card = GetHWND()] {
        if (uikit::CWindowWnd* window = uikit::CWindowWnd::FromHandle(card)) window->ShowWindow(false);
    });
    SendClosingEvent();
    uikit::MessageQueue::Get().PostMessage(GetHWND(), WM_LAUNCH_FINISHED, 0, 0);
    return 0;
}

void CAlientWnd::ShowLaunchHint()
{
    std::wstring text;
    FuntionImpl::GetLanguageText(text, L"message_page", L"ClickShortcutToLaunchText", languageIndex_);
    // A top-level box of this thread's own: the card keeps animating behind it.
    if (uikit::Host* host = uikit::GetHost()) {
        host->SystemMessageBox(nullptr, text, L"", uikit::mb::Ok);
    }
}

const wchar_t* CAlientWnd::GetWindowClassName() const
{
    return L"CALIENTWND_UI_Frame";
}

unsigned CAlientWnd::GetClassStyle() const
{
    return LaunchClassStyle;
}

std::wstring CAlientWnd::GetSkinFolder()
{
    return L"skin\\";
}

std::wstring CAlientWnd::GetSkinFile()
{
    return L"transWnd.xml";
}

uikit::ResourceType CAlientWnd::GetResourceType() const
{
    return uikit::ResourceType::ZipResource;
}

unsigned CAlientWnd::GetResourceID() const
{
    return SkinArchiveId;
}
