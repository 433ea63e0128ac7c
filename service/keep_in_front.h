// Keeping the lock screen in front while locked: the task bar moved off the screen, the
// desktop, the home screen, the notification bubble and the 6.5 start menu subclassed.
#pragma once

#include "base/types.h"

// Installing and removing a subclass runs on the service's main thread: a replacement
// procedure runs on the thread that installed it, and the power thread never pumps.
// Called from another thread, the functions post this private message to the service
// window (wParam a KeepInFrontStep) and return.
constexpr UINT WM_KEEP_IN_FRONT = 0x0400 + 0x3F0; // WM_USER + 0x3F0

enum KeepInFrontStep : WPARAM {
    KEEP_SUBCLASS_DESKTOP = 1,
    KEEP_RESTORE_DESKTOP,
    KEEP_SUBCLASS_MANILA,
    KEEP_RESTORE_MANILA,
};

// Runs a step posted from another thread.
void RunKeepInFrontStep(WPARAM step);

void ShowLockScreenFullScreen();
bool IsWindowsMobile65();
BOOL CALLBACK FindStartMenuWorker(HWND hwnd, LPARAM lparam);

LRESULT CALLBACK DesktopWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ManilaWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK NotifyBubbleWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK StartMenuWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// A task bar left off the screen by a run that ended while locked: top not 0 or bottom
// not below 0. Start-up puts it back.
void UnhideTaskBarLeftOffScreen();
