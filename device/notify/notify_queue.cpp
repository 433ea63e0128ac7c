// The system's notification queue: one-shot notifications at a local time. Due, one
// whose application is "\\.\Notifications\NamedEvents\NAME" sets that named event; any
// other is recorded as the start of its application.
#include "base/errors.h"
#include "core/device.h"
#include "core/handles.h"
#include "objects/objects.h"
#include "power/power_device.h"
#include "shell/shell_ops.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Keeps one-shot notifications in a map by handle and fires each when local time reaches its
// start. OpSet stores an entry, has ScheduleCheck book a CheckDue for its start, and runs CheckDue
// at once; CheckDue passes due entries to Fire. A fired entry stays in the map, so OpGet and
// OpReport still show it, until it is cleared or replaced or Start empties the queue. OpHandles
// lists just the entries that have not fired.
const std::u16string kNamedEventPrefix = u"\\\\.\\Notifications\\NamedEvents\\";
// Fired entries count too, since they stay in the queue until removed.
constexpr size_t kQueueMax = 1000;

struct Notification {
    // The pid of the program that set it, or 0 when it came over the control connection.
    uint32_t owner = 0;
    std::string owner_name;
    // Milliseconds since 1970-01-01 in local time, the same scale as LocalNow, so the two compare
    // directly.
    int64_t start_local_ms = 0;
    std::u16string application, arguments;
    // Never goes back to false; this is what makes the entry one-shot.
    bool fired = false;
    // On the DeviceTick clock, unlike start_local_ms, and meaningful only once fired is true.
    uint64_t fired_tick = 0;
    std::string outcome;
};

std::map<uint32_t, Notification> g_queue; // by handle
// Each makes one later set or clear fail, and that call turns it off again.
bool g_fail_set = false, g_fail_clear = false;

int64_t LocalNow() {
    return DeviceUtcMs() + DeviceLocalOffsetMs();
}

// Each UTF-16 unit from 128 up becomes one '?', so "Café" gives "Caf?" and a surrogate pair gives
// two.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

void Fire(uint32_t handle, Notification& n) {
    // Marked before the calls below, so a CheckDue run during them would skip this entry.
    n.fired = true;
    n.fired_tick = DeviceTick();
    PowerWakeForNotification();
    // compare stops at the end of a shorter string, so an application shorter than the prefix is
    // simply unequal.
    if (n.application.compare(0, kNamedEventPrefix.size(), kNamedEventPrefix) == 0) {
        std::u16string name = n.application.substr(kNamedEventPrefix.size());
        DevHandleKind kind;
        uint32_t obj;
        // Events and mutexes share one name table, so the kind must be checked. It is written only
        // when NameFind succeeds, hence the order of the tests.
        if (NameFind(name, &kind, &obj) && kind == HK_EVENT) {
            EventSetObject(obj);
            n.outcome = "event set";
        } else {
            n.outcome = "no listener";
        }
    } else {
        n.outcome = "started";
    }
    DeviceLog("notification %u fired: %s %s", handle, Narrow(n.application).c_str(),
              n.outcome.c_str());
}

// Looks at the whole queue instead of one entry, so a check booked for an entry since cleared or
// replaced does no harm. Entries due together fire in handle order, not by start.
void CheckDue() {
    int64_t now = LocalNow();
    for (auto& [handle, n] : g_queue)
        if (!n.fired && n.start_local_ms <= now) Fire(handle, n);
}

void ScheduleCheck(int64_t start_local_ms) {
    int64_t wait = start_local_ms - LocalNow();
    // The clamp comes before the cast because a negative wait would become a huge unsigned number.
    // A start 5000 ms ahead is checked at tick + 5000, one in the past at the current tick.
    DeviceSchedule(DeviceTick() + (uint64_t)(wait > 0 ? wait : 0), CheckDue);
}

std::string OwnerName(uint32_t pid) {
    DevProcess* p = DeviceProcess(pid);
    if (!p) return "devicectl";
    size_t cut = p->module.find_last_of("\\/");
    // "\Windows\app.exe" gives "app.exe"; a module without a separator is used whole.
    return cut == std::string::npos ? p->module : p->module.substr(cut + 1);
}

