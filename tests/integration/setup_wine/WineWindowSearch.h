// Waiting for a setup process's main window under Wine: the Windows tests that start the real program.
#pragma once

#include <windows.h>

#include <cwchar>

namespace winetest {

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

inline BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM data)
{
    auto* s = reinterpret_cast<WindowSearch*>(data);
    wchar_t name[64] = {};
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    GetClassNameW(window, name, 64);
    if (owner == s->processId && std::wcscmp(name, s->className) == 0 && IsWindowVisible(window)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of that class in the process (nullptr while there is none).
inline HWND VisibleWindow(DWORD processId, const wchar_t* className)
{
    WindowSearch search{processId, className, nullptr};
    EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits up to `patienceMs` for that window to show.
inline HWND WaitForVisibleWindow(DWORD processId, const wchar_t* className, DWORD patienceMs)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < patienceMs) {
        if (HWND window = VisibleWindow(processId, className)) return window;
        Sleep(50);
    }
    return nullptr;
}

}  // namespace winetest
