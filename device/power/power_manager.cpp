// The phone's power manager: its state (on, backlight off, display off, unattended,
// suspend, resuming), the power button, the programs' requests, and the queues it writes
// its broadcasts into. A queue is a waitable object, signalled while it holds messages.
#include "core/device.h"
#include "core/handles.h"
#include "objects/objects.h"
#include "power/power.h"
#include "power/power_device.h"
#include "power/power_ops.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Once this many wait unread, Deliver drops the new message and counts it; the older ones stay, so
// a program that stops reading can't grow its queue without end.
constexpr size_t kQueueLimit = 256; // unread broadcasts a queue keeps
constexpr uint64_t kReleaseSuspendMs = 1000;

enum PowerMode {
    MODE_ON,
    MODE_BACKLIGHT_OFF,
    MODE_DISPLAY_OFF,
    MODE_UNATTENDED,
    MODE_SUSPEND,
    MODE_RESUMING
};

struct ModeInfo {
    const char* name;
    uint32_t flags;
    const char* display;
};

// Indexed directly by PowerMode, so the rows must stay in the order of that enum. PublishShade
// compares the display words: "off" and "dim" are recognised, and another word counts as lit.
const ModeInfo kModes[] = {
    {"on", POWER_STATE_ON, "lit"},
    {"backlightoff", POWER_STATE_ON | POWER_STATE_PASSWORD, "dim"},
    {"screenoff", POWER_STATE_IDLE, "off"},
    {"unattended", POWER_STATE_UNATTENDED, "off"},
    {"suspend", POWER_STATE_SUSPEND, "off"},
    {"resuming", 0, "off"},
};

// Found in g_pm.queues by the object number behind the program's handle. With kinds at 0 a new
// queue gets nothing until OpNotify sets its mask, and a max_message of 0 means no limit on size.
struct MsgQueue {
    uint32_t owner = 0;
    uint32_t max_message = 0;
    uint32_t kinds = 0; // PBT_* asked for
    std::deque<std::vector<uint8_t>> messages;
    uint64_t dropped = 0;
};

// The order is the order in which an idle phone takes the steps; NextIdleStep and the control
// switch compare the values. IDLE_STEPS is the count and also serves as "no step left".
enum IdleStep { IDLE_BACKLIGHT, IDLE_DISPLAY, IDLE_SUSPEND, IDLE_STEPS };
const char* const kStepNames[IDLE_STEPS] = {"backlight", "display", "suspend"};

// Changes of mode after the start go through Enter, which publishes, records, broadcasts and arms
// the next idle step. Changing mode directly would leave the viewer, the queues and the pending
// step on the old state.
struct Manager {
    PowerMode mode = MODE_ON;
    // Milliseconds, by power source and then by IdleStep. A 0 leaves the step out: with these ac
    // values an idle phone goes dark after 120000 but does not suspend.
    uint32_t timeouts[2][IDLE_STEPS] = {{30000, 60000, 180000}, {60000, 120000, 0}}; // battery, ac
    uint64_t last_input = 0;   // backlight and display count from here
    uint64_t suspend_base = 0; // the suspend countdown (SystemIdleTimerReset restarts it)
    // Counts the armings of the idle step. A scheduled callback carries the number it was armed
    // with and does nothing if the count has moved on, which stands in for cancelling it.
    uint64_t idle_generation = 0;
    bool fail_queue = false;
    uint64_t release_generation = 0;
    std::map<uint32_t, MsgQueue> queues;
    uint32_t next_queue = 1;
};

Manager g_pm;
// Independent of the mode: it survives each Enter, so the screen stays dark even in MODE_ON until
// the panel is switched on again or the device starts anew.
bool g_panel_off = false; // a program switched the panel off through the display escape
// A copy for other threads, which must not read g_pm themselves. Relaxed order is enough because
// the value stands alone and no other data is read on the strength of it.
std::atomic<int> g_shade{SHADE_LIT};

