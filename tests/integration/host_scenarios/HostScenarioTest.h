// The scenarios every window host must pass on a real display, written once: each host's test
// binary derives a fixture that makes its host and says how a user acts there (a click, the
// buttons of the system's dialogs), and its tests run these scenarios and add the host's own checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScenarioBox.h"
#include "uikit/Host.h"

namespace hostscenarios {

constexpr wchar_t MessageBoxText[] = L"Click the shortcut to start.";

class HostScenarioTest : public ::testing::Test {
protected:
    // The derived SetUp makes the host (this thread its UI thread), then calls OpenBox.
    void OpenBox();
    void TearDown() override;

    // --- how the user acts on this host ---
    virtual bool IsOnScreen(ScenarioBox& box) = 0;
    // A left click at `at` (client coordinates), through the path the system delivers the user's.
    virtual void Click(ScenarioBox& box, uikit::Point at) = 0;
    // Runs on the worker thread just before it opens its message box.
    virtual void OnMessageBoxThread() {}
    virtual bool MessageBoxIsUp() = 0;
    virtual void CancelMessageBox() = 0;
    virtual bool FolderDialogIsUp() = 0;
    virtual void SelectFolderInDialog() = 0;
    virtual void AcceptFolderDialog() = 0;

    // --- the scenarios ---
    // The box runs modally; once on screen a message is posted to it from another thread, and once
    // that has arrived on the UI thread "btn_yes" is clicked, which closes the box with 1.
    void ClickAndPostedMessageScenario();
    // A worker thread's message box stays up while the kit's timer ticks, until the user cancels.
    void WorkerMessageBoxScenario();
    // The folder dialog, opened from the kit's loop with `flags`, keeps the kit's timer going while
    // the user selects a folder and accepts. Returns the path it answered.
    std::wstring FolderBrowserScenario(unsigned flags);

    std::unique_ptr<uikit::Host> host_;
    std::unique_ptr<ScenarioBox> box_;
};

}  // namespace hostscenarios
