// The Win32 host: a skin window is an HWND of the class name and class style it asks for, sized
// and shaped by its layout (taken from the executable's ZIPRES 138), painted, with the icon group
// 143; clicks that come through the Windows message queue, messages posted from other threads and
// timers reach the kit, and the modal loop returns the closing value; a message box of a worker
// thread leaves the kit's loop running and gives the user's answer.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
// The kit's PostMessage and SendMessage are its own; the system's are called by their W names here.
#undef PostMessage
#undef SendMessage

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "uikit/Control.h"
#include "uikit/MessageQueue.h"
#include "uikit/ResourceRegistry.h"
#include "uikit/Win32Host.h"
#include "uikit/WindowImplBase.h"

namespace {

using namespace uikit;

constexpr unsigned kPosted = msg::User + 7;
constexpr std::uintptr_t kTick = 1;
constexpr int kTickMs = 20;
constexpr int kGiveUpTicks = 1000;  // 20 s: a step that never happens fails the test, it does not hang

class TestBox : public WindowImplBase {
public:
    std::function<void(TestBox&)> onTick;
    std::vector<std::wstring> notifications;
    std::thread::id postedOn;
    int ticks = 0;

    HWND Hwnd() const { return FindWindowW(L"MESSAGEBOX_UI_Frame", L"DOZIDEdaz"); }
    Rect ControlPos(const wchar_t* name) { return paintManager_.FindControl(name)->GetPos(); }

    void Notify(Notification& msg) override
    {
        notifications.push_back(msg.type + L":" + (msg.sender ? msg.sender->GetName() : L""));
        WindowImplBase::Notify(msg);
    }
    void OnClick(Notification& msg) override
    {
        if (msg.sender && msg.sender->GetName() == L"btn_yes")
            Close(1);
    }
    LResult HandleMessage(unsigned message, WParam wParam, LParam lParam) override
    {
        if (message == kPosted)
            postedOn = std::this_thread::get_id();
        if (message == msg::Timer && wParam == kTick) {
            if (++ticks > kGiveUpTicks)
                Close(99);
            else if (onTick)
                onTick(*this);
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }

protected:
    std::wstring GetSkinFolder() override { return L"skin\\"; }
    std::wstring GetSkinFile() override { return L"MessageBox.xml"; }
    const wchar_t* GetWindowClassName() const override { return L"MESSAGEBOX_UI_Frame"; }
    unsigned GetClassStyle() const override { return 0x80B; }
    unsigned GetResourceID() const override { return 138; }
};

class Win32HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = Win32Host::Create();
        ASSERT_TRUE(host_);
        box_.reset(new TestBox);
        ASSERT_NE(box_->Create(kNoWindow, L"DOZIDEdaz", style::Dialog & ~style::Visible, 0, 0, 0, 452, 190), kNoWindow);
        box_->SetTimer(kTick, kTickMs);
    }
    void TearDown() override
    {
        box_.reset();
        host_.reset();
    }

    std::unique_ptr<Win32Host> host_;
    std::unique_ptr<TestBox> box_;
};

// The window's picture as the screen has it.
std::vector<std::uint32_t> Grab(HWND hwnd, int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), pixels.size(), pixels.begin());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return pixels;
}

TEST_F(Win32HostTest, TheWindowHasItsClassItsLayoutsSizeAndShapeItsIconAndItsPicture)
{
    HWND hwnd = box_->Hwnd();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(GetClassLongPtrW(hwnd, GCL_STYLE), 0x80Bu);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 452);  // the layout's size; the frame is the skin's
    EXPECT_EQ(client.bottom, 190);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(hwnd, region), ERROR) << "the layout's rounded corners";
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 20, 20));
    DeleteObject(region);
    box_->SetIcon(143);
    EXPECT_TRUE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));

    std::vector<std::uint32_t> picture;
    Rect yes;
    box_->onTick = [&](TestBox& box) {
        if (box.ticks == 10) {  // shown and painted by now
            yes = box.ControlPos(L"btn_yes");
            picture = Grab(box.Hwnd(), 452, 190);
            box.Close(0);
        }
    };
    box_->ShowModal();

    ASSERT_EQ(picture.size(), 452u * 190u);
    // The primary button is painted in its blue.
    const std::uint32_t button = picture[static_cast<std::size_t>(yes.top + 3) * 452 + yes.left + 3] & 0xFFFFFF;
    const unsigned blue = button & 0xFF, red = (button >> 16) & 0xFF;
    EXPECT_GT(blue, red + 60) << std::hex << button;
}

