// The headless host, a test skin archive registered as a zip resource, and a window that records
// what it is told.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestZip.h"
#include "uikit/HeadlessHost.h"
#include "uikit/uikit.h"

namespace uikit_test {

constexpr unsigned TestResourceId = 9001;

// Registers `files` as the zip resource TestResourceId for the test's lifetime.
class TestSkin {
public:
    explicit TestSkin(const std::vector<ZipEntry>& files);
    ~TestSkin();
    std::shared_ptr<const uikit::Archive> archive;
};

class TestWindow : public uikit::WindowImplBase {
public:
    explicit TestWindow(std::wstring skinFile, bool deleteOnFinal = false)
        : skinFile_(std::move(skinFile)),
          deleteOnFinal_(deleteOnFinal)
    {}

    struct Seen {
        std::wstring type;
        std::wstring sender;
        uikit::WParam wParam;
        uikit::LParam lParam;
        bool checkedAtThatTime;  // CheckBox/Option state when the notification arrived
    };
    std::vector<Seen> notifications;  // all but focus changes and windowinit
    int focusAndInitNotifications = 0;
    std::vector<unsigned> messages;  // user messages (>= msg::User) in arrival order
    std::vector<uikit::WParam> timers;
    std::function<void(uikit::Notification&)> onNotify;
    std::function<uikit::LResult(unsigned, uikit::WParam, uikit::LParam, bool&)> onMessage;
    bool* deletedFlag = nullptr;
    std::thread::id lastMessageThread;

    void Notify(uikit::Notification& msg) override;
    uikit::LResult HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam) override;
    void OnFinalMessage(uikit::WindowHandle handle) override;
    ~TestWindow() override
    {
        if (deletedFlag) *deletedFlag = true;
    }

    uikit::Control* Find(const std::wstring& name) { return GetPaintManager().FindControl(name); }
    template <class T>
    T* FindAs(const std::wstring& name)
    {
        return dynamic_cast<T*>(Find(name));
    }

protected:
    std::wstring GetSkinFolder() override { return L"skin\\"; }
    std::wstring GetSkinFile() override { return skinFile_; }
    const wchar_t* GetWindowClassName() const override { return L"TEST_UI_Frame"; }
    uikit::ResourceType GetResourceType() const override { return uikit::ResourceType::ZipResource; }
    unsigned GetResourceID() const override { return TestResourceId; }

private:
    std::wstring skinFile_;
    bool deleteOnFinal_;
};

// A window with the given layout body (inside <Window size=...>), created and shown.
class UikitTest : public ::testing::Test {
protected:
    uikit::HeadlessHost host;
};

std::string WindowXml(const std::string& attributes, const std::string& body);

}  // namespace uikit_test
