// The setup's own window messages and the kinds of its message box. All are posted with wParam and
// lParam 0.
#pragma once

#include "uikit/Types.h"

// The main window to itself after a language switch.
constexpr unsigned WM_LANGUAGE_SWITCHED = uikit::msg::User + 1;
// The install thread to the main window at each ending.
constexpr unsigned WM_RESTORE_MAIN_WINDOW = uikit::msg::User + 2;
// The launch window's worker to the launch window (the same number, another window).
constexpr unsigned WM_LAUNCH_FINISHED = uikit::msg::User + 2;
// The message box to the main window.
constexpr unsigned WM_QUIT_SETUP = uikit::msg::User + 3;
constexpr unsigned WM_DELETE_DOWNLOAD = uikit::msg::User + 4;

// Selects the message box's icon, texts and buttons.
enum MessageBoxKind : unsigned {
    Replace = 0,
    MessageBoxPlain = 1,  // unnamed: the layout's own icon, no texts
    Cancel = 2,
    AppExist = 3,
    PathError = 4,
    MessageBoxDown = 5,  // unnamed: the other layout, no texts loaded
    InstallRunTimeOut = 6,
    MD5Fail = 7,
    UrlFail = 8,
    InternetFail = 9,
    InternetTimeout = 10,
    NoEnoughSpace = 11,
    ClickShortcutToLaunch = 12,
};
