// The windows area's own state: the window table, z-order, the threads' queues, sent
// messages, timers, procedure tokens and message boxes. Only this area includes it.
#pragma once

#include "core/device.h"
#include "window/window.h"
#include "window/window_ops.h"
#include "windows/windows.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// One procedure of a window: whose thread runs it and its value in that program.
struct WinProcEntry {
    uint32_t pid = 0;
    uint32_t tid = 0; // 0: a procedure of the device itself (proc holds a SysWndProc)
    uint64_t proc = 0;
};

inline bool WinSameEntry(const WinProcEntry& a, const WinProcEntry& b) {
    return a.pid == b.pid && a.tid == b.tid && a.proc == b.proc;
}

struct DevWindow {
    uint32_t hwnd = 0, pid = 0, tid = 0;
    std::u16string cls, title;
    uint32_t style = 0, exstyle = 0, id = 0;
    uint64_t userdata = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0; // in the parent's client area (the screen at top level)
    uint32_t parent = 0, owner = 0;
    // The class's procedure first; the last one receives the window's messages
    // (a subclass pushes itself, restoring the former procedure pops).
    std::vector<WinProcEntry> procs;
    std::vector<uint32_t> children; // unordered; the z-order keeps their order
    bool invalid = false, erase = false;
    bool in_paint = false; // listed in its thread's paint list
    bool destroying = false;
    bool bottom = false; // stays behind all other windows
    // Run by the device (the phone's own windows and the simulated programs'): its
    // procedure is a SysWndProc and its posts wait in the device's queue for it.
    bool device_run = false;
};

struct WinTimer {
    uint32_t hwnd = 0; // 0: a timer of thread tid
    uint64_t id = 0;
    uint32_t tid = 0; // the thread that receives it: the window's own, or the setter
    uint32_t pid = 0;
    uint64_t due = 0, period = 0;
    uint64_t proc = 0; // the program's TIMERPROC; 0: WM_TIMER goes to the window procedure
};

// One thread's queue. Every posted message, input, timer and paint of a window waits
// in the queue of the window's own thread; who runs it is decided when it is taken.
struct WinQueue {
    std::deque<uint64_t> sent; // ids of sent messages waiting for this thread
    std::deque<WinWireMsg> posted;
    std::deque<WinWireMsg> input;
    std::vector<WinTimer> timers;
    std::vector<uint32_t> paint; // windows of this thread that were invalidated
    bool quit = false;
    int32_t quit_code = 0;
    // Bumped by every change a parked GetMessage of the thread may be waiting for, so
    // that a parked thread whose queue did not change costs nothing to ask again.
    uint64_t gen = 1;
    bool parked = false;    // in GetMessage or MsgWaitForMultipleObjects
    bool in_send = false;   // waiting for the answer of its own send
    uint64_t last_take = 0; // when it last asked for a message (for SMTO_ABORTIFHUNG)
};

// What waits for the answer of a sent message: a program's thread (from_tid), or the
// device itself (done).
struct WinSent {
    uint64_t id = 0;
    uint32_t from_pid = 0, from_tid = 0; // from_tid 0: the device
    uint32_t to_tid = 0;
    WinWireMsg m;
    WinProcEntry to;         // the procedure it is for
    bool given = false;      // to was named by the sender (CallWindowProcW), not the chain
    bool wants_reply = true; // false: a notify
    bool taken = false, done = false, sender_gone = false;
    bool call_local = false; // the procedure turned out to be the waiting sender's own
    uint64_t deadline = UINT64_MAX;
    int64_t result = 0;
    uint32_t error = 0;
    std::function<void(bool answered, int64_t result)> on_done; // a send of the device
};

struct WinBox {
    uint32_t id = 0, hwnd = 0, pid = 0, tid = 0, type = 0;
    std::u16string caption, text;
};

struct WinState {
    std::map<uint32_t, DevWindow> windows;
    std::vector<uint32_t> z; // every window, front first
    std::map<uint32_t, WinQueue> queues;
    std::map<uint64_t, WinSent> sent;
    uint64_t next_sent = 1;
    uint64_t next_thread_timer = 0x1000;
    // Per program: windows and timers held, against the caps below.
    std::map<uint32_t, uint32_t> windows_of, timers_of;
    std::map<uint64_t, WinProcEntry> tokens;
    uint64_t next_token = 1;
    std::map<uint32_t, WinBox> boxes;
    uint32_t next_box = 1;
    uint32_t foreground = 0, focus = 0;
    // Per device-run window, kept after it is gone (bounded).
    std::map<uint32_t, std::deque<WinReceived>> own_messages;
};

WinState& Win();

// Per program, as the phone would refuse them (ERROR_NOT_ENOUGH_MEMORY).
constexpr uint32_t WIN_WINDOWS_PER_PROGRAM = 4096;
constexpr uint32_t WIN_TIMERS_PER_PROGRAM = 1024;
// How long a message waits for a procedure that another thread put on the window (a
// subclass, usually of another program), in phone milliseconds; the phone's own windows
// wait as long as it takes.
constexpr uint64_t WIN_SUBCLASS_TIMEOUT_MS = 2000;

