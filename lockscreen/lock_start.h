// veyra's entry point, start-up and the window's creation and closing.
#pragma once

#include "base/types.h"
#include "window/window.h"

struct LockGlobals;

// The single-instance name of the lock screen.
inline constexpr const WCHAR LOCK_MUTEX[] = u"{1f50acce-07f6-4477-b01f-5a94f1c502e7}";

// The whole run of the program: the exit code.
int LockMain(LockGlobals& g, HINSTANCE instance, LPCWSTR command_line, int show);
// Everything from the screen size to the start-up transition; 0 when veyra must end.
int InitLockScreen(LockGlobals& g, HINSTANCE instance, int show);
ATOM RegisterLockWindowClass(HINSTANCE instance);
// Fills InstallDir; true when it lies in (or below) the device's program folder.
bool CheckInstallFolder(LockGlobals& g);
// dir is folder itself or lies below it (case ignored).
bool IsInFolder(LPCWSTR dir, LPCWSTR folder);
// The service with "-show".
void StartCorvel2(const LockGlobals& g);
void RequestServiceCounts(const LockGlobals& g);
// The library's view of veyra's globals.
void FillCommonHost(LockGlobals& g);
