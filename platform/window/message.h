// Window messages: the numbers, the message record, queues, posting and sending,
// timers. Every thread has its own queue, kept by the phone; a message to a window of
// another program travels through the phone and is written to its journal.
#pragma once

#include "base/types.h"

// ---- Message numbers. ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_CANCELMODE 0x001F
#define WM_NOTIFY 0x004E
#define WM_NCACTIVATE 0x0086
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_HOTKEY 0x0312
#define WM_HIBERNATE 0x03FF
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE's low word of wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE's wParam.
#define SIZE_RESTORED 0
// WM_COMMAND's notification code of a button press (high word of wParam).
#define BN_CLICKED 0

// Every top-level window (PostMessageW/SendMessageW).
#define HWND_BROADCAST ((HWND)0xFFFF)

// PeekMessageW.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

typedef HANDLE HACCEL;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    // The layer's own: the procedure this thread must call for the message, so that
    // DispatchMessageW needs no round trip to the phone.
    ULONG_PTR layer_proc;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Retrieval order, as on the phone: sent messages are handled inside the call first,
// then posted messages, input, the quit request, WM_TIMER and WM_PAINT. Without a
// phone (or when it goes away) GetMessageW returns 0 as for WM_QUIT, so loops end.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Makes no character messages: the phone's keys arrive as WM_KEYDOWN/WM_KEYUP only.
BOOL TranslateMessage(const MSG* msg);
// No accelerator tables: always 0.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
LRESULT DispatchMessageW(const MSG* msg);
void PostQuitMessage(int exit_code);

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone, and with 1816
// (not enough quota) when the receiving thread has 10000 messages it has not taken.
// hwnd 0 posts to the calling thread; HWND_BROADCAST to every top-level window.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Waits for the receiver's procedure, handling messages sent to this thread meanwhile.
// 0 when the window or its program is gone. HWND_BROADCAST posts to every top-level
// window and returns 0.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// prev is what SetWindowLongW/GetWindowLongW gave for GWL_WNDPROC: a procedure of this
// program is called directly, one of another program runs in that program.
LRESULT CallWindowProcW(WNDPROC prev, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Timers run on the phone's clock and fire in the thread of the window (also when set
// from another thread of the program). A timer fires at most once per retrieval however
// late it is; periods below 10 ms repeat every 10 ms. With hwnd 0 the timer belongs to
// the calling thread and its id is chosen by the phone.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
