// What the windows area offers the device's other areas: posting to windows, the
// foreground window, the system's own windows and the journal.
#pragma once

#include "core/device.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Messages from the phone itself (sender "device" in the journal). ----
// DevicePostMessage (core/device.h) points at WinDevicePost.
bool WinDevicePost(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);
// As a post, but queued as input (after posted messages, before timers).
bool WinDevicePostInput(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);

uint32_t WinForegroundWindow();
uint32_t WinFocusWindow();
// First top-level window by class and title (nullptr matches any; case-insensitive).
uint32_t WinFindWindow(const char16_t* cls, const char16_t* title);
// Changes as a program's ShowWindow/SetForegroundWindow/MoveWindow would, with the same
// messages to the windows concerned.
bool WinDeviceShowWindow(uint32_t hwnd, int cmd);
bool WinDeviceSetForeground(uint32_t hwnd);
bool WinDeviceMoveWindow(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy);
// As SetWindowPos with HWND_TOPMOST (on) or HWND_NOTOPMOST, without moving or activating.
bool WinDeviceSetTopmost(uint32_t hwnd, bool on);
// Posts to every top-level window (WM_SETTINGCHANGE).
void WinDeviceBroadcast(uint32_t msg, uint64_t wparam, int64_t lparam);
// Sends without waiting for the result (a sent message, handled before posted ones).
bool WinDeviceNotify(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);
// Sends as a program would and acts on the answer: done runs on the device loop, with
// answered false when the window or its program went away, or when timeout_ms of phone
// time (0: no limit) passed first.
void WinDeviceSend(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam,
                   uint64_t timeout_ms, std::function<void(bool answered, int64_t result)> done);
// Where the window lies on the screen.
bool WinWindowRect(uint32_t hwnd, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// The window's class; false when there is no such window.
bool WinWindowClass(uint32_t hwnd, std::u16string& cls);
bool WinWindowVisible(uint32_t hwnd);
// Whether a posted msg to the window still waits in its thread's queue (not yet taken).
bool WinHasPosted(uint32_t hwnd, uint32_t msg);
bool WinWindowTitle(uint32_t hwnd, std::u16string& title);
// Changes the window's text as SetWindowTextW would.
bool WinDeviceSetText(uint32_t hwnd, const std::u16string& title);
// The program that owns the window (0: no such window).
uint32_t WinWindowPid(uint32_t hwnd);
// Puts the window right behind after in the z-order.
bool WinDevicePlaceBehind(uint32_t hwnd, uint32_t after);
// Top-level windows, front first.
std::vector<uint32_t> WinTopLevelWindows();

// What reached a device-run window's own procedure (kept a while after it is gone).
struct WinReceived {
    uint64_t tick = 0;
    uint32_t msg = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
};
std::vector<WinReceived> WinOwnMessages(uint32_t hwnd);

// ---- Keys. ----
// Every key, from the hardware or injected, passes the low-level keyboard hooks before
// deliver runs (passed false: a hook kept it). Without hooks deliver runs at once.
void WinKeyThroughHooks(uint32_t vk, bool down, bool injected,
                        std::function<void(bool passed)> deliver);
// How often the hook was called and passed over for taking too long.
void WinHookCounts(uint32_t hook, uint64_t& calls, uint64_t& timeouts);

// ---- The system's own windows. ----
// A system window's behaviour: receives what is posted or sent to it (posted messages
// a moment later, on the device loop) and returns the send's result. It runs on the
// device: it must not block.
typedef int64_t (*SysWndProc)(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);
// The default behaviour: the device keeps the window's state (shown, hidden, moved);
// every message returns 0.
int64_t SysWindowDefProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);

struct SysWindowDef {
    const char16_t* cls;
    const char16_t* title;
    SysWndProc proc = nullptr; // nullptr: SysWindowDefProc
    // Where it lies; nullptr: the whole screen.
    void (*place)(int32_t& x, int32_t& y, int32_t& cx, int32_t& cy) = nullptr;
    bool visible = true;
    bool topmost = false;
    bool bottom = false;         // stays behind every other window (the desktop)
    bool (*present)() = nullptr; // whether this phone has it; nullptr: always
    uint32_t exstyle = 0;        // extended style bits beside WS_EX_TOPMOST
};

// Windows listed here are created when the phone starts, in registration order.
void SysWindowRegister(const SysWindowDef& def);
struct SysWindowRegistrar {
    explicit SysWindowRegistrar(const SysWindowDef& def) { SysWindowRegister(def); }
};
#define DEVICE_SYSTEM_WINDOW(def) static SysWindowRegistrar DEVICE_CONCAT(s_syswin_, __LINE__)(def)

// System windows that come and go while the phone runs (an incoming-call dialog).
uint32_t SysWindowCreate(const SysWindowDef& def, uint32_t parent = 0);
bool SysWindowDestroy(uint32_t hwnd);
// A window the device runs for program pid (a simulated program), on its thread tid.
uint32_t SysWindowCreateFor(const SysWindowDef& def, uint32_t pid, uint32_t tid,
                            uint32_t parent = 0);
// The process and thread ids the system's windows report.
constexpr uint32_t WIN_SYSTEM_PID = 0x4;
constexpr uint32_t WIN_SYSTEM_TID = 0x8;

// ---- The journal: DIR/run/journal.log, one line per event, begun anew at start. ----
// Writes "<phone tick> <text>".
void JournalWrite(const std::string& text);
// The short name of a program for the journal ("device" for pid 0).
std::string JournalModule(uint32_t pid);
// A text for a journal line: quoted, with quotes, backslashes and line breaks escaped.
std::string JournalQuote(const std::u16string& s);
