// Windows of the phone: classes, creation, the window table the phone keeps for every
// program (handles are global), state, z-order and the foreground window. Include this
// one header for windows, messages, painting and message boxes.
#pragma once

#include "base/types.h"
#include "window/message.h"
#include "window/msgbox.h"
#include "window/paint.h"

typedef WORD ATOM;

// ---- Classes (kept inside each program, as the procedure is the program's own). ----
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
typedef WNDCLASSW* LPWNDCLASSW;

// Class names compare without regard to case. 0 with ERROR_CLASS_ALREADY_EXISTS when
// this program has the class already.
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);

// ---- Styles. ----
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u

#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_ABOVESTARTUP 0x20000000u
#define WS_EX_NODRAG 0x40000000u
#define WS_EX_CAPTIONOKBTN 0x80000000u

#define CW_USEDEFAULT ((int)0x80000000)

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTW* LPCREATESTRUCTW;

// WM_CREATE is delivered inside the call with a CREATESTRUCTW carrying param; when the
// procedure returns -1 the window is destroyed again and the result is 0. menu is the
// child id of a WS_CHILD window. CW_USEDEFAULT places a window over the whole screen.
HWND CreateWindowExW(DWORD exstyle, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                     int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the thread that made the window may destroy it (else ERROR_ACCESS_DENIED).
// WM_DESTROY goes to the window, then to its children; then they are gone.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// ---- Showing, enabling, position and z-order. ----
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// Showing sends WM_SHOWWINDOW when the visibility changes; SW_SHOW, SW_SHOWNORMAL,
// SW_SHOWMAXIMIZED and SW_RESTORE also make the window the foreground window. The
// minimising commands hide the window and put it to the back. Returns the former
// visibility.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)0xFFFFFFFFu)
#define HWND_NOTOPMOST ((HWND)0xFFFFFFFEu)

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// Without SWP_NOACTIVATE a visible window also becomes the foreground window. A change
// of size sends WM_SIZE. Topmost windows stay in front of all others; WS_EX_TOPMOST
// tells which windows are.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
// Screen coordinates; a window has no frame, so its client area is the whole window.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);

// Activation sends WM_NCACTIVATE (0 to the former window, 1 to the new) and WM_ACTIVATE
// (WA_INACTIVE to the former window, WA_ACTIVE to the new),
// then WM_KILLFOCUS and WM_SETFOCUS. A window of the calling thread receives them
// inside the call; windows of other threads receive them as sent messages.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// ---- Reading and changing windows (of any program). ----
// Class names and titles compare without regard to case; NULL matches any. Only
// top-level windows are found, hidden ones too.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR title);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int max_count);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max_count);
int GetWindowTextLengthW(HWND hwnd);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);

#define GWL_WNDPROC (-4)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// Values are pointer-sized here. GWL_WNDPROC: setting a procedure on a window of
// another program subclasses it (its messages come to the calling thread first, which
// must run a message loop); the former procedure comes back as this program's pointer
// or as a token for CallWindowProcW. Setting that value again undoes the subclass.
LONG_PTR GetWindowLongW(HWND hwnd, int index);
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// Z-order, front first; GW_CHILD is the frontmost child.
HWND GetWindow(HWND hwnd, UINT cmd);
// The parent of a child window, else the owner.
HWND GetParent(HWND hwnd);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// Top-level windows, front first, until proc returns FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);
// Returns the thread id; pid gets the process id.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid);
// The phone's desktop window (class "DesktopExplorerWindow").
HWND GetDesktopWindow();
