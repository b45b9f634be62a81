// The gallery's views: each shows one window of the setup in one state (a page of the main window,
// a kind of message box, the launch window) in one of the 20 languages. Every window is the
// setup's own, set up and switched by its own code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/Types.h"

class GalleryMainWnd;

namespace uikit {
class Archive;
class WindowImplBase;
}  // namespace uikit

class Gallery {
public:
    enum class WindowKind { Main, MessageBox, MessageBoxDown, Launch };
    // The main window's pages, reached as the setup reaches them.
    enum class Page { Setting, SettingsPanel, LicencePanel, Installing, Finished, Failed };
    struct View {
        std::string name;
        WindowKind window;
        Page page = Page::Setting;
        int messageKind = 0;  // MessageBox views: a MessageBoxKind
    };

    explicit Gallery(std::shared_ptr<const uikit::Archive> archive);

    static const std::vector<View>& Views();
    // Index of a view by name; -1 when unknown.
    static int FindView(const std::string& name);

    const uikit::Archive& GetArchive() const { return *archive_; }

    // Creates the view's window (hidden, laid out, texts set); nullptr when it does not build. The
    // main window is the setup's (GalleryMainWnd), on the gallery's world (GalleryWorld::Start
    // first); the message boxes and the launch window the setup's own too (GalleryMessageBox,
    // GalleryLaunchWnd). Hand it back with DisposeViewWindow unless it was shown modally (a
    // message box then deletes itself).
    uikit::WindowImplBase* CreateViewWindow(int view, int language, uikit::WindowHandle owner);
    static void DisposeViewWindow(uikit::WindowImplBase* window);
    // Takes the main window to a view's page from the setting page it starts on, by its own
    // controls and commands.
    static void ShowMainPage(GalleryMainWnd& window, Page page);
    // The install page's progress at `percent`, as the download reports it.
    static void SetProgress(GalleryMainWnd& window, int percent);
    // The end page as a finished installation leaves it.
    static void ShowEndPage(GalleryMainWnd& window);
    // The launch window's animation frame `frame` (0..20).
    static void SetLaunchFrame(uikit::WindowImplBase& window, int frame);

    // The folder of a language's pictures, "NN-word"; empty outside 0..19.
    static std::string LanguageFolder(int language);

private:
    std::shared_ptr<const uikit::Archive> archive_;
};
