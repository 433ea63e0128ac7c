// Showing and hiding the lock screen from the service: finding its window, talking to
// it, bringing it forward or starting its program, the caller screen and the wallpaper
// slide show.
#pragma once

#include "base/types.h"

// Keeps LockScreenWindow while it still names a window, else looks it up again.
void FindLockScreen();
// Posts with lParam = DisplayOff; false when the lock screen has no window.
bool PostToLockScreen(UINT msg, WPARAM wparam);
// Sends with lParam 0 when the lock screen has a window.
void SendToLockScreen(UINT msg, WPARAM wparam);
bool IsLockScreenInFront();
void WakeLockScreen(bool bring_forward, bool start_hidden);
void BringLockScreenForward();
void HideLockScreen();
void RunCaller(bool repeat);
// Forwards a count, and asks the lock screen to re-assert itself for a new one.
void PostAndRepeatLock(UINT msg, LONG count);
void StartWallpaperTimer();
void WallpaperTimer();
void CheckWallpaperChange();
// Starts veyra.exe beside the service (hidden with "-hide").
bool StartLockScreenProgram(bool hidden);
