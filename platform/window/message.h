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

// ---- Sends with a time limit, notifications and thread messages. ----
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002 // fails at once when the receiver took no message for 5 s
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

// Nonzero with *result when the receiver answered within timeout_ms (phone time); 0 with
// ERROR_TIMEOUT when it did not (it may still run the message later; its answer is
// dropped), with ERROR_INVALID_WINDOW_HANDLE when the window or its program is gone.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout_ms, DWORD_PTR* result);
// Sends without waiting for the answer; a procedure of the calling thread runs at once.
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Posts to the queue of thread tid (the phone's thread id) with no window; FALSE with
// ERROR_INVALID_THREAD_ID when there is no such thread.
BOOL PostThreadMessageW(DWORD tid, UINT msg, WPARAM wparam, LPARAM lparam);
// A message number in 0xC000..0xFFFF, the same in every program for the same name
// (ignoring case); 0 when the name is empty or every number is taken.
UINT RegisterWindowMessageW(LPCWSTR name);

// ---- Waiting for objects and messages. ----
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
#define MWMO_INPUTAVAILABLE 0x0004

// As WaitForMultipleObjects, and also WAIT_OBJECT_0 + count when the calling thread's
// queue holds a message of a kind in wake_mask. Messages sent to the thread are handled
// inside the call. A queue is looked at as it is, so a message left in it ends every
// wait at once (as with MWMO_INPUTAVAILABLE).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wake_mask,
                                  DWORD flags);

// ---- Hooks: the low-level keyboard hook chain, one per phone. ----
#define WH_KEYBOARD_LL 13
#define HC_ACTION 0
#define LLKHF_EXTENDED 0x01
#define LLKHF_INJECTED 0x10
#define LLKHF_ALTDOWN 0x20
#define LLKHF_UP 0x80

struct KBDLLHOOKSTRUCT {
    DWORD vkCode;
    DWORD scanCode;
    DWORD flags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
typedef KBDLLHOOKSTRUCT* PKBDLLHOOKSTRUCT;
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wparam, LPARAM lparam);

// Every key goes through the chain, the last hook set first, before it reaches a window.
// A hook runs on a thread of the hooking program that the layer starts for it; a hook
// that takes more than 2 s of phone time is passed over for that key, a nonzero result
// keeps the key from the windows and from the hooks below. tid must be 0.
HHOOK SetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE module, DWORD tid);
// Inside a hook: runs the hooks below this one and returns their result.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
BOOL UnhookWindowsHookEx(HHOOK hook);
