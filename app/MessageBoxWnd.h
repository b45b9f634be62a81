// The setup's own skinned, modal message box: the question before the user abandons the setup and
// the notices for a running product, a bad install folder, too little space and the failures of
// the download and the install. Its texts come from the language file of the interface language.
#pragma once

#include <string>

#include "app/WindowMessages.h"
#include "uikit/WindowImplBase.h"

class MessageBoxWnd : public uikit::WindowImplBase {
public:
    // Stores both; creates no window. `kind` is a MessageBoxKind, `languageIndex` 0 to 19.
    MessageBoxWnd(unsigned kind, int languageIndex);
    ~MessageBoxWnd() override;

    // UI thread. Shows the box modally over `owner` and returns 1 or 2 from its buttons, 0 when it
    // was closed another way (Esc, the system) or could not be made. The object is gone when this
    // returns: it deletes itself with its window (and at once when the window cannot be made).
    // "Yes" of kinds 1 and 2 ends the process and never returns.
    int ShowModalWnd(uikit::WindowHandle owner);

    void InitWindow() override;
    // Icon, texts and the no button's visibility for the kind.
    void LoadMessageTexts();
    void OnClick(uikit::Notification& msg) override;
    void Notify(uikit::Notification& msg) override;
    void OnFinalMessage(uikit::WindowHandle handle) override;

    UIKIT_DECLARE_NOTIFY_MAP()

protected:
    const wchar_t* GetWindowClassName() const override;
    unsigned GetClassStyle() const override;
    std::wstring GetSkinFolder() override;
    std::wstring GetSkinFile() override;
    uikit::ResourceType GetResourceType() const override;
    unsigned GetResourceID() const override;
    void OnHeaderClick(uikit::Notification& msg) override;

private:
    void PostToOwner(unsigned message);
    // The immediate closing event, then the end of the process with code 0.
    void EndSetup();

    uikit::WindowHandle owner_ = uikit::NoWindow;
    uikit::Control* minButton_ = nullptr;
    uikit::Control* closeButton_ = nullptr;
    uikit::Control* yesButton_ = nullptr;
    uikit::Control* noButton_ = nullptr;
    uikit::Control* icon_ = nullptr;
    unsigned kind_;
    uikit::Control* description_ = nullptr;
    uikit::Control* question_ = nullptr;
    int languageIndex_;
};

// Shows a message box of `kind` in `languageIndex` modally over `owner` and returns its result (as
// MessageBoxWnd::ShowModalWnd). Any thread: on the UI thread the box runs at once; from another
// thread it runs on the UI thread while the caller waits (0 when the UI thread's queue has shut
// down). The caller must not hold anything the UI thread waits for meanwhile.
int RunMessageBox(uikit::WindowHandle owner, unsigned kind, int languageIndex);
