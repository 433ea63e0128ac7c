// Talking to the suite's other programs: posts to the service and the lock screen, the
// browser started or handed a request, and the service restarted.
#pragma once

#include "base/types.h"
#include "protocol/protocol.h"

// False when the service window is missing (nothing is posted).
bool PostToServiceWindow(UINT msg, WPARAM wparam);
// The post's result; 0 when the lock screen's window is missing.
BOOL PostToLockWindow(UINT msg, WPARAM wparam);

// A running browser gets the request alone; otherwise the browser is started with path
// (for the wallpapers, the default picture of the program folder when path is empty).
void StartBrowser(LPCWSTR path, BrowseRequest request);
// The path a page passes with a request (into out, MAX_PATH); false when it does not fit.
// The theme and exception requests first empty the value the browser will answer in.
bool BrowseRequestPath(BrowseRequest request, WCHAR* out);
// What a page does for a request: BrowseRequestPath, then StartBrowser.
void RequestBrowser(BrowseRequest request);

// Starts Corvel2.exe of the program folder; parameters null: none.
BOOL LaunchService(LPCWSTR parameters);
bool IsCorvel2Running();
// Whether a process of that executable name (without regard to case) runs.
bool IsProgramRunning(LPCWSTR exe_name);
// Ends the lock screen and the service, waits until both are gone (20 x 500 ms at most)
// and starts the service again; tells the user when they do not end.
void RestartCorvel2();

inline constexpr const WCHAR RESTART_FAILED_TEXT[] =
    u"Cannot restart Corvel2, please soft-reset your device.";
