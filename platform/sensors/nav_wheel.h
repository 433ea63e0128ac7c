// "HTCAPI.dll": the navigation wheel, bound by name at run time. After HTCNavOpen the phone
// posts WM_USER + 200 to the window for every step of the wheel (wParam 0x800 clockwise,
// 0x900 anticlockwise) until HTCNavClose. A profile with "HTCAPI.dll = no-setmode" has the
// module without HTCNavSetMode.
#pragma once

#include "base/types.h"

BOOL HTCNavOpen(HWND window, DWORD mode);
BOOL HTCNavSetMode(HWND window, DWORD mode);
BOOL HTCNavClose(DWORD mode);

// Offers "HTCAPI.dll" to LoadLibraryW (the module table does this before its first load).
void RegisterNavWheelModule();
