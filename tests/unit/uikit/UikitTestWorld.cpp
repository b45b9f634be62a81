/*
 * Implements the test scaffolding. TestSkin turns zip entries into an archive and registers it as
 * zip resource TestResourceId until it is destroyed. TestWindow records what it is told before
 * handing each call on to WindowImplBase. WindowXml wraps a layout body in a Window document.
 */
#include "UikitTestWorld.h"

#include <thread>

#include "uikit/CheckBox.h"

namespace uikit_test {

TestSkin::TestSkin(const std::vector<ZipEntry>& files)
{
    std::string error;
    archive = uikit::Archive::OpenCopy(MakeZip(files), &error);
    // OpenCopy fills error when it fails; this check reports it without stopping the test.
    EXPECT_TRUE(archive) << error;
    uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, TestResourceId, archive);
}

TestSkin::~TestSkin()
{
    // Clearing the override on destruction keeps later tests from seeing this archive.
    uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, TestResourceId, nullptr);
}

void TestWindow::Notify(uikit::Notification& msg)
{
    // Focus changes and window init are only counted; they are kept out of notifications and never
    // reach onNotify.
    if (msg.type == uikit::notify::SetFocus || msg.type == uikit::notify::KillFocus ||
        msg.type == uikit::notify::WindowInit) {
        ++focusAndInitNotifications;
        WindowImplBase::Notify(msg);
        return;
    }
    bool checked = false;
    // An Option sender's selected state is captured as it stands on arrival; any other sender
    // records false.
    if (auto* option = dynamic_cast<uikit::Option*>(msg.sender)) checked = option->IsSelected();
    notifications.push_back(
        Seen{msg.type, msg.sender ? msg.sender->GetName() : std::wstring(), msg.wParam, msg.lParam, checked});
    if (onNotify) onNotify(msg);
    WindowImplBase::Notify(msg);
}

uikit::LResult TestWindow::HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam)
{
    if (message >= uikit::msg::User) {
        messages.push_back(message);
        lastMessageThread = std::this_thread::get_id();
    }
    // Timer ids at or above ControlTimerBase are left out of timers.
    if (message == uikit::msg::Timer && wParam < uikit::PaintManager::ControlTimerBase) timers.push_back(wParam);
    if (onMessage) {
        bool handled = false;
        uikit::LResult r = onMessage(message, wParam, lParam, handled);
        // When onMessage sets handled, its result is returned and WindowImplBase never sees the
        // message.
        if (handled) return r;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

void TestWindow::OnFinalMessage(uikit::WindowHandle handle)
{
    WindowImplBase::OnFinalMessage(handle);
    // The base runs first; after delete this no member may be touched, and the destructor sets
    // deletedFlag when one was given.
    if (deleteOnFinal_) delete this;
}

std::string WindowXml(const std::string& attributes, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window " + attributes + ">\n" + body + "\n</Window>\n";
}

}  // namespace uikit_test
