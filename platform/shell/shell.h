// The shell's window calls: a full-screen window hides the task bar, the input panel's
// button and the start icon while it is in front.
#pragma once

#include "base/types.h"

#define SHFS_SHOWTASKBAR 0x0001u
#define SHFS_HIDETASKBAR 0x0002u
#define SHFS_SHOWSIPBUTTON 0x0004u
#define SHFS_HIDESIPBUTTON 0x0008u
#define SHFS_SHOWSTARTICON 0x0010u
#define SHFS_HIDESTARTICON 0x0020u

// The phone keeps the flags per window (a HIDE flag sets, its SHOW flag clears); while
// the window in front holds SHFS_HIDETASKBAR the task bar is hidden. FALSE with
// ERROR_INVALID_WINDOW_HANDLE when the window does not exist.
BOOL SHFullScreen(HWND hwnd, DWORD dwState);

// ---- Notifications ----
#include "com/unknown.h"

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case) into a CLSID;
// E_INVALIDARG (pclsid cleared) for any other text.
HRESULT CLSIDFromString(LPCWSTR text, CLSID* pclsid);
// The notification dwID of the class removed from the shell: the phone deletes its
// subkey under HKLM "System\State\Shell\Notifications\{CLSID}". E_FAIL when there is none.
HRESULT SHNotificationRemove(const CLSID* pclsid, DWORD dwID);

// The phone's emergency numbers as texts each closed by a terminator, the list closed by
// an empty text; cut to the whole entries that fit in count characters. E_FAIL when the
// phone has no list (or there is no phone).
HRESULT SHGetEmergencyCallList(LPWSTR buffer, UINT count);
