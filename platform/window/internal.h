// What the window layer's files share: calling procedures, the incoming sent messages
// a thread must handle whenever it waits, and the phone's window records.
#pragma once

#include "window/window.h"
#include "window/window_ops.h"

#include <string>
#include <vector>

// One request to the phone; false (with ERROR_DEVICE_NOT_CONNECTED) without one.
bool WinCall(uint32_t op, const WireWriter& request, std::vector<uint8_t>& reply);
// A request whose reply is an error code: TRUE for none, else FALSE with it set.
BOOL WinCallForError(uint32_t op, const WireWriter& request);

// Calls a procedure of this program (0: DefWindowProcW).
LRESULT WinCallLocal(uint64_t proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Whether the phone handed this thread the procedure value, so that a MSG's
// layer_proc can be trusted.
bool WinKnownProc(uint64_t proc);
void WinTrustProc(uint64_t proc);
// Runs the messages the phone asks the calling thread to deliver to itself.
void WinRunCalls(const std::vector<WinWireMsg>& calls);
// Runs a message sent to this thread and replies to the sender.
void WinHandleSent(const WinWireSent& s);
// Follows a send reply to its result, handling what is sent to this thread meanwhile.
// error (when given) gets the phone's error for the send, 0 when it was answered.
LRESULT WinFinishSend(std::vector<uint8_t>& reply, HWND hwnd, UINT msg, WPARAM w, LPARAM l,
                      uint32_t* error = nullptr);
// A send as rq describes it (flags, time limit).
LRESULT WinSendWith(const WinWireSend& rq, uint32_t* error);
// Whether this program set a timer of hwnd and id with that callback (and has not
// killed it).
bool WinTimerHasCallback(HWND hwnd, UINT_PTR id, uint64_t proc);

// The phone's record of a window; false (ERROR_INVALID_WINDOW_HANDLE) when it is gone.
bool WinInfo(HWND hwnd, WinWireInfo& info);

// Creates a window with the given procedure, not a registered class (the layer's own
// windows: message boxes).
HWND WinCreate(DWORD exstyle, const std::u16string& cls, LPCWSTR title, DWORD style, int x, int y,
               int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
               WNDPROC proc);
// The procedure and the registered spelling of a class of this program.
bool WinFindClass(LPCWSTR name, WNDPROC& proc, std::u16string& cls);
