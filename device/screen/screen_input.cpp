// The pen and the hardware keys: a press goes to the window in front in that window's
// coordinates; keys go to the focused window, except the soft keys, Talk and End, which
// the shell keeps unless a program has taken every key.
#include "core/device.h"
#include "power/power_device.h"
#include "ipc/profile.h"
#include "processes/processes.h"
#include "screen/screen_device.h"
#include "screen/screen_ops.h"
#include "shell/shell_device.h"
#include "window/keyboard_ops.h"
#include "windows/windows.h"

#include <algorithm>
#include <memory>
#include <string>

#include "text/utf.h"

namespace {

constexpr uint32_t kWmKeyDown = 0x0100, kWmKeyUp = 0x0101;
constexpr uint32_t kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202;
constexpr uint32_t kMkLButton = 0x0001;

struct Input {
    uint32_t capture_pid = 0; // the program that took every key
    uint32_t capture_how = 0; // KeyCapture
    uint32_t shell_keys = 0, last_shell_key = 0;
    uint32_t pen_window = 0; // the window a press went to, until the release
    bool pen_down = false;
    uint32_t last_touch_window = 0;
    uint64_t power_down_tick = 0;
    bool power_down = false;
};

Input g_input;

constexpr uint32_t kPowerKey = 0xDF;

// A hold of at least [keys] power_long_press_ms starts [keys] power_long_press; an empty
// command makes every press short.
bool PowerLongPress(uint64_t held_ms) {
    const PhoneProfile& p = g_device.profile;
    std::string command = ProfileValue(p, "keys.power_long_press", "");
    int limit = ProfileInt(p, "keys.power_long_press_ms", 2000);
    if (command.empty() || held_ms < (uint64_t)std::max(limit, 0)) return false;
    DeviceLog("power key held %llu ms: %s", (unsigned long long)held_ms, command.c_str());
    ProcStartCommandLine(Utf8ToUtf16(command));
    return true;
}

// The soft keys, Talk and End belong to the shell unless a program took every key.
bool ShellKey(uint32_t vk) {
    return vk == 0x70 || vk == 0x71 || vk == 0x72 || vk == 0x73 || vk == kPowerKey;
}

int64_t PackPoint(int32_t x, int32_t y) {
    return (int64_t)(((uint32_t)x & 0xFFFF) | (((uint32_t)y & 0xFFFF) << 16));
}

uint32_t OpTouch(DevConn&, WireReader& in, WireWriter& out) {
    ScrTouch t = ScrGetTouch(in);
    if (!in.ok || t.action > TOUCH_UP) return LINK_BAD_REQUEST;
    if (PowerInputAsleep()) {
        ScrPutPair(out, ScrPair{0, 0}, false);
        return LINK_OK;
    }
    PowerUserInput();
    ScrPutPair(out, ScrPair{ScreenDeviceTouch(t.action, t.x, t.y), 0}, false);
    return LINK_OK;
}

// A drag: press at the start, moves every 20 phone milliseconds along the line, release
// at the end; the reply comes once released.
uint32_t OpDrag(DevConn& c, WireReader& in, WireWriter& out) {
    ScrDrag d = ScrGetDrag(in);
    int32_t x1 = d.x1, y1 = d.y1, x2 = d.x2, y2 = d.y2;
    uint32_t ms = d.ms;
    if (!in.ok || ms > 600000) return LINK_BAD_REQUEST;
    if (PowerInputAsleep()) {
        ScrPutPair(out, ScrPair{0, 0}, false);
        return LINK_OK;
    }
    PowerUserInput();
    uint32_t hwnd = ScreenDeviceTouch(TOUCH_DOWN, x1, y1);
    const uint32_t steps = ms / 20 > 0 ? ms / 20 : 1;
    auto done = std::make_shared<bool>(false);
    uint64_t start = DeviceTick();
    for (uint32_t i = 1; i <= steps; i++) {
        int32_t x = x1 + (int32_t)((int64_t)(x2 - x1) * i / steps);
        int32_t y = y1 + (int32_t)((int64_t)(y2 - y1) * i / steps);
        uint64_t at = start + (uint64_t)ms * i / steps;
        bool last = i == steps;
        DeviceSchedule(at, [x, y, last, done] {
            ScreenDeviceTouch(TOUCH_MOVE, x, y);
            if (last) {
                ScreenDeviceTouch(TOUCH_UP, x, y);
                *done = true;
            }
        });
    }
    DevPending p;
    p.ready = [done, hwnd](WireWriter& reply) {
        if (!*done) return false;
        ScrPutPair(reply, ScrPair{hwnd, 0}, false);
        return true;
    };
    (void)out;
    return DeviceDefer(c, std::move(p));
}

// The key passes the keyboard hooks first; the reply comes once it has been routed.
uint32_t OpKey(DevConn& c, WireReader& in, WireWriter& out) {
    KeyWireEvent e = KeyGetEvent(in);
    uint32_t vk = e.vk;
    bool down = e.down != 0;
    if (!in.ok || vk == 0 || vk > 0xFF) return LINK_BAD_REQUEST;
    const bool injected = (e.flags & KEY_INJECTED) != 0;
    if (vk == kPowerKey) {
        // Decided at the release: a short press is the button, a long one the profile's
        // long-press command.
        if (down && !g_input.power_down) {
            g_input.power_down = true;
            g_input.power_down_tick = DeviceTick();
        } else if (!down) {
            uint64_t held = g_input.power_down ? DeviceTick() - g_input.power_down_tick : 0;
            g_input.power_down = false;
            if (!PowerLongPress(held)) PowerButtonPressed();
        }
    } else if (PowerInputAsleep()) {
        ScrPutPair(out, ScrPair{KEY_DROPPED, 0});
        return LINK_OK;
    } else {
        PowerUserInput();
    }
    if (injected) ShellKeyInjected(c.pid, vk, down);
    struct Routed {
        bool done = false;
        uint32_t how = KEY_DROPPED, hwnd = 0;
    };
    auto routed = std::make_shared<Routed>();
    WinKeyThroughHooks(vk, down, injected, [vk, down, routed](bool passed) {
        if (passed) routed->how = ScreenDeviceKey(vk, down, &routed->hwnd);
        routed->done = true;
        DeviceKick();
    });
    auto reply = [routed](WireWriter& o) {
        if (!routed->done) return false;
        ScrPutPair(o, ScrPair{routed->how, routed->hwnd});
        return true;
    };
    if (reply(out)) return LINK_OK;
    DevPending p;
    p.ready = reply;
    return DeviceDefer(c, std::move(p));
}

uint32_t OpCaptureKeys(DevConn& c, WireReader& in, WireWriter&) {
    ScrPair capture = ScrGetPair(in);
    uint32_t how = capture.a;
    bool on = capture.b != 0;
    if (!in.ok || how > CAPTURE_GX) return LINK_BAD_REQUEST;
    if (on) {
        g_input.capture_pid = c.pid;
        g_input.capture_how = how;
    } else if (g_input.capture_pid == c.pid) {
        g_input.capture_pid = 0;
    }
    return LINK_OK;
}

uint32_t OpInputState(DevConn&, WireReader&, WireWriter& out) {
    ScrPutInputState(out, ScrInputState{g_input.capture_pid, g_input.shell_keys,
                                        g_input.last_shell_key, g_input.last_touch_window});
    return LINK_OK;
}

// A program that ends gives the keys back.
void ProcessEnded(uint32_t pid) {
    if (g_input.capture_pid == pid) g_input.capture_pid = 0;
}

std::string Status() {
    return "keys " + std::string(g_input.capture_pid ? "taken by " : "with the shell") +
           (g_input.capture_pid ? std::to_string(g_input.capture_pid) : "") + "\n";
}

DEVICE_OP(OP_SCREEN_TOUCH, "screen.touch", OpTouch);
DEVICE_OP(OP_SCREEN_DRAG, "screen.drag", OpDrag);
DEVICE_OP(OP_SCREEN_KEY, "screen.key", OpKey);
DEVICE_OP(OP_SCREEN_CAPTURE_KEYS, "screen.capture_keys", OpCaptureKeys);
DEVICE_OP(OP_SCREEN_INPUT_STATE, "screen.input_state", OpInputState);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnded);
DEVICE_STATUS(Status);

} // namespace