// ---- The table (win_table.cpp). ----
DevWindow* WinWindow(uint32_t hwnd);
DevWindow& WinAddWindow(DevWindow w); // puts it in front of its group
// Removes the windows and their children at once (no messages), with their timers,
// queued messages and boxes. Linear in the windows removed plus one pass over the rest.
void WinRemoveWindows(const std::vector<uint32_t>& roots);
void WinRemoveWindow(uint32_t hwnd);
bool WinThreadGone(uint32_t tid);
uint32_t WinTopLevel(uint32_t hwnd);
bool WinIsInTree(uint32_t root, uint32_t hwnd);
// The window and its descendants, parent before child.
std::vector<uint32_t> WinTree(uint32_t root);
// Children of parent (0: top-level windows), front first.
std::vector<uint32_t> WinChildren(uint32_t parent);
void WinZFront(uint32_t hwnd);
void WinZBack(uint32_t hwnd);
void WinZAfter(uint32_t hwnd, uint32_t after);
void WinScreenRect(const DevWindow& w, int32_t& left, int32_t& top, int32_t& right,
                   int32_t& bottom);
bool WinTextMatches(const std::u16string& a, const std::u16string& b); // ignoring case
std::string WinUtf8(const std::u16string& s);
uint32_t WinFind(const std::u16string* cls, const std::u16string* title);
bool WinVisible(const DevWindow& w);
// Marks the window for WM_PAINT in its thread's queue.
void WinInvalidate(DevWindow& w, bool erase);

// ---- Queues and wake-ups (win_route.cpp). ----
WinQueue& WinQueueOf(uint32_t tid);
// The thread's queue changed: a parked GetMessage of it looks again.
void WinTouch(uint32_t tid);
// The procedure that receives the window's messages now.
bool WinRoute(const DevWindow& w, WinProcEntry& top);
// The procedure as program pid holds it: its own pointer, or a token.
uint64_t WinProcView(const WinProcEntry& e, uint32_t pid);
// Always a token (a procedure that must not be called in place).
uint64_t WinProcToken(const WinProcEntry& e);
int64_t WinCallSystem(const WinProcEntry& e, uint32_t hwnd, uint32_t msg, uint64_t w, int64_t l);
// Queues a posted (or input) message in the queue of the window's thread. The error
// when it cannot: no such window, or its thread's queue is full.
uint32_t WinPost(uint32_t from_pid, uint32_t hwnd, uint32_t msg, uint64_t w, int64_t l, bool input);
constexpr size_t WIN_QUEUE_LIMIT = 10000;
constexpr uint32_t WIN_ERROR_QUEUE_FULL = 1816; // ERROR_NOT_ENOUGH_QUOTA
// Posts to every top-level window.
void WinBroadcast(uint32_t from_pid, uint32_t msg, uint64_t w, int64_t l);
// Messages the calling thread's own procedures must receive inside the call.
typedef std::vector<WinWireMsg> WinLocalCalls;
// A sent message whose result nobody waits for (activation, showing, sizes): a call of
// the caller's own procedure goes to calls, others are queued to their thread.
void WinNotify(uint32_t from_pid, uint32_t caller_tid, uint32_t hwnd, uint32_t msg, uint64_t w,
               int64_t l, WinLocalCalls* calls);
void WinJournalMessage(const char* kind, uint32_t from_pid, const DevWindow& w,
                       const WinProcEntry& to, uint32_t msg, uint64_t wp, int64_t lp);

// ---- The phone's own windows' queue (win_sysqueue.cpp). ----
// A post to a window the phone runs: handled in order, one at a time; a program that
// subclassed it is sent each message in turn and waited for without a deadline.
void WinSysPost(uint32_t hwnd, const WinWireMsg& m);
void WinSysWindowGone(uint32_t hwnd);

// ---- Sent messages (win_send.cpp). ----
// Queues a sent message for entry's thread; returns its id.
uint64_t WinQueueSent(WinSent sent);
// Writes WINR_SENT (with wait_id first when not 0) for the next sent message waiting
// for tid. False when there is none.
bool WinTakeSent(uint32_t tid, WireWriter& out, uint64_t wait_id);
// Takes the next sent message waiting for tid. False when there is none.
bool WinNextSent(uint32_t tid, WinWireSent& sent);
void WinSentComplete(uint64_t id, int64_t result, uint32_t error = 0);
// Completes, forgets or hands on what the ended thread sent or was to handle. Runs
// before the thread's subclasses leave the chains.
void WinSentThreadEnded(uint32_t tid);
// Whether the thread has not asked for messages for a while and is not waiting.
bool WinThreadHung(uint32_t tid);

// ---- Activation (win_activation.cpp). ----
void WinChangeForeground(uint32_t hwnd, uint32_t from_pid, uint32_t caller_tid,
                         WinLocalCalls* calls);
// When the foreground (or focus) window is inside root and goes away or is hidden, the
// owner takes over (or nobody).
void WinLoseForeground(uint32_t root, uint32_t from_pid, uint32_t caller_tid, WinLocalCalls* calls);
uint32_t WinShow(uint32_t hwnd, int cmd, uint32_t from_pid, uint32_t caller_tid,
                 WinLocalCalls* calls, bool& was_visible);
uint32_t WinSetPos(uint32_t hwnd, uint32_t after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                   uint32_t flags, uint32_t from_pid, uint32_t caller_tid, WinLocalCalls* calls);

// ---- Timers (win_timers.cpp). ----
uint64_t WinNextTimerDue(uint32_t tid);
void WinTimersThreadEnded(uint32_t tid);

// ---- Message boxes (win_msgbox.cpp). ----
void WinBoxWindowGone(uint32_t hwnd);

// ---- Taking messages (win_get.cpp). ----
// Whether the thread has a message its GetMessage would take now (any window, any
// number), for MsgWaitForMultipleObjects; mask is QS_* bits.
bool WinHasMessage(uint32_t tid, uint32_t mask);

// ---- Hooks (win_hooks.cpp). ----
void WinHooksThreadEnded(uint32_t tid);

// ---- Start (win_system.cpp, win_journal.cpp). ----
void WinCreateSystemWindows();
void JournalBegin();
