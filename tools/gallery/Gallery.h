// The gallery's views: each shows one window of the setup in one state (a page of the main window,
// a kind of message box, the launch window), with the texts of one of the 20 languages, set the
// way the setup's windows set them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/Types.h"

class GalleryWindow;

namespace uikit {
class Archive;
class WindowImplBase;
}  // namespace uikit

class Gallery {
public:
    enum class WindowKind { Main, MessageBox, MessageBoxDown, Launch };
    enum class Extra { None, Installing, Finished, Failed };
    struct View {
        std::string name;
        WindowKind window;
        int mainTab = 0;  // main_tablayout
        int pageTab = 0;  // page_layout
        int setTab = 1;   // set_layout
        bool unfolded = false;
        Extra extra = Extra::None;
        int messageKind = 0;  // MessageBox views: a MessageBoxKind
    };

    explicit Gallery(std::shared_ptr<const uikit::Archive> archive);

    static const std::vector<View>& Views();
    // Index of a view by name; -1 when unknown.
    static int FindView(const std::string& name);

    const uikit::Archive& GetArchive() const { return *archive_; }

    // Creates the view's window (hidden, laid out, texts set); nullptr when its layout does not build.
    // The main window is a GalleryWindow, the message boxes and the launch window the setup's own
    // (GalleryMessageBox, GalleryLaunchWnd). The caller owns the object until it is shown modally; a message box
    // then deletes itself, a GalleryWindow when it has deleteOnFinal.
    uikit::WindowImplBase* CreateViewWindow(int view, int language, uikit::WindowHandle owner);
    // Applies a view of the main window to an existing main window (pages, texts, height).
    void ApplyMainView(GalleryWindow& window, int view, int language);
    // The install page's progress text and bar at `percent`.
    void SetProgress(GalleryWindow& window, double percent);
    // Shows one panel of the settings page (0 licence, 1 settings) unfolded, or folds the window.
    void ShowPanel(GalleryWindow& window, int panel, bool unfold);
    // The launch window's animation frame `frame` (0..20).
    static void SetLaunchFrame(uikit::WindowImplBase& window, int frame);

    // A text of a language file (empty when missing).
    std::wstring Text(int language, const std::wstring& page, const std::wstring& key) const;

    // printf-style formats of the language files, filled in as the setup fills them.
    static std::wstring FormatNumber(const std::wstring& format, double value);
    static std::wstring FormatText(const std::wstring& format, const std::wstring& text);

private:
    void ApplyLanguage(GalleryWindow& window, int language);

    std::shared_ptr<const uikit::Archive> archive_;
    std::wstring installLabelFormat_;
};