// Has to run after a change of the mode or of g_panel_off. The panel wins over the mode:
// MODE_BACKLIGHT_OFF gives SHADE_DIM, but with the panel off it gives SHADE_DARK.
void PublishShade() {
    const char* display = kModes[g_pm.mode].display;
    g_shade.store(g_panel_off || !strcmp(display, "off") ? SHADE_DARK
                  : !strcmp(display, "dim")              ? SHADE_DIM
                                                         : SHADE_LIT,
                  std::memory_order_relaxed);
}

void Deliver(uint32_t kind, const std::vector<uint8_t>& message) {
    bool any = false;
    for (auto& [obj, q] : g_pm.queues) {
        if (!(q.kinds & kind)) continue;
        // A message larger than the queue takes could never be read: it is not queued.
        if (q.messages.size() >= kQueueLimit ||
            (q.max_message != 0 && message.size() > q.max_message)) {
            q.dropped++;
            continue;
        }
        q.messages.push_back(message);
        any = true;
        // Comes after the push, because QueueSignaled reports a queue as signalled only when it
        // already holds a message.
        WaitsSettle(HK_MSGQUEUE, obj);
    }
    if (any) DeviceKick();
}

// Three 32-bit fields at offsets 0, 4 and 8, then length zeroed bytes for the caller to fill. The
// length field counts only that payload, not the header.
std::vector<uint8_t> Header(uint32_t message, uint32_t flags, uint32_t length) {
    std::vector<uint8_t> b(POWER_BROADCAST_HEADER_BYTES + length, 0);
    memcpy(&b[0], &message, 4);
    memcpy(&b[4], &flags, 4);
    memcpy(&b[8], &length, 4);
    return b;
}

void ScheduleIdle();

// The mode is set first so that everything after it sees the new state, and ScheduleIdle comes
// last since the next step depends on that mode. Entering the current mode again still records and
// broadcasts.
void Enter(PowerMode mode, const std::string& cause) {
    g_pm.mode = mode;
    PublishShade();
    const ModeInfo& m = kModes[mode];
    char flags[16];
    snprintf(flags, sizeof flags, "0x%08X", m.flags);
    PowerRecord(std::string(m.name) + " " + flags + " " + cause);
    DeviceLog("power %s (%s)", m.name, cause.c_str());
    // The name travels as 16-bit characters with its terminating zero: "on" is 3 characters and so
    // 6 bytes of payload.
    size_t chars = strlen(m.name) + 1;
    std::vector<uint8_t> b = Header(PBT_TRANSITION, m.flags, (uint32_t)(chars * 2));
    for (size_t i = 0; i < chars; i++) {
        char16_t c = (char16_t)m.name[i];
        memcpy(&b[POWER_BROADCAST_HEADER_BYTES + 2 * i], &c, 2);
    }
    Deliver(PBT_TRANSITION, b);
    ScheduleIdle();
}

// Unattended with a holder, else suspended.
void PowerOff(const std::string& cause) {
    Enter(PowerUnattendedHolds() > 0 ? MODE_UNATTENDED : MODE_SUSPEND, cause);
}

const uint32_t* Timeouts() {
    // Only a line value of 1 selects the ac times; 0 and the unknown 255 both use the battery row.
    return g_pm.timeouts[PowerAcLine() == 1 ? 1 : 0];
}

// The next idle step from the current state and its tick; false when none comes.
bool NextIdleStep(IdleStep* step, uint64_t* tick) {
    const uint32_t* t = Timeouts();
    // Unattended, suspended and resuming start at IDLE_STEPS, so the loop below doesn't run and no
    // idle step is armed in them.
    int first = g_pm.mode == MODE_ON              ? IDLE_BACKLIGHT
                : g_pm.mode == MODE_BACKLIGHT_OFF ? IDLE_DISPLAY
                : g_pm.mode == MODE_DISPLAY_OFF   ? IDLE_SUSPEND
                                                  : IDLE_STEPS;
    for (int s = first; s < IDLE_STEPS; s++) {
        // A step switched off is passed over, not waited for: with backlight 0 and display 60000 a
        // lit phone goes straight to display off. Times count from the last input, not from the
        // step before, so battery defaults with input at tick 1000 give steps at 31000, 61000 and
        // 181000.
        if (t[s] == 0) continue;
        *step = (IdleStep)s;
        *tick = (s == IDLE_SUSPEND ? g_pm.suspend_base : g_pm.last_input) + t[s];
        return true;
    }
    return false;
}