uint32_t ScreenDeviceTouch(uint32_t action, int32_t x, int32_t y) {
    Input& s = g_input;
    if (action == TOUCH_DOWN || !s.pen_down) {
        s.pen_window = WinForegroundWindow();
        s.pen_down = true;
    }
    uint32_t hwnd = s.pen_window;
    if (action == TOUCH_UP) {
        s.pen_down = false;
        s.pen_window = 0;
    }
    int32_t left, top, right, bottom;
    if (!hwnd || !ScreenWindowRect(hwnd, left, top, right, bottom)) return 0;
    uint32_t msg = action == TOUCH_DOWN   ? kWmLButtonDown
                   : action == TOUCH_MOVE ? kWmMouseMove
                                          : kWmLButtonUp;
    uint64_t keys = action == TOUCH_UP ? 0 : kMkLButton;
    if (!WinDevicePostInput(hwnd, msg, keys, PackPoint(x - left, y - top))) return 0;
    s.last_touch_window = hwnd;
    return hwnd;
}

uint32_t ScreenDeviceKey(uint32_t vk, bool down, uint32_t* hwnd) {
    Input& s = g_input;
    *hwnd = 0;
    if (ShellKey(vk) && (!s.capture_pid || vk == 0xDF)) {
        if (down) {
            s.shell_keys++;
            s.last_shell_key = vk;
        }
        if (vk != kPowerKey) ShellKeyKept(vk, down);
        return KEY_TO_SHELL;
    }
    uint32_t target = WinFocusWindow();
    if (!target) target = WinForegroundWindow();
    if (!target) return KEY_DROPPED;
    // Repeat count 1; a release also carries the previous-state and transition bits.
    int64_t lparam = down ? 1 : (int64_t)0xC0000001u;
    if (!WinDevicePostInput(target, down ? kWmKeyDown : kWmKeyUp, vk, lparam)) return KEY_DROPPED;
    *hwnd = target;
    if (down) ShellKeyRouted(target, vk);
    return KEY_TO_WINDOW;
}
