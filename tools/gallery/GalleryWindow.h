// A window of the gallery: one layout of the skin archive, shown with the class name and class
// style of the setup window that uses it. What the gallery does with it comes in as callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "uikit/WindowImplBase.h"

class GalleryWindow : public uikit::WindowImplBase {
public:
    struct Kind {
        std::wstring skinFile;   // e.g. "InstallMainWnd.xml"
        std::wstring className;  // e.g. "VESKARODIN_UI_Frame"
        unsigned classStyle;
    };
    // The setup's main window (the message boxes and the launch window are the setup's own classes).
    static Kind MainWindow();

    explicit GalleryWindow(Kind kind);

    std::function<void(GalleryWindow&)> onInit;
    // A key the window did not use (F-keys drive the gallery); true when taken.
    std::function<bool(GalleryWindow&, unsigned virtualKey, bool shift)> onKey;
    // Sees every notification first; true stops it there (the kit's default handling is skipped).
    std::function<bool(GalleryWindow&, uikit::Notification&)> onNotify;
    std::function<void(GalleryWindow&, std::uintptr_t timerId)> onTimer;
    std::function<void(GalleryWindow&)> onFinal;
    // The object deletes itself when its window is gone (windows shown modally).
    bool deleteOnFinal = false;

    void InitWindow() override;
    void Notify(uikit::Notification& msg) override;
    void OnFinalMessage(uikit::WindowHandle handle) override;

protected:
    std::wstring GetSkinFolder() override { return L"skin\\"; }
    std::wstring GetSkinFile() override { return kind_.skinFile; }
    const wchar_t* GetWindowClassName() const override { return kind_.className.c_str(); }
    unsigned GetClassStyle() const override { return kind_.classStyle; }
    unsigned GetResourceID() const override { return 138; }
    uikit::LResult HandleCustomMessage(unsigned message, uikit::WParam wParam, uikit::LParam lParam,
                                       bool& handled) override;
    uikit::LResult OnKeyDown(unsigned message, uikit::WParam wParam, uikit::LParam lParam, bool& handled) override;
    // Esc and Enter do nothing in the main window; the others close on Esc.
    uikit::LResult ResponseDefaultKeyEvent(uikit::WParam wParam) override;

private:
    Kind kind_;
};