void TakeIdleStep(IdleStep step);

// (Re)arms the one pending idle step; an older one is forgotten by its generation.
void ScheduleIdle() {
    // Raised even if no step follows, so that entering a state such as suspend also voids the step
    // armed before it.
    uint64_t generation = ++g_pm.idle_generation;
    IdleStep step;
    uint64_t tick;
    if (!NextIdleStep(&step, &tick)) return;
    DeviceSchedule(tick, [generation, step] {
        if (generation == g_pm.idle_generation) TakeIdleStep(step);
    });
}

// Each step ends in Enter, which arms the following one, so the idle steps chain themselves. The
// suspend step goes through PowerOff and may therefore end in unattended mode.
void TakeIdleStep(IdleStep step) {
    switch (step) {
    case IDLE_BACKLIGHT:
        Enter(MODE_BACKLIGHT_OFF, "idle");
        break;
    case IDLE_DISPLAY:
        Enter(MODE_DISPLAY_OFF, "idle");
        break;
    case IDLE_SUSPEND:
    case IDLE_STEPS:
        PowerOff("idle");
        break;
    }
}

void Button() {
    // A key like any other: a phone woken by it counts its idle times from the press.
    g_pm.last_input = g_pm.suspend_base = DeviceTick();
    switch (g_pm.mode) {
    case MODE_ON:
    case MODE_BACKLIGHT_OFF:
    case MODE_DISPLAY_OFF:
        PowerOff("button");
        break;
    case MODE_UNATTENDED:
        Enter(MODE_ON, "button");
        break;
    case MODE_SUSPEND:
    case MODE_RESUMING:
        // Two transitions in a row, so that listening queues get the resuming broadcast before the
        // one for on. From unattended mode the phone goes to on directly.
        Enter(MODE_RESUMING, "button");
        Enter(MODE_ON, "button");
        break;
    }
}

bool Suspended() {
    return g_pm.mode == MODE_SUSPEND;
}

bool QueueSignaled(uint32_t obj, uint32_t) {
    auto it = g_pm.queues.find(obj);
    return it != g_pm.queues.end() && !it->second.messages.empty();
}

// Unread messages go with the queue. Erasing a number that is no longer in the map does nothing.
void QueueReleased(uint32_t obj) {
    g_pm.queues.erase(obj);
}

void Start(uint32_t) {
    // Drops all queues and restores the built-in timeouts, which the loop below passes to
    // ProfileInt, so this has to come first.
    g_pm = Manager{};
    g_panel_off = false;
    PublishShade();
    const PhoneProfile& p = g_device.profile;
    const char* keys[IDLE_STEPS] = {"backlight_ms", "display_ms", "suspend_ms"};
    for (int s = 0; s < IDLE_STEPS; s++) {
        // A negative setting becomes 0, which switches the step off; cast unclamped, -1 would turn
        // into 4294967295 ms.
        g_pm.timeouts[0][s] = (uint32_t)std::max(
            0, ProfileInt(p, std::string("power.") + keys[s], (int)g_pm.timeouts[0][s]));
        g_pm.timeouts[1][s] = (uint32_t)std::max(
            0, ProfileInt(p, std::string("power.ac_") + keys[s], (int)g_pm.timeouts[1][s]));
    }
    g_pm.last_input = g_pm.suspend_base = DeviceTick();
    DevHandleKindOps ops;
    ops.signaled = QueueSignaled;
    ops.released = QueueReleased;
    HandleRegisterKind(HK_MSGQUEUE, ops);
    // Written directly and not through Enter, so the start counts as no transition. The queue map
    // is empty at this point, so nobody could receive one.
    PowerRecord("on 0x00010000 boot");
    ScheduleIdle();
}

