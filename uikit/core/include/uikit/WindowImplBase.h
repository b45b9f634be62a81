// The base of the program's skinned windows: on creation it reads the skin's layout (GetSkinFile)
// from the window's archive into its paint manager, sizes the window as the layout says and calls
// InitWindow. Notifications go through Notify to the message map; Enter and Esc key-downs go to
// ResponseDefaultKeyEvent first (the kit's default closes the window on Esc).
#pragma once

#include <string>

#include "uikit/CNotifyPump.h"
#include "uikit/CWindowWnd.h"
#include "uikit/IDialogBuilderCallback.h"
#include "uikit/Notification.h"
#include "uikit/PaintManager.h"

namespace uikit {

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase();
    ~WindowImplBase() override;

    PaintManager& GetPaintManager() { return paintManager_; }

    // Called once the layout is attached, inside creation.
    virtual void InitWindow() {}
    // The kit's clean-up: removes the notifier and filters, deletes the controls. Windows that
    // delete themselves call this first, then `delete this`.
    void OnFinalMessage(WindowHandle handle) override;

    // INotifyUI: hands the notification to the message map (LoopDispatch).
    void Notify(Notification& msg) override;
    // Handlers of the base map ("click" → OnClick). The default OnClick closes the window on
    // "closebtn" and minimises it on "minbtn".
    virtual void OnClick(Notification& msg);
    virtual void OnHeaderClick(Notification& msg) {}
    virtual void OnSelectChanged(Notification& msg) {}
    virtual void OnItemSelect(Notification& msg) {}

    LResult HandleMessage(unsigned message, WParam wParam, LParam lParam) override;

    UIKIT_DECLARE_NOTIFY_MAP()

protected:
    virtual std::wstring GetSkinFolder() = 0;
    virtual std::wstring GetSkinFile() = 0;
    const wchar_t* GetWindowClassName() const override = 0;
    // Esc: Close() and 1; other keys 0. Non-zero stops the key there.
    virtual LResult ResponseDefaultKeyEvent(WParam wParam);
    virtual ResourceType GetResourceType() const { return ResourceType::ZipResource; }
    virtual std::wstring GetZIPFileName() const { return std::wstring(); }
    virtual unsigned GetResourceID() const { return 0; }
    // IDialogBuilderCallback: no custom controls by default.
    Control* CreateControl(const wchar_t* className) override { return nullptr; }
    // IMessageFilterUI: Enter and Esc key-downs to ResponseDefaultKeyEvent.
    LResult MessageHandler(unsigned message, WParam wParam, LParam lParam, bool& handled) override;
    virtual unsigned GetStyle() const;

    virtual LResult OnClose(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnDestroy(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcActivate(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcCalcSize(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcPaint(unsigned message, WParam wParam, LParam lParam, bool& handled);
    // Caption band → hit::Caption, sizing border → the edges (when the window is resizable).
    virtual LResult OnNcHitTest(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnGetMinMaxInfo(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMouseWheel(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMouseHover(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnSize(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnChar(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnSysCommand(unsigned message, WParam wParam, LParam lParam, bool& handled);
    // Loads the skin: -1 when the archive or the layout cannot be read (creation then fails).
    virtual LResult OnCreate(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnKeyDown(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnKillFocus(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnSetFocus(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnLButtonDown(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnLButtonUp(unsigned message, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMouseMove(unsigned message, WParam wParam, LParam lParam, bool& handled);
    // Messages none of the above take; handled is false on entry.
    virtual LResult HandleCustomMessage(unsigned message, WParam wParam, LParam lParam, bool& handled);

    void OnPaint(Canvas& canvas, const Rect& dirty) override;

    PaintManager paintManager_;
};

}  // namespace uikit
