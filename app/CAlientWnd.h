// The launch window: a small animated card shown after Start on the end page while a worker thread
// starts the installed product, keeps the card up for the wait time (or tells the user to use the
// desktop shortcut when the product does not start), sends the closing event and has the window end
// the setup. Built from the skin archive's transWnd.xml.
#pragma once

#include <string>
#include <thread>

#include "app/WindowMessages.h"
#include "uikit/WindowImplBase.h"

class CAlientWnd : public uikit::WindowImplBase {
public:
    // `command` is the product's path in double quotes; `version` is shown cut to its first three
    // parts; `title` is the window text. Creates no window.
    CAlientWnd(std::wstring command, const wchar_t* version, std::wstring title, int waitSeconds, int languageIndex);
    ~CAlientWnd() override;

    // UI thread. Creates, centres and shows the window and runs it modally; in the setup the process
    // ends inside. The object deletes itself with its window (at once when it cannot be made).
    int ShowModalWnd(uikit::WindowHandle parent);

    void InitWindow() override;
    uikit::LResult HandleMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam) override;
    void OnFinalMessage(uikit::WindowHandle handle) override;
    void NextAnimationFrame();
    void OnClick(uikit::Notification& msg) override;
    void Notify(uikit::Notification& msg) override;

    static unsigned LaunchThread(void* window);
    unsigned LaunchThreadProc();

    UIKIT_DECLARE_NOTIFY_MAP()

protected:
    const wchar_t* GetWindowClassName() const override;
    unsigned GetClassStyle() const override;
    std::wstring GetSkinFolder() override;
    std::wstring GetSkinFile() override;
    uikit::ResourceType GetResourceType() const override;
    unsigned GetResourceID() const override;
    // The worker's start, apart so that a window shown only to be looked at can leave it out.
    virtual void StartLaunchThread();
    // The card stays until the worker ends the process: Esc and the system close do nothing.
    uikit::LResult ResponseDefaultKeyEvent(uikit::WParam wParam) override;
    uikit::LResult OnSysCommand(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;

private:
    void ShowLaunchHint();

    uikit::Control* minButton_ = nullptr;
    uikit::Control* closeButton_ = nullptr;
    uikit::Control* versionText_ = nullptr;
    const std::wstring command_;
    std::wstring version_;
    const std::wstring title_;
    const int waitSeconds_;
    const int languageIndex_;
    uikit::Control* foreImage_ = nullptr;
    // Joined by the destructor; in the setup the process ends first (nothing but the worker's end
    // closes the card).
    std::thread worker_;

    // Shared by every launch window of the process (there is one).
    static int frameCounter_;
};