// Null for an unknown handle, a handle of another kind, or a queue already released. The pointer
// stays good while other queues come and go, but not once its own is erased.
MsgQueue* QueueOf(uint32_t handle) {
    DevHandleKind kind;
    uint32_t obj;
    if (!HandleLookup(handle, &kind, &obj) || kind != HK_MSGQUEUE) return nullptr;
    auto it = g_pm.queues.find(obj);
    return it == g_pm.queues.end() ? nullptr : &it->second;
}

uint32_t OpQueueCreate(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t max_message = PowerGetValue(in).value;
    if (!in.ok) return LINK_BAD_REQUEST;
    // The simulated failure is still a good answer on the link: the program simply receives handle
    // 0.
    if (g_pm.fail_queue) {
        PowerPutValue(out, PowerValue{0});
        return LINK_OK;
    }
    uint32_t obj = g_pm.next_queue++;
    MsgQueue& q = g_pm.queues[obj];
    q.owner = c.pid;
    q.max_message = max_message;
    PowerPutValue(out, PowerValue{HandleCreate(c.pid, HK_MSGQUEUE, obj)});
    return LINK_OK;
}

// The request reuses PowerLedSet for its two numbers: led carries the queue handle and state the
// size of the reader's buffer. A message too large for the buffer stays at the front, so a second
// read with more room gets it. On an error the bytes part of the answer is empty.
uint32_t OpQueueRead(DevConn&, WireReader& in, WireWriter& out) {
    PowerLedSet request = PowerGetLedSet(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    MsgQueue* q = QueueOf(request.led);
    uint32_t error = ERROR_SUCCESS;
    std::vector<uint8_t> message;
    if (!q)
        error = ERROR_INVALID_HANDLE;
    else if (q->messages.empty())
        error = ERROR_TIMEOUT;
    else if (q->messages.front().size() > request.state)
        error = ERROR_INSUFFICIENT_BUFFER;
    else {
        message = std::move(q->messages.front());
        q->messages.pop_front();
    }
    WirePutU32(out, error);
    WirePutBytes(out, message.data(), message.size());
    return LINK_OK;
}

uint32_t OpNotify(DevConn&, WireReader& in, WireWriter& out) {
    PowerLedSet request = PowerGetLedSet(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    MsgQueue* q = QueueOf(request.led);
    // Replaces the earlier mask instead of adding to it; 0 ends the broadcasts. Messages already
    // queued stay readable.
    if (q) q->kinds = request.state;
    PowerPutValue(out, PowerValue{q ? (uint32_t)ERROR_SUCCESS : (uint32_t)ERROR_INVALID_HANDLE});
    return LINK_OK;
}

uint32_t OpSwitch(DevConn& c, WireReader& in, WireWriter&) {
    PowerLedSet request = PowerGetLedSet(in);
    if (!in.ok || c.kind != LINK_CONTROL) return LINK_BAD_REQUEST;
    switch (request.led) {
    case POWER_SWITCH_BUTTON:
        Button();
        break;
    case POWER_SWITCH_DISPLAY_ON:
        if (!Suspended()) Enter(MODE_ON, "control");
        break;
    case POWER_SWITCH_DISPLAY_OFF:
        if (!Suspended()) Enter(MODE_DISPLAY_OFF, "control");
        break;
    case POWER_SWITCH_SUSPEND:
        // Unlike the button or the idle step this doesn't ask for holds: the phone suspends even
        // while a program holds unattended mode.
        Enter(MODE_SUSPEND, "control");
        break;
    case POWER_SWITCH_ACTIVITY:
        PowerUserInput();
        break;
    case POWER_SWITCH_IDLE_BACKLIGHT:
    case POWER_SWITCH_IDLE_DISPLAY:
    case POWER_SWITCH_IDLE_SUSPEND:
    case POWER_SWITCH_IDLE_NEXT: {
        // The next step now, or each step up to the one named.
        int last = request.led == POWER_SWITCH_IDLE_NEXT
                       ? -1
                       : (int)(request.led - POWER_SWITCH_IDLE_BACKLIGHT);
        IdleStep step;
        uint64_t tick;
        // The subtraction above relies on the idle switches being numbered in IdleStep order. From
        // on with battery defaults, IDLE_SUSPEND gives last 2 and takes backlight, display and
        // suspend in turn, with all their broadcasts; IDLE_NEXT gives -1 and stops after one step.
        while (NextIdleStep(&step, &tick)) {
            TakeIdleStep(step);
            if (last < 0 || (int)step >= last) break;
        }
        break;
    }
    case POWER_SWITCH_TIMEOUTS: {
        PowerTimeouts t = PowerGetTimeouts(in);
        // The source is an index into a table of two rows, so it is checked before anything is
        // written.
        if (!in.ok || t.source > 1) return LINK_BAD_REQUEST;
        g_pm.timeouts[t.source][0] = t.backlight;
        g_pm.timeouts[t.source][1] = t.display;
        g_pm.timeouts[t.source][2] = t.suspend;
        // The pending step was armed with the old times; this arms it anew, still counted from the
        // same last input.
        ScheduleIdle();
        break;
    }
    case POWER_SWITCH_FAIL_QUEUE_ON:
    case POWER_SWITCH_FAIL_QUEUE_OFF:
        g_pm.fail_queue = request.led == POWER_SWITCH_FAIL_QUEUE_ON;
        break;
    default:
        return LINK_BAD_REQUEST;
    }
    return LINK_OK;
}

DEVICE_HOOK(HOOK_START, 51, Start);
DEVICE_OP(OP_MSGQUEUE_CREATE, "msgqueue.create", OpQueueCreate);
DEVICE_OP(OP_MSGQUEUE_READ, "msgqueue.read", OpQueueRead);
DEVICE_OP(OP_POWER_NOTIFY, "power.notify", OpNotify);
DEVICE_OP(OP_POWER_SWITCH, "power.switch", OpSwitch);

} // namespace

void PowerHoldsReleased() {
    if (g_pm.mode != MODE_UNATTENDED) return;
    // A little later, so that a program's request for the idle state in between keeps
    // the phone running.
    uint64_t generation = ++g_pm.release_generation;
    DeviceSchedule(DeviceTick() + kReleaseSuspendMs, [generation] {
        // A second release or an idle request in the meantime voids this check. Holds released at
        // 5000 and again at 5500 lead to one suspend, at 6500; a hold taken up again before then
        // prevents it.
        if (generation != g_pm.release_generation || g_pm.mode != MODE_UNATTENDED) return;
        if (PowerUnattendedHolds() == 0) Enter(MODE_SUSPEND, "release");
    });
}

void PowerWakeForNotification(const char* cause) {
    if (g_pm.mode != MODE_SUSPEND) return;
    Enter(MODE_RESUMING, cause);
    // No idle step runs in unattended mode, so the phone stays here until something else moves it,
    // such as PowerHoldsReleased or the power key.
    Enter(MODE_UNATTENDED, cause);
}

void PowerStateRequested(uint32_t flags, const std::string& module) {
    const std::string cause = "request:" + module;
    if (Suspended()) {
        PowerRecord("ignored " + cause + " " + std::to_string(flags));
        return;
    }
    // The flags are compared as a whole. A value other than these three changes nothing and leaves
    // no record.
    switch (flags) {
    case POWER_STATE_ON:
        Enter(MODE_ON, cause);
        break;
    case POWER_STATE_IDLE:
        // Leaving unattended mode already defeats a pending release check; raising the count also
        // covers a phone that is back in unattended mode before that check comes due.
        g_pm.release_generation++;
        Enter(MODE_DISPLAY_OFF, cause);
        break;
    case POWER_STATE_SUSPEND:
        Enter(MODE_SUSPEND, cause);
        break;
    }
}

void PowerBroadcastInfo(uint32_t ac, uint32_t percent) {
    std::vector<uint8_t> b =
        Header(PBT_POWERINFOCHANGE, 0, (uint32_t)sizeof(POWER_BROADCAST_POWER_INFO));
    POWER_BROADCAST_POWER_INFO info{};
    info.bACLineStatus = (BYTE)ac;
    info.bBatteryLifePercent = (BYTE)percent;
    // 19 percent is reported as low, 20 as high.
    info.bBatteryFlag = percent < 20 ? BATTERY_FLAG_LOW : BATTERY_FLAG_HIGH;
    memcpy(&b[POWER_BROADCAST_HEADER_BYTES], &info, sizeof info);
    Deliver(PBT_POWERINFOCHANGE, b);
}

void PowerWakeForCall() {
    // Set before Enter, which arms the next idle step from these two ticks; set afterwards, the
    // phone could go dim at once.
    g_pm.last_input = g_pm.suspend_base = DeviceTick();
    if (g_pm.mode == MODE_SUSPEND) Enter(MODE_RESUMING, "call");
    if (g_pm.mode != MODE_ON)
        Enter(MODE_ON, "call");
    else
        ScheduleIdle();
}

// Wakes only a dim or dark display. In suspend or unattended mode the ticks move, but the mode
// stays and ScheduleIdle arms nothing.
void PowerUserInput() {
    g_pm.last_input = g_pm.suspend_base = DeviceTick();
    if (g_pm.mode == MODE_BACKLIGHT_OFF || g_pm.mode == MODE_DISPLAY_OFF)
        Enter(MODE_ON, "activity");
    else
        ScheduleIdle();
}

void PowerButtonPressed() {
    Button();
}

bool PowerInputAsleep() {
    return g_pm.mode == MODE_SUSPEND || g_pm.mode == MODE_RESUMING || g_pm.mode == MODE_UNATTENDED;
}

void PowerIdleTimerReset() {
    // last_input stays as it is: with input at 0 and a reset at 50000, battery defaults still
    // darken the display at 60000 but suspend at 230000.
    g_pm.suspend_base = DeviceTick();
    ScheduleIdle();
}

std::string PowerTimeoutsReport() {
    std::string s;
    for (int src = 0; src < 2; src++) {
        s += src == 0 ? "battery" : "ac";
        for (int st = 0; st < IDLE_STEPS; st++)
            s += " " + std::to_string(g_pm.timeouts[src][st]);
        s += "\n";
    }
    return s;
}

// Changes only the published shade; the mode and the idle steps go on as before.
void PowerPanelSwitched(bool on) {
    g_panel_off = !on;
    PublishShade();
}

ScreenShade PowerScreenShade() {
    return (ScreenShade)g_shade.load(std::memory_order_relaxed);
}

std::string PowerManagerReport() {
    const ModeInfo& m = kModes[g_pm.mode];
    char flags[16];
    snprintf(flags, sizeof flags, "0x%08X", m.flags);
    std::string s = std::string("state ") + m.name + " " + flags + "\ndisplay " + m.display +
                    "\nbacklight " + (g_pm.mode == MODE_ON ? "on" : "off") + "\npanel " +
                    (g_panel_off ? "off" : "on") + "\n";
    uint64_t dropped = 0;
    // Counts the queues that still exist; what a released queue had dropped is no longer in the
    // sum.
    for (const auto& [obj, q] : g_pm.queues)
        dropped += q.dropped;
    IdleStep step;
    uint64_t tick;
    if (NextIdleStep(&step, &tick))
        s += std::string("next ") + kStepNames[step] + " " + std::to_string(tick) + "\n";
    else
        s += "next -\n";
    s += "queues " + std::to_string(g_pm.queues.size()) + " dropped " + std::to_string(dropped) +
         "\n";
    return s;
}
