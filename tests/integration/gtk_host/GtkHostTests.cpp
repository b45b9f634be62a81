// The GTK host on a virtual X display: a skin window is an undecorated GTK toplevel, a click
// synthesised through the X server reaches the kit as "click", a message posted from another
// thread arrives on the UI thread, the window goes when it closes, and the system dialogs (message
// box from a worker thread, folder chooser) run while the kit's loop and timers keep going.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PrivateRoot.h"
#include "platform/files.h"
#include "uikit/Control.h"
#include "uikit/GtkHost.h"
#include "uikit/GtkNativeWindow.h"
#include "uikit/MessageQueue.h"
#include "uikit/WindowImplBase.h"

namespace {

using namespace uikit;

constexpr unsigned kPosted = msg::User + 7;
constexpr std::uintptr_t kTick = 1;
constexpr int kTickMs = 20;
constexpr int kGiveUpTicks = 1000;  // 20 s: a step that never happens fails the test, it does not hang

// The message box layout of the skin, with its class name and class style; each timer tick runs
// the test's next step.
class TestBox : public WindowImplBase {
public:
    std::function<void(TestBox&)> onTick;
    std::vector<std::wstring> notifications;
    std::thread::id postedOn;
    int ticks = 0;

    GtkWidget* Widget() const
    {
        auto* native = dynamic_cast<GtkNativeWindow*>(GetNativeWindow());
        return native ? native->Widget() : nullptr;
    }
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

class GtkHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Core X events rather than XInput2, so that the clicks this test sends through the X
        // server (XSendEvent) reach the window as a user's would.
        setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
        host_ = GtkHost::Create();
        if (!host_)
            GTEST_SKIP() << "no X display";
        box_.reset(new TestBox);
        ASSERT_NE(box_->Create(kNoWindow, L"DOZIDEdaz", style::Dialog & ~style::Visible, 0, 0, 0, 452, 190), kNoWindow);
        box_->SetTimer(kTick, kTickMs);
    }
    void TearDown() override
    {
        box_.reset();
        host_.reset();
    }

    std::unique_ptr<GtkHost> host_;
    std::unique_ptr<TestBox> box_;
};

template <typename T>
T* FindToplevel(const std::function<bool(GtkWidget*)>& match)
{
    GList* all = gtk_window_list_toplevels();
    T* found = nullptr;
    for (GList* l = all; l && !found; l = l->next)
        if (match(GTK_WIDGET(l->data)))
            found = reinterpret_cast<T*>(l->data);
    g_list_free(all);
    return found;
}

TEST_F(GtkHostTest, ASyntheticClickAndAPostedMessageReachTheWindowWhichThenGoes)
{
    GtkWidget* widget = box_->Widget();
    ASSERT_TRUE(widget);
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(widget)));
    EXPECT_STREQ(gtk_widget_get_name(widget), "MESSAGEBOX_UI_Frame");

    std::thread poster;
    bool posted = false, clicked = false;
    box_->onTick = [&](TestBox& box) {
        GtkWidget* w = box.Widget();
        if (!w || !gtk_widget_get_mapped(w))
            return;
        if (!posted) {
            const WindowHandle handle = box.GetHWND();
            poster = std::thread([handle] { MessageQueue::Get().PostMessage(handle, kPosted); });
            posted = true;
            return;
        }
        if (!clicked && box.postedOn != std::thread::id()) {
            // Through the X server, as the user's click would come.
            Point at = box.ControlPos(L"btn_yes").Center();
            GdkWindow* gdkWindow = gtk_widget_get_window(w);
            gdk_test_simulate_button(gdkWindow, at.x, at.y, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
            gdk_test_simulate_button(gdkWindow, at.x, at.y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
            clicked = true;
        }
    };
    const int result = box_->ShowModal();
    if (poster.joinable())
        poster.join();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(box_->postedOn, std::this_thread::get_id());
    EXPECT_NE(std::find(box_->notifications.begin(), box_->notifications.end(), L"click:btn_yes"),
              box_->notifications.end());
    MessageQueue::Get().ProcessPending();
    EXPECT_EQ(FindToplevel<GtkWidget>([](GtkWidget* w) {
                  return std::string(gtk_widget_get_name(w)) == "MESSAGEBOX_UI_Frame";
              }),
              nullptr);
}

TEST_F(GtkHostTest, AMessageBoxOfAWorkerThreadLeavesTheKitRunningAndGivesTheAnswer)
{
    box_->ShowWindow(true, true);
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = host_->SystemMessageBox(nullptr, L"Click the shortcut to start.", L"", mb::OkCancel);
        MessageQueue::Get().PostQuitMessage(0);
    });
    int ticksWhileOpen = 0;
    std::string shownText;
    box_->onTick = [&](TestBox&) {
        auto* dialog = FindToplevel<GtkMessageDialog>([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
        if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog)))
            return;
        // The kit's timer keeps ticking while the box is up; then the user cancels.
        if (++ticksWhileOpen < 5)
            return;
        gchar* text = nullptr;
        g_object_get(dialog, "text", &text, nullptr);
        shownText = text ? text : "";
        g_free(text);
        gtk_dialog_response(GTK_DIALOG(dialog), id::Cancel);
    };
    const int code = MessageQueue::Get().Run();
    worker.join();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(answer.load(), id::Cancel);
    EXPECT_GE(ticksWhileOpen, 5);
    EXPECT_EQ(shownText, "Click the shortcut to start.");
}

TEST_F(GtkHostTest, TheFolderChooserAnswersWithTheWindowsPathOfTheFolder)
{
    testsupport::PrivateRoot root("gtk-host-root-");
    ASSERT_TRUE(platform::fileSystem().createDirectoryTree(L"C:\\Data\\Setup") == platform::err::Success);
    const std::string folder = platform::fileSystem().hostPath(L"C:\\Data\\Setup");

    box_->ShowWindow(true, true);
    bool chosen = false;
    std::wstring path;
    int ticksInChooser = 0;
    MessageQueue::Get().InvokeAsync([&] {
        chosen = host_->BrowseForFolder(box_->GetNativeWindow(), L"", bif::ReturnOnlyFsDirs | bif::NewDialogStyle, path);
        MessageQueue::Get().PostQuitMessage(0);
    });
    box_->onTick = [&](TestBox&) {
        auto* chooser = FindToplevel<GtkFileChooserDialog>([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
        if (!chooser || !gtk_widget_get_mapped(GTK_WIDGET(chooser)))
            return;
        ++ticksInChooser;
        if (ticksInChooser == 3)
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
        else if (ticksInChooser == 10)
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    };
    MessageQueue::Get().Run();

    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, L"C:\\Data\\Setup");
    EXPECT_TRUE(box_->GetNativeWindow()->IsEnabled());
}

}  // namespace
