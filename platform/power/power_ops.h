// Requests of the power area (battery and external power, the notification LEDs, the
// idle timer and requested power states), in its range of the link's op numbers.
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    OP_POWER_STATUS = OP_RANGE_POWER + 0,       // -> PowerStatus
    OP_POWER_SET_BATTERY = OP_RANGE_POWER + 1,  // PowerValue percent (control peers only)
    OP_POWER_SET_AC = OP_RANGE_POWER + 2,       // PowerValue ac line 0, 1, 255 (control only)
    OP_LED_COUNT = OP_RANGE_POWER + 3,          // -> PowerValue number of notification LEDs
    OP_LED_SET = OP_RANGE_POWER + 4,            // PowerLedSet -> nothing
    OP_LED_LOG = OP_RANGE_POWER + 5,            // -> LinkText "TICK LED on|off|blink" lines
    OP_IDLE_RESET = OP_RANGE_POWER + 6,         // -> nothing; counted
    OP_POWER_REQUEST = OP_RANGE_POWER + 7,      // PowerValue state flags -> nothing; recorded
    OP_POWER_POLICY = OP_RANGE_POWER + 8,       // PowerLedSet {mode, on} -> PowerValue result
    OP_POWER_REPORT = OP_RANGE_POWER + 9,       // -> LinkText: holders, then the policy history
    OP_POWER_FAIL_POLICY = OP_RANGE_POWER + 10, // PowerValue 1 refuse, 0 accept (control only)
    OP_MSGQUEUE_CREATE = OP_RANGE_POWER + 11,   // PowerValue largest message -> PowerValue handle
    OP_MSGQUEUE_READ = OP_RANGE_POWER + 12,     // PowerLedSet {handle, size} -> u32 error, bytes
    OP_POWER_NOTIFY = OP_RANGE_POWER + 13,      // PowerLedSet {queue, kinds} -> PowerValue error
    OP_POWER_SWITCH = OP_RANGE_POWER + 14,      // PowerLedSet {switch, 0} (control only)
    OP_POWER_PANEL = OP_RANGE_POWER + 15,       // PowerValue 1 on, 0 off -> nothing; recorded
};

// The switches of OP_POWER_SWITCH: what the user or the world does to the phone's power.
enum : uint32_t {
    POWER_SWITCH_BUTTON = 1,
    POWER_SWITCH_DISPLAY_ON = 2,
    POWER_SWITCH_DISPLAY_OFF = 3,
    POWER_SWITCH_SUSPEND = 4,
    POWER_SWITCH_ACTIVITY = 5,
    POWER_SWITCH_FAIL_QUEUE_ON = 6,
    POWER_SWITCH_FAIL_QUEUE_OFF = 7,
    POWER_SWITCH_IDLE_NEXT = 8,
    POWER_SWITCH_IDLE_BACKLIGHT = 9, // each idle step up to the backlight's
    POWER_SWITCH_IDLE_DISPLAY = 10,
    POWER_SWITCH_IDLE_SUSPEND = 11,
    POWER_SWITCH_TIMEOUTS = 12, // followed by PowerTimeouts
};

// The idle times of one power source in ms from the last input, 0 never.
struct PowerTimeouts {
    uint32_t source = 0; // 0 battery, 1 external power
    uint32_t backlight = 0, display = 0, suspend = 0;
};

inline void PowerPutTimeouts(WireWriter& w, const PowerTimeouts& t) {
    WirePutU32(w, t.source);
    WirePutU32(w, t.backlight);
    WirePutU32(w, t.display);
    WirePutU32(w, t.suspend);
}

inline PowerTimeouts PowerGetTimeouts(WireReader& r) {
    PowerTimeouts t;
    t.source = WireGetU32(r);
    t.backlight = WireGetU32(r);
    t.display = WireGetU32(r);
    t.suspend = WireGetU32(r);
    return t;
}

struct PowerStatus {
    uint32_t ac = 0; // 0 battery, 1 external power, 255 unknown
    uint32_t percent = 0;
};

inline void PowerPutStatus(WireWriter& w, const PowerStatus& s) {
    WirePutU32(w, s.ac);
    WirePutU32(w, s.percent);
}

inline PowerStatus PowerGetStatus(WireReader& r) {
    PowerStatus s;
    s.ac = WireGetU32(r);
    s.percent = WireGetU32(r);
    return s;
}

// One number: a percent, a line state, a count, flags.
struct PowerValue {
    uint32_t value = 0;
};

inline void PowerPutValue(WireWriter& w, const PowerValue& v) {
    WirePutU32(w, v.value);
}

inline PowerValue PowerGetValue(WireReader& r) {
    PowerValue v;
    v.value = WireGetU32(r);
    return v;
}

struct PowerLedSet {
    uint32_t led = 0;
    uint32_t state = 0; // 0 off, 1 on, 2 blink
};

inline void PowerPutLedSet(WireWriter& w, const PowerLedSet& l) {
    WirePutU32(w, l.led);
    WirePutU32(w, l.state);
}

inline PowerLedSet PowerGetLedSet(WireReader& r) {
    PowerLedSet l;
    l.led = WireGetU32(r);
    l.state = WireGetU32(r);
    return l;
}
