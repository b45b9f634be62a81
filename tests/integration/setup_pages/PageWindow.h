// A main window for the page tests: clicks by control name, a click on a text's link, and the usage
// events that one stretch of a test sent, in order.
#pragma once

#include <string>
#include <vector>

#include "SetupWorld.h"
#include "app/InstallUIMainWnd.h"

namespace pagetest {

class PageWindow {
public:
    PageWindow();

    InstallUIMainWnd& operator*() { return *window_; }
    InstallUIMainWnd* operator->() { return &*window_; }
    uikit::HeadlessHost& host() { return window_.host(); }
    bool created() const { return window_.created(); }

    // Clicks the named visible control and handles what follows; false when it is not there.
    bool click(const std::wstring& name);
    // Clicks on the first link of the named text; false when no link is found.
    bool clickLink(const std::wstring& name);
    // Forgets the events sent so far (set-up included): later ones are this test's.
    void startEvents();
    // The events sent since startEvents, in order, once the reporter has sent them all.
    std::vector<setuptest::Hit> events();

    int height() { return window_->GetWindowRect().Height(); }
    // The failed page as the install thread leaves it: the end row of the setting page.
    void showFailedPage();

private:
    setuptest::MainWindow window_;
    int mark_ = 0;
};

}  // namespace pagetest
