// Keys a program makes itself, and the key the phone last gave a window.
#pragma once

#include "base/types.h"

#define KEYEVENTF_KEYUP 0x0002u
#define KEYEVENTF_SILENT 0x0004u

#define VK_OFF 0xDF // the power key

// Presses (or with KEYEVENTF_KEYUP releases) a key as the hardware would: it takes the
// phone's key route, so the power key goes to the shell and other keys to the focused
// window. The scan code and extra information are not used.
void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, DWORD dwExtraInfo);

// The phone has no input method: the virtual key of the last key-down the phone routed
// to the window, 0 when none.
UINT ImmGetVirtualKey(HWND hwnd);

// The phone has no input method to switch off: TRUE, nothing done.
BOOL ImmDisableIME(DWORD thread_id);
