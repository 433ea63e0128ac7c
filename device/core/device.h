// The emulated phone's core: the programs and threads connected to it, the clock,
// deferred replies and the hooks through which each area plugs in. Single-threaded:
// everything here runs on the device's event loop.
#pragma once

#include "ipc/ops.h"
#include "ipc/profile.h"
#include "ipc/wire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct DevConn;

// A request that cannot be answered yet (a wait, a GetMessage, a Sleep). ready is
// asked after every change of the phone's state; expired runs at the deadline.
struct DevPending {
    uint64_t deadline = UINT64_MAX; // phone tick
    std::function<bool(WireWriter& reply)> ready;
    std::function<void(WireWriter& reply)> expired;
};

struct DevConn {
    int fd = -1;
    uint32_t kind = LINK_PROGRAM;
    uint32_t pid = 0; // 0 until HELLO
    uint32_t tid = 0;
    std::vector<uint8_t> inbuf;
    size_t in_used = 0;          // bytes of inbuf already dispatched
    std::vector<uint8_t> outbuf; // replies the peer has not read yet
    size_t out_sent = 0;         // bytes of outbuf already sent
    int64_t opened_ms = 0;       // host monotonic time of the accept
    bool has_pending = false;
    DevPending pending;
    bool closing = false;
    bool dropped = false;  // closed by the device: its program is treated as ended
    bool retiring = false; // its thread ended: closed once its parked request has its answer
    bool retire_seen = false;
};

struct DevThread {
    uint32_t tid = 0;
    uint32_t pid = 0;
    uint32_t host_tid = 0;
    DevConn* conn = nullptr; // null once ended
    bool ended = false;
    uint32_t exit_code = 259; // STILL_ACTIVE
    std::string name;
};

struct DevProcess {
    uint32_t pid = 0;
    int host_pid = 0;
    std::string module; // phone path of the program, or its host name
    std::string command_line;
    uint32_t kind = LINK_PROGRAM;
    bool launched = false;  // started by the device (it reaps it)
    bool simulated = false; // a program the device itself runs (device/apps)
    bool ended = false;
    uint32_t exit_code = 259;
    std::vector<uint32_t> threads;
};

struct Device {
    std::string folder;
    PhoneProfile profile;
    std::map<uint32_t, DevProcess> processes;
    std::map<uint32_t, DevThread> threads;
    std::vector<DevConn*> conns;
    bool stopping = false;
    bool window = false; // show the screen in a desktop window
    uint32_t next_pid = 0x100;
    uint32_t next_tid = 0x1000;
};

extern Device g_device;

// ---- Areas plug in through these (registered by static objects in their files). ----
typedef uint32_t (*DevOpHandler)(DevConn& conn, WireReader& in, WireWriter& out);
void DeviceRegisterOp(uint32_t op, const char* name, DevOpHandler handler);
const char* DeviceOpName(uint32_t op);

enum DevHook {
    HOOK_START,         // after the folder, registry and clock are ready
    HOOK_STOP,          // before the device exits
    HOOK_THREAD_END,    // arg: tid
    HOOK_PROCESS_END,   // arg: pid
    HOOK_PROCESS_START, // arg: pid
    HOOK_FOREGROUND,    // arg: the new foreground window (0: none)
    HOOK_COUNT
};
void DeviceRegisterHook(DevHook hook, int order, void (*fn)(uint32_t arg));
void DeviceRunHook(DevHook hook, uint32_t arg);

struct DevOpRegistrar {
    DevOpRegistrar(uint32_t op, const char* name, DevOpHandler h) { DeviceRegisterOp(op, name, h); }
};
struct DevHookRegistrar {
    DevHookRegistrar(DevHook hook, int order, void (*fn)(uint32_t)) {
        DeviceRegisterHook(hook, order, fn);
    }
};
#define DEVICE_CONCAT2(a, b) a##b
#define DEVICE_CONCAT(a, b) DEVICE_CONCAT2(a, b)
#define DEVICE_OP(op, name, fn) static DevOpRegistrar DEVICE_CONCAT(s_op_, __LINE__)(op, name, fn)
#define DEVICE_HOOK(hook, order, fn)                                                               \
    static DevHookRegistrar DEVICE_CONCAT(s_hook_, __LINE__)(hook, order, fn)

