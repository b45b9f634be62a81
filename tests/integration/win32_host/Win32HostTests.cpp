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
#include <cstdint>
#include <string>
#include <vector>

#include "HostScenarioTest.h"
#include "uikit/Win32Host.h"

namespace {

using namespace uikit;
using hostscenarios::ScenarioBox;

HWND BoxHwnd()
{
    return FindWindowW(L"MESSAGEBOX_UI_Frame", L"DOZIDEdaz");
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

// The visible system dialog of `thread`; nullptr when there is none.
HWND DialogOf(DWORD thread)
{
    FoundDialog found{thread, nullptr};
    if (found.thread) EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

class Win32HostTest : public hostscenarios::HostScenarioTest {
protected:
    void SetUp() override
    {
        host_ = Win32Host::Create();
        ASSERT_TRUE(host_);
        OpenBox();
    }

    bool IsOnScreen(ScenarioBox&) override { return IsWindowVisible(BoxHwnd()); }
    void Click(ScenarioBox&, Point at) override
    {
        // Through the thread's Windows message queue, as the system delivers the user's click.
        PostMessageW(BoxHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        PostMessageW(BoxHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(BoxHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    void OnMessageBoxThread() override { messageBoxThread_ = GetCurrentThreadId(); }
    bool MessageBoxIsUp() override { return (dialog_ = DialogOf(messageBoxThread_.load())) != nullptr; }
    void CancelMessageBox() override { PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0); }
    // The folder dialog belongs to the UI thread: the kit's loop opens it.
    bool FolderDialogIsUp() override { return (dialog_ = DialogOf(GetCurrentThreadId())) != nullptr; }
    void SelectFolderInDialog() override
    {
        SendMessageW(dialog_, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(L"C:\\windows"));
    }
    void AcceptFolderDialog() override { PostMessageW(dialog_, WM_COMMAND, IDOK, 0); }

    std::atomic<DWORD> messageBoxThread_{0};
    HWND dialog_ = nullptr;  // the system dialog found last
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
    HWND hwnd = BoxHwnd();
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
    box_->onTick = [&](ScenarioBox& box) {
        if (box.ticks == 10) {  // shown and painted by now
            yes = box.ControlPos(L"btn_yes");
            picture = Grab(BoxHwnd(), 452, 190);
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
    HWND hwnd = BoxHwnd();
    ASSERT_TRUE(hwnd);

    ClickAndPostedMessageScenario();

    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Win32HostTest, AMessageBoxOfAWorkerThreadLeavesTheKitRunningAndGivesTheAnswer)
{
    WorkerMessageBoxScenario();
}

TEST_F(Win32HostTest, TheFolderBrowserKeepsTheKitsTimersGoingAndAnswersWithThePath)
{
    std::wstring upper = FolderBrowserScenario(bif::ReturnOnlyFsDirs | bif::EditBox | bif::NewDialogStyle);

    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    EXPECT_EQ(upper, L"C:\\WINDOWS");
}

}  // namespace
