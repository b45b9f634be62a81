// The GTK host on a virtual X display: a skin window is an undecorated GTK toplevel, a click
// synthesised through the X server reaches the kit as "click", a message posted from another
// thread arrives on the UI thread, the window goes when it closes, and the system dialogs (message
// box from a worker thread, folder chooser) run while the kit's loop and timers keep going.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "HostScenarioTest.h"
#include "PrivateRoot.h"
#include "platform/files.h"
#include "uikit/GtkHost.h"
#include "uikit/GtkNativeWindow.h"
#include "uikit/MessageQueue.h"

namespace {

using namespace uikit;
using hostscenarios::ScenarioBox;

GtkWidget* WidgetOf(ScenarioBox& box)
{
    auto* native = dynamic_cast<GtkNativeWindow*>(box.GetNativeWindow());
    return native ? native->Widget() : nullptr;
}

template <typename T>
T* FindToplevel(const std::function<bool(GtkWidget*)>& match)
{
    GList* all = gtk_window_list_toplevels();
    T* found = nullptr;
    for (GList* l = all; l && !found; l = l->next)
        if (match(GTK_WIDGET(l->data))) found = reinterpret_cast<T*>(l->data);
    g_list_free(all);
    return found;
}

class GtkHostTest : public hostscenarios::HostScenarioTest {
protected:
    void SetUp() override
    {
        // Core X events rather than XInput2, so that the clicks this test sends through the X
        // server (XSendEvent) reach the window as a user's would.
        setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
        host_ = GtkHost::Create();
        if (!host_) GTEST_SKIP() << "no X display";
        OpenBox();
    }

    bool IsOnScreen(ScenarioBox& box) override
    {
        GtkWidget* w = WidgetOf(box);
        return w && gtk_widget_get_mapped(w);
    }
    void Click(ScenarioBox& box, Point at) override
    {
        // Through the X server, as the user's click would come.
        GdkWindow* gdkWindow = gtk_widget_get_window(WidgetOf(box));
        gdk_test_simulate_button(gdkWindow, at.x, at.y, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
        gdk_test_simulate_button(gdkWindow, at.x, at.y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
    }
    bool MessageBoxIsUp() override
    {
        messageBox_ = FindToplevel<GtkMessageDialog>([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
        return messageBox_ && gtk_widget_get_mapped(GTK_WIDGET(messageBox_));
    }
    void CancelMessageBox() override
    {
        gchar* text = nullptr;
        g_object_get(messageBox_, "text", &text, nullptr);
        shownText_ = text ? text : "";
        g_free(text);
        gtk_dialog_response(GTK_DIALOG(messageBox_), id::Cancel);
    }
    bool FolderDialogIsUp() override
    {
        chooser_ = FindToplevel<GtkFileChooserDialog>([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
        return chooser_ && gtk_widget_get_mapped(GTK_WIDGET(chooser_));
    }
    void SelectFolderInDialog() override
    {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser_), folder_.c_str());
    }
    void AcceptFolderDialog() override { gtk_dialog_response(GTK_DIALOG(chooser_), GTK_RESPONSE_ACCEPT); }

    GtkMessageDialog* messageBox_ = nullptr;
    std::string shownText_;  // the message box's text as it showed it
    GtkFileChooserDialog* chooser_ = nullptr;
    std::string folder_;  // what the user selects in the chooser (a host path)
};

TEST_F(GtkHostTest, ASyntheticClickAndAPostedMessageReachTheWindowWhichThenGoes)
{
    GtkWidget* widget = WidgetOf(*box_);
    ASSERT_TRUE(widget);
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(widget)));
    EXPECT_STREQ(gtk_widget_get_name(widget), "MESSAGEBOX_UI_Frame");

    ClickAndPostedMessageScenario();

    MessageQueue::Get().ProcessPending();
    EXPECT_EQ(FindToplevel<GtkWidget>(
                  [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "MESSAGEBOX_UI_Frame"; }),
              nullptr);
}

TEST_F(GtkHostTest, AMessageBoxOfAWorkerThreadLeavesTheKitRunningAndGivesTheAnswer)
{
    WorkerMessageBoxScenario();

    EXPECT_EQ(shownText_, "Click the shortcut to start.");
}

TEST_F(GtkHostTest, TheFolderChooserAnswersWithTheWindowsPathOfTheFolder)
{
    testsupport::PrivateRoot root("gtk-host-root-");
    ASSERT_TRUE(platform::fileSystem().createDirectoryTree(L"C:\\Data\\Setup") == platform::err::Success);
    folder_ = platform::fileSystem().hostPath(L"C:\\Data\\Setup");

    const std::wstring path = FolderBrowserScenario(bif::ReturnOnlyFsDirs | bif::NewDialogStyle);

    EXPECT_EQ(path, L"C:\\Data\\Setup");
    EXPECT_TRUE(box_->GetNativeWindow()->IsEnabled());
}

}  // namespace