uint32_t OpSet(DevConn& c, WireReader& in, WireWriter& out) {
    ShellWireNotification w = ShellGetNotification(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t error = ERROR_SUCCESS, handle = 0;
    if (g_fail_set) {
        g_fail_set = false;
        error = ERROR_OUTOFMEMORY;
    } else if (g_queue.size() >= kQueueMax) {
        error = ERROR_OUTOFMEMORY;
    } else {
        // Done only after the checks above, so a refused set leaves the old entry in place.
        if (w.replaces) g_queue.erase(w.replaces);
        uint32_t owner = c.kind == LINK_CONTROL ? 0 : c.pid;
        handle = HandleCreate(owner ? owner : 0, HK_NOTIFICATION, 0);
        Notification& n = g_queue[handle];
        n.owner = owner;
        n.owner_name = OwnerName(owner);
        n.start_local_ms = w.start_local_ms;
        n.application = w.application;
        n.arguments = w.arguments;
        ScheduleCheck(n.start_local_ms);
        // A start already reached fires here, before the reply is written; the booked check then
        // finds it fired.
        CheckDue();
    }
    WirePutU32(out, error);
    WirePutU32(out, handle);
    return LINK_OK;
}

uint32_t OpHandles(DevConn&, WireReader&, WireWriter& out) {
    uint32_t count = 0;
    // The count goes out ahead of the handles, so the queue is walked twice with the same test.
    for (const auto& [handle, n] : g_queue)
        if (!n.fired) count++;
    WirePutU32(out, ERROR_SUCCESS);
    WirePutU32(out, count);
    for (const auto& [handle, n] : g_queue)
        if (!n.fired) WirePutU32(out, handle);
    return LINK_OK;
}

uint32_t OpGet(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = g_queue.find(handle);
    if (it == g_queue.end()) {
        WirePutU32(out, ERROR_INVALID_HANDLE);
        return LINK_OK;
    }
    WirePutU32(out, ERROR_SUCCESS);
    ShellPutNotification(out, ShellWireNotification{0, it->second.start_local_ms,
                                                    it->second.application, it->second.arguments});
    return LINK_OK;
}

uint32_t OpClear(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t error = ERROR_SUCCESS;
    // Tested before the erase, so a forced failure leaves the entry in the queue.
    if (g_fail_clear) {
        g_fail_clear = false;
        error = ERROR_ACCESS_DENIED;
    } else if (!g_queue.erase(handle)) {
        error = ERROR_INVALID_HANDLE;
    }
    WirePutU32(out, error);
    return LINK_OK;
}

uint32_t OpFail(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t which = WireGetU32(in);
    uint32_t on = WireGetU32(in);
    // Only the control connection may arm these failures: 1 picks set, 2 picks clear.
    if (!in.ok || c.kind != LINK_CONTROL || (which != 1 && which != 2)) return LINK_BAD_REQUEST;
    (which == 1 ? g_fail_set : g_fail_clear) = on != 0;
    return LINK_OK;
}

std::string LocalText(int64_t ms) {
    // Rounds down, where plain division would round toward zero: -1 ms gives day -1 and rest
    // 86399999, which is 1969-12-31T23:59:59.
    int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    int64_t rest = ms - days * 86400000;
    // Civil date from days since 1970 (Howard Hinnant's algorithm).
    int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153, d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // Years here begin in March, so January and February belong to the next one. Day 0 gives y
    // 1969, mp 10, d 1, m 1, and becomes 1970-01-01.
    if (m <= 2) y++;
    char buf[64];
    snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", (long long)y,
             (long long)m, (long long)d, (long long)(rest / 3600000),
             (long long)(rest / 60000 % 60), (long long)(rest / 1000 % 60));
    return buf;
}

// Writes one line per entry in handle order, ending in "armed" or in the tick and outcome of its
// firing.
uint32_t OpReport(DevConn&, WireReader&, WireWriter& out) {
    std::string s;
    for (const auto& [handle, n] : g_queue) {
        char h[16];
        snprintf(h, sizeof h, "0x%X", handle);
        s += std::string(h) + " " + n.owner_name + " " + LocalText(n.start_local_ms) + " " +
             Narrow(n.application) + (n.arguments.empty() ? "" : " " + Narrow(n.arguments)) +
             (n.fired ? " fired at " + std::to_string(n.fired_tick) + " (" + n.outcome + ")"
                      : " armed") +
             "\n";
    }
    LinkPutText(out, LinkText{s});
    return LINK_OK;
}

void Start(uint32_t) {
    g_queue.clear();
    g_fail_set = g_fail_clear = false;
}

DEVICE_HOOK(HOOK_START, 60, Start);
DEVICE_OP(OP_SHELL_NOTIFICATION_SET, "notification.set", OpSet);
DEVICE_OP(OP_SHELL_NOTIFICATION_HANDLES, "notification.handles", OpHandles);
DEVICE_OP(OP_SHELL_NOTIFICATION_GET, "notification.get", OpGet);
DEVICE_OP(OP_SHELL_NOTIFICATION_CLEAR, "notification.clear", OpClear);
DEVICE_OP(OP_SHELL_NOTIFICATION_REPORT, "notification.report", OpReport);
DEVICE_OP(OP_SHELL_NOTIFICATION_FAIL, "notification.fail", OpFail);

} // namespace
