// veyra's only window procedure and its parts.
#pragma once

#include "base/types.h"

struct LockGlobals;

#ifndef WM_WINDOWPOSCHANGED
#define WM_WINDOWPOSCHANGED 0x0047
#endif
constexpr UINT VK_PROCESS_KEY = 0xE5; // a key the input method takes first
constexpr UINT WM_WeatherReady = 0x0400 + 0x1D;

// On g_lock.
LRESULT CALLBACK LockWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HandleLockMessage(LockGlobals& g, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The messages of the service and of veyra to itself; false for any other message.
bool HandleServiceMessage(LockGlobals& g, UINT message, WPARAM wparam, LPARAM lparam);
// The display turned: the layout (or only the display) follows.
void OnOrientationChange(LockGlobals& g);

// The window's creation and closing.
LRESULT OnLockCreate(LockGlobals& g, HWND window);
// Stops the weather worker, the timers and the display once; posts the quit message.
void CloseLockScreen(LockGlobals& g, UINT message, WPARAM wparam);