// Lines that areas add to `devicectl status` (each returns text ending in a newline).
void DeviceRegisterStatus(std::string (*fn)());
std::string DeviceStatusExtra();
struct DevStatusRegistrar {
    explicit DevStatusRegistrar(std::string (*fn)()) { DeviceRegisterStatus(fn); }
};
#define DEVICE_STATUS(fn) static DevStatusRegistrar DEVICE_CONCAT(s_status_, __LINE__)(fn)

// ---- Deferred replies. ----
// Parks conn's request; the reply goes out when pending.ready returns true or at the
// deadline. Returns the status the handler must return (it sends nothing itself).
uint32_t DeviceDefer(DevConn& conn, DevPending pending);
// Re-asks every parked request; call after changing state others may wait on. Cheap.
void DeviceKick();
// Brings the deadline of thread tid's parked request forward to tick (when it is
// later). Only for requests whose expiry means "ask again".
void DeviceWakeBy(uint32_t tid, uint64_t tick);
// Runs fn on the event loop once the phone's tick reaches tick.
void DeviceSchedule(uint64_t tick, std::function<void()> fn);
// The tick of the earliest scheduled function (UINT64_MAX: none).
uint64_t DeviceNextScheduledTick();
// The loop looks at the parked requests again within ms of real time, even while the
// clock is frozen and nothing else happens (one poll only).
void DeviceWakeWithinHostMs(int ms);
constexpr uint32_t DEVICE_DEFERRED = 0xFFFFFFFFu;

// ---- The clock. ----
uint64_t DeviceTick();
int64_t DeviceUtcMs();
int64_t DeviceLocalOffsetMs();
bool DeviceClockFrozen();
void DeviceClockInit(uint64_t booted_ms);
void DeviceClockFreeze(bool frozen);
void DeviceClockAdvance(uint64_t ms);
void DeviceClockSetLocal(int64_t local_ms);

// ---- Programs and threads. ----
DevProcess* DeviceProcess(uint32_t pid);
DevThread* DeviceThread(uint32_t tid);
DevProcess* DeviceProcessByHost(int host_pid);
// Registers a program the device has just started as a host process.
uint32_t DeviceAddLaunchedProcess(int host_pid, const std::string& module,
                                  const std::string& command_line);
// The phone treats the thread as ended (its host thread may live on): its connection is
// closed and its objects are cleaned up.
void DeviceEndThread(uint32_t tid);
// A host process of the device ended (reaped) or a peer process went away.
void DeviceEndProcess(uint32_t pid, uint32_t exit_code);
// Drops ended threads and all but the last few ended programs from the tables (never one
// a handle or a connection still names). Call only where no caller holds a pointer in.
void DevicePruneEnded();
// Handles for programs: one global table, shared with every program.
uint32_t DeviceNewHandleValue();

// Posts a message to a window as the phone's shell would (registry notifications,
// input, the system's own windows). Provided by the windows area; until it is set, or
// when the window is gone, it returns false.
extern bool (*DevicePostMessage)(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);

// ---- Logging of the device itself (stderr and run/device.log). ----
void DeviceLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- The loop. ----
bool DeviceServe(const std::string& folder); // blocks until shutdown; false on set-up failure
void DeviceRequestStop();
// Has the loop poll a host descriptor of an area (inotify); on_input runs on the loop
// whenever it is readable and must read without blocking.
void DeviceWatchFd(int fd, void (*on_input)(int fd));
void DeviceUnwatchFd(int fd);
