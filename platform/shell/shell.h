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

// A shell notification as SHNotificationUpdate takes it; only the fields named by the
// update mask are read.
enum SHNP : DWORD { SHNP_INFORM = 0x1B1, SHNP_ICONIC = 0 };
#define SHNUM_PRIORITY 0x0001u
#define SHNUM_DURATION 0x0002u
#define SHNUM_ICONHANDLE 0x0004u
#define SHNUM_HTML 0x0008u
#define SHNUM_TITLE 0x0010u
#define SHNUM_FLAGS 0x0200u
struct SHNOTIFICATIONDATA {
    DWORD cbStruct; // sizeof(SHNOTIFICATIONDATA)
    DWORD dwID;
    SHNP npPriority;
    DWORD csDuration;
    HICON hicon;
    DWORD grfFlags;
    CLSID clsid;
    HWND hwndSink;
    LPCWSTR pszHTML;
    LPCWSTR pszTitle;
    LPARAM lParam;
};
// Changes the notification (clsid, dwID) as grnumUpdateMask says; the phone takes only
// SHNUM_FLAGS and journals each update. E_FAIL when the phone has no such notification,
// E_INVALIDARG for a wrong record size or another mask.
HRESULT SHNotificationUpdate(DWORD grnumUpdateMask, SHNOTIFICATIONDATA* pndNew);

// The phone's emergency numbers as texts each closed by a terminator, the list closed by
// an empty text; cut to the whole entries that fit in count characters. E_FAIL when the
// phone has no list (or there is no phone).
HRESULT SHGetEmergencyCallList(LPWSTR buffer, UINT count);

// ---- The notification queue ----
#include "time/time.h"

#define CNT_EVENT 1
#define CNT_TIME 2
#define CNT_PERIOD 3
#define CNT_CLASSICTIME 4

struct CE_NOTIFICATION_TRIGGER {
    DWORD dwSize; // sizeof(CE_NOTIFICATION_TRIGGER)
    DWORD dwType; // CNT_TIME only here
    DWORD dwEvent;
    LPWSTR lpszApplication; // "\\.\Notifications\NamedEvents\NAME" sets that event
    LPWSTR lpszArguments;
    SYSTEMTIME stStartTime; // local time
    SYSTEMTIME stEndTime;
};

struct CE_USER_NOTIFICATION; // the user-facing part: not supported here (null)

struct CE_NOTIFICATION_INFO_HEADER {
    HANDLE hNotification;
    DWORD dwStatus;
    CE_NOTIFICATION_TRIGGER* pcent; // into the same buffer
    CE_USER_NOTIFICATION* pceun;    // always null here
};

// Arms a one-shot notification at the trigger's local start time (one already past
// fires at once); 0 on failure (ERROR_NOT_SUPPORTED for types other than CNT_TIME,
// ERROR_INVALID_PARAMETER for a wrong size). Closing the handle leaves it armed.
HANDLE CeSetUserNotificationEx(HANDLE hNotification, CE_NOTIFICATION_TRIGGER* pcnt,
                               CE_USER_NOTIFICATION* pceun);
// The handles of every armed notification; with no room, only the count.
BOOL CeGetUserNotificationHandles(HANDLE* rghNotifications, DWORD cHandles,
                                  LPDWORD pcHandlesNeeded);
// The record: the header, its trigger and the trigger's strings, pointers into pBuffer.
// With a buffer too small (or none), FALSE with ERROR_INSUFFICIENT_BUFFER and the size.
BOOL CeGetUserNotification(HANDLE hNotification, UINT cBufferSize, LPDWORD pcBytesNeeded,
                           LPBYTE pBuffer);
BOOL CeClearUserNotification(HANDLE hNotification);

// ---- Change notification of a folder ----
#define SHCNE_RENAMEITEM 0x00000001u
#define SHCNE_CREATE 0x00000002u
#define SHCNE_DELETE 0x00000004u

struct SHCHANGENOTIFYENTRY {
    DWORD dwEventMask;  // SHCNE_* the window wants
    LPWSTR pszWatchDir; // phone path of the folder
    BOOL fRecursive;    // must be FALSE: only the folder's own entries are watched
};

// The shell posts WM_FILECHANGEINFO (WM_APP + 0x101; wParam 0, lParam the SHCNE_ event,
// nothing to free) to hwnd when an entry directly in the folder is created, deleted or
// renamed. A new file counts once its writer has closed it or when it is moved in. While
// one such message waits unread in the window's queue no other is posted. A window holds
// one registration (a new one replaces it); a program's end drops its registrations.
// FALSE with ERROR_INVALID_PARAMETER (no entry or folder), ERROR_NOT_SUPPORTED
// (recursive), ERROR_INVALID_WINDOW_HANDLE (not a window of this program) or
// ERROR_PATH_NOT_FOUND (no such folder).
BOOL SHChangeNotifyRegister(HWND hwnd, SHCHANGENOTIFYENTRY* pshcne);
// Ends the window's registration; FALSE with ERROR_INVALID_PARAMETER when it holds none.
BOOL SHChangeNotifyDeregister(HWND hwnd);