TEST_F(Win32HostTest, AClickAPostedMessageAndTimersReachTheKitAndTheModalLoopReturns)
{
    HWND hwnd = box_->Hwnd();
    ASSERT_TRUE(hwnd);
    std::thread poster;
    bool posted = false, clicked = false;
    box_->onTick = [&](TestBox& box) {
        if (!IsWindowVisible(box.Hwnd()))
            return;
        if (!posted) {
            const WindowHandle handle = box.GetHWND();
            poster = std::thread([handle] { MessageQueue::Get().PostMessage(handle, kPosted); });
            posted = true;
            return;
        }
        if (!clicked && box.postedOn != std::thread::id()) {
            // Through the thread's Windows message queue, as the system delivers the user's click.
            Point at = box.ControlPos(L"btn_yes").Center();
            PostMessageW(box.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
            PostMessageW(box.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            PostMessageW(box.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            clicked = true;
        }
    };
    const int result = box_->ShowModal();
    if (poster.joinable())
        poster.join();

    EXPECT_EQ(result, 1);
    EXPECT_GT(box_->ticks, 1);
    EXPECT_EQ(box_->postedOn, std::this_thread::get_id());
    EXPECT_NE(std::find(box_->notifications.begin(), box_->notifications.end(), L"click:btn_yes"),
              box_->notifications.end());
    EXPECT_FALSE(IsWindow(hwnd));
}

struct FoundDialog {
    DWORD thread;
    HWND hwnd;
};

BOOL CALLBACK FindDialogOf(HWND hwnd, LPARAM data)
{
    auto* found = reinterpret_cast<FoundDialog*>(data);
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (std::wstring(name) == L"#32770" && GetWindowThreadProcessId(hwnd, nullptr) == found->thread &&
        IsWindowVisible(hwnd)) {
        found->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

TEST_F(Win32HostTest, AMessageBoxOfAWorkerThreadLeavesTheKitRunningAndGivesTheAnswer)
{
    box_->ShowWindow(true, true);
    std::atomic<DWORD> workerThread{0};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        workerThread = GetCurrentThreadId();
        answer = host_->SystemMessageBox(nullptr, L"Click the shortcut to start.", L"", MB_OKCANCEL);
        MessageQueue::Get().PostQuitMessage(0);
    });
    int ticksWhileOpen = 0;
    box_->onTick = [&](TestBox&) {
        FoundDialog found{workerThread.load(), nullptr};
        if (!found.thread)
            return;
        EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
        if (!found.hwnd || ++ticksWhileOpen < 5)
            return;
        PostMessageW(found.hwnd, WM_COMMAND, IDCANCEL, 0);
    };
    const int code = MessageQueue::Get().Run();
    worker.join();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(answer.load(), IDCANCEL);
    EXPECT_GE(ticksWhileOpen, 5);
}

TEST_F(Win32HostTest, TheFolderBrowserKeepsTheKitsTimersGoingAndAnswersWithThePath)
{
    box_->ShowWindow(true, true);
    bool chosen = false;
    std::wstring path;
    MessageQueue::Get().InvokeAsync([&] {
        chosen = host_->BrowseForFolder(box_->GetNativeWindow(), L"",
                                        BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE, path);
        MessageQueue::Get().PostQuitMessage(0);
    });
    // The system's dialog runs its own loop: the kit's timer ticking meanwhile is the host's pump.
    int ticksInDialog = 0;
    box_->onTick = [&](TestBox&) {
        FoundDialog found{GetCurrentThreadId(), nullptr};
        EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
        if (!found.hwnd)
            return;
        ++ticksInDialog;
        if (ticksInDialog == 5)
            SendMessageW(found.hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(L"C:\\windows"));
        else if (ticksInDialog == 10)
            PostMessageW(found.hwnd, WM_COMMAND, IDOK, 0);
    };
    MessageQueue::Get().Run();

    EXPECT_GE(ticksInDialog, 10);
    EXPECT_TRUE(chosen);
    std::wstring upper = path;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    EXPECT_EQ(upper, L"C:\\WINDOWS");
}

}  // namespace
