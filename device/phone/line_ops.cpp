// The requests of the line interface: applications, opens, the calls a line sees, call
// information, privileges, drops, placed calls, and the parked wait for the next event.
#include "phone/phone_line.h"

#include "core/device.h"
#include "pim/contacts.h"
#include "telephony/line_ops.h"
#include "text/utf.h"
#include "windows/windows.h"

#include <sstream>

// Holds the state that all line requests and the call control share. A program gets an app handle
// from OpInit, opens a device under it with OpOpen, and then collects events one by one through
// OpEvent from the queue of its app. Drops and placed calls change a call through CallSetState,
// which in turn queues events for the watching apps. A refusal travels as an error value inside a
// LINK_OK answer; LINK_BAD_REQUEST is kept for requests that can't be read.
PhoneLines g_lines;

namespace {

// All have the top bit set. OpDrop and OpMake return either a request number or one of these in
// the same field, so the two stay distinct while the request counter is below 0x80000000.
constexpr uint32_t kErrReinit = 0x80000052u;
constexpr uint32_t kErrNoDevice = 0x80000042u;
constexpr uint32_t kErrBadApp = 0x80000002u;
constexpr uint32_t kErrBadLine = 0x80000028u;
constexpr uint32_t kErrBadCall = 0x80000018u;
constexpr uint32_t kErrFailed = 0x80000048u;
constexpr uint32_t kErrNotOwner = 0x80000046u;

void LoadDevices(uint32_t) {
    // A start drops all apps, opens and calls, and also the outcome and failures set by
    // `devicectl`.
    g_lines = PhoneLines{};
    std::string lines = ProfileValue(g_device.profile, "phone.lines", "voice");
    // The order fixes the device numbers: the cellular line is always 0 and the data line, if the
    // profile lists it, is 1, which the `data` command counts on.
    g_lines.devices.push_back({"Cellular Line", 0x4 | 0x10});
    if (lines.find("data") != std::string::npos) g_lines.devices.push_back({"Data Line", 0x10});
}

LineOpen* FindOpen(uint32_t line) {
    auto it = g_lines.opens.find(line);
    return it == g_lines.opens.end() ? nullptr : &it->second;
}

// Looks at all opens of the process on this device, so the privilege need not come from the line
// handle in use.
bool HasOwner(uint32_t device, uint32_t pid) {
    for (auto& [h, o] : g_lines.opens)
        if (o.device == device && o.pid == pid && (o.privileges & 4)) return true;
    return false;
}

uint32_t OpInit(DevConn& c, WireReader&, WireWriter& out) {
    // After `fail reinit 2` the next two requests are refused and the third succeeds.
    if (g_lines.reinit_left) {
        g_lines.reinit_left--;
        WirePutU32(out, kErrReinit);
        return LINK_OK;
    }
    uint32_t app = g_lines.next_handle++;
    g_lines.apps[app].pid = c.pid;
    WirePutU32(out, 0);
    WirePutU32(out, app);
    // With no_devices set the count is 0 although the list is unchanged; OpCaps and OpOpen make
    // the same test.
    WirePutU32(out, g_lines.no_devices ? 0 : (uint32_t)g_lines.devices.size());
    return LINK_OK;
}

uint32_t OpShutdown(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t app = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (!g_lines.apps.erase(app)) {
        WirePutU32(out, kErrBadApp);
        return LINK_OK;
    }
    // The opens go with their app; left behind, they would still give the process owner rights in
    // HasOwner.
    for (auto it = g_lines.opens.begin(); it != g_lines.opens.end();)
        it = it->second.app == app ? g_lines.opens.erase(it) : std::next(it);
    DeviceKick(); // the parked wait of its thread ends
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpCaps(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t device = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (g_lines.no_devices || device >= g_lines.devices.size()) {
        WirePutU32(out, kErrNoDevice);
        return LINK_OK;
    }
    WirePutU32(out, 0);
    WirePutStr16(out, Utf8ToUtf16(g_lines.devices[device].name));
    WirePutU32(out, g_lines.devices[device].media);
    WirePutU32(out, 1);
    return LINK_OK;
}

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    LineOpen o;
    o.app = WireGetU32(in);
    o.device = WireGetU32(in);
    o.privileges = WireGetU32(in);
    o.media = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // App and device are checked before a handle is taken, so a refused open leaves no entry and
    // does not raise the count.
    if (!g_lines.apps.count(o.app)) {
        WirePutU32(out, kErrBadApp);
        return LINK_OK;
    }
    if (g_lines.no_devices || o.device >= g_lines.devices.size()) {
        WirePutU32(out, kErrNoDevice);
        return LINK_OK;
    }
    o.pid = c.pid;
    o.module = JournalModule(c.pid);
    uint32_t line = g_lines.next_handle++;
    g_lines.opens[line] = o;
    g_lines.open_counts[o.device]++;
    WirePutU32(out, 0);
    WirePutU32(out, line);
    return LINK_OK;
}

uint32_t OpClose(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t line = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WirePutU32(out, g_lines.opens.erase(line) ? 0 : kErrBadLine);
    return LINK_OK;
}

uint32_t OpCalls(DevConn&, WireReader& in, WireWriter& out) {
    LineOpen* o = FindOpen(WireGetU32(in));
    if (!in.ok) return LINK_BAD_REQUEST;
    if (!o) {
        WirePutU32(out, kErrBadLine);
        return LINK_OK;
    }
    std::vector<uint32_t> ids;
    // The IDs are collected first because their number has to be sent ahead of them.
    for (auto& [id, call] : g_lines.calls)
        if (call.device == o->device) ids.push_back(id);
    WirePutU32(out, 0);
    WirePutU32(out, (uint32_t)ids.size());
    for (uint32_t id : ids)
        WirePutU32(out, id);
    return LINK_OK;
}

uint32_t OpInfo(DevConn&, WireReader& in, WireWriter& out) {
    PhoneCall* call = CallFind(WireGetU32(in));
    if (!in.ok) return LINK_BAD_REQUEST;
    if (!call) {
        WirePutU32(out, kErrBadCall);
        return LINK_OK;
    }
    WirePutU32(out, 0);
    WirePutU32(out, 0);
    WirePutU32(out, call->data ? 0x10 : 0x4);
    // Flags, number and name stay empty until CallIdentify has run; its event tells the watchers
    // to ask again.
    WirePutU32(out, call->identified ? call->id_flags : 0);
    WirePutStr16(out, Utf8ToUtf16(call->identified ? call->number : ""));
    WirePutStr16(out, Utf8ToUtf16(call->identified ? call->name : ""));
    WirePutU32(out, call->outgoing ? 1 : 2);
    return LINK_OK;
}

// Nothing is stored: the answer only says whether the privilege would be granted. Privilege 4
// needs an owner open of the call's device by the same process, while other values pass for any
// existing call unless failure is switched on.
uint32_t OpPrivilege(DevConn& c, WireReader& in, WireWriter& out) {
    PhoneCall* call = CallFind(WireGetU32(in));
    uint32_t privilege = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (!call)
        WirePutU32(out, kErrBadCall);
    else if (g_lines.privilege_fails || (privilege == 4 && !HasOwner(call->device, c.pid)))
        WirePutU32(out, kErrFailed);
    else
        WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpDrop(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t id = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    PhoneCall* call = CallFind(id);
    if (!call) {
        WirePutU32(out, kErrBadCall);
        return LINK_OK;
    }
    // Either right is enough: an owner open on the device, or having placed this call.
    if (!HasOwner(call->device, c.pid) && call->placed_by_pid != c.pid) {
        WirePutU32(out, kErrNotOwner);
        return LINK_OK;
    }
    uint32_t request = g_lines.next_request++;
    // Has to be set before CallSetState, which erases the call and leaves this pointer dead.
    call->dropped_by = JournalModule(c.pid);
    uint32_t app = 0;
    // The request names no app, so one is found by process; if there are several, the last in map
    // order gets the event. With none, the program still gets the request number in the answer.
    for (auto& [h, a] : g_lines.apps)
        if (a.pid == c.pid) app = h;
    CallSetState(*call, CALL_DISCONNECTED);
    if (app) LinePost(app, LineEvent{0, 12, request, 0, 0});
    WirePutU32(out, request);
    return LINK_OK;
}

// The ID is read only to check the request. Calls are removed when they disconnect, so there is
// nothing to release here.
uint32_t OpDeallocate(DevConn&, WireReader& in, WireWriter& out) {
    WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WirePutU32(out, 0);
    return LINK_OK;
}

// The program hears twice: the answer gives the request number and call ID at once, and an event
// with message 12 carries the same request number with the result.
uint32_t OpMake(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t line = WireGetU32(in);
    std::u16string dialable = WireGetStr16(in), displayable = WireGetStr16(in);
    uint32_t bearer = WireGetU32(in), media = WireGetU32(in), flags = WireGetU32(in),
             mode = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    LineOpen* o = FindOpen(line);
    if (!o) {
        WirePutU32(out, kErrBadLine);
        WirePutU32(out, 0);
        return LINK_OK;
    }
    uint32_t request = g_lines.next_request++;
    uint32_t app = o->app;
    // A refusal still gets a request number. The failure comes in the event, the call ID is 0, and
    // no call is created or logged.
    if (g_lines.outcome == "refuse") {
        LinePost(app, LineEvent{0, 12, request, kErrFailed, 0});
        WirePutU32(out, request);
        WirePutU32(out, 0);
        return LINK_OK;
    }
    PhoneCall call;
    call.id = g_lines.next_call++;
    call.device = o->device;
    call.outgoing = true;
    call.number = Utf16ToUtf8(dialable);
    call.name = PimContactNameForNumber(call.number, &call.label);
    call.identified = true;
    call.placed_by_pid = c.pid;
    std::ostringstream placed;
    placed << "placed by " << JournalModule(c.pid) << " dialable " << Utf16ToUtf8(dialable)
           << " displayable " << Utf16ToUtf8(displayable) << " bearer " << bearer << " media "
           << media << " flags " << flags << " mode " << mode;
    call.placed = placed.str();
    g_lines.calls[call.id] = call;
    // Queued ahead of the dialing state, so the program learns that its request succeeded before
    // it sees the call change.
    LinePost(app, LineEvent{0, 12, request, 0, 0});
    CallSetState(g_lines.calls[call.id], CALL_DIALING);
    // The local copy still has the ID; the state set above is only in the map's entry.
    ScheduleOutcome(call.id, g_lines.outcome, g_lines.outcome_after);
    WirePutU32(out, request);
    WirePutU32(out, call.id);
    return LINK_OK;
}

// Writes six values in either case, the first telling whether an event follows, so the reader can
// take a fixed length. A missing app counts as answered, which ends a parked request after a
// shutdown; false means that the app exists but its queue is empty.
bool TakeEvent(uint32_t app, WireWriter& out) {
    auto it = g_lines.apps.find(app);
    if (it == g_lines.apps.end()) {
        WirePutU32(out, 0);
        for (int i = 0; i < 5; i++)
            WirePutU32(out, 0);
        return true;
    }
    if (it->second.events.empty()) return false;
    LineEvent e = it->second.events.front();
    it->second.events.pop_front();
    WirePutU32(out, 1);
    WirePutU32(out, e.device);
    WirePutU32(out, e.msg);
    WirePutU32(out, e.p1);
    WirePutU32(out, e.p2);
    WirePutU32(out, e.p3);
    return true;
}

uint32_t OpEvent(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t app = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (TakeEvent(app, out)) return LINK_OK;
    DevPending p;
    // Keeps the handle and looks the app up each time, as it may be gone by then. LinePost and
    // OpShutdown kick the device so that this is tried again.
    p.ready = [app](WireWriter& o) { return TakeEvent(app, o); };
    return DeviceDefer(c, std::move(p));
}

// Clears up after a process that did not shut its apps down. Calls it placed are not touched and
// go on without it.
void ProcessEnd(uint32_t pid) {
    for (auto it = g_lines.apps.begin(); it != g_lines.apps.end();)
        it = it->second.pid == pid ? g_lines.apps.erase(it) : std::next(it);
    for (auto it = g_lines.opens.begin(); it != g_lines.opens.end();)
        it = it->second.pid == pid ? g_lines.opens.erase(it) : std::next(it);
}

DEVICE_HOOK(HOOK_START, 60, LoadDevices);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnd);
DEVICE_OP(OP_LINE_INIT, "line.init", OpInit);
DEVICE_OP(OP_LINE_SHUTDOWN, "line.shutdown", OpShutdown);
DEVICE_OP(OP_LINE_CAPS, "line.caps", OpCaps);
DEVICE_OP(OP_LINE_OPEN, "line.open", OpOpen);
DEVICE_OP(OP_LINE_CLOSE, "line.close", OpClose);
DEVICE_OP(OP_LINE_CALLS, "line.calls", OpCalls);
DEVICE_OP(OP_LINE_INFO, "line.info", OpInfo);
DEVICE_OP(OP_LINE_PRIVILEGE, "line.privilege", OpPrivilege);
DEVICE_OP(OP_LINE_DROP, "line.drop", OpDrop);
DEVICE_OP(OP_LINE_DEALLOCATE, "line.deallocate", OpDeallocate);
DEVICE_OP(OP_LINE_MAKE, "line.make", OpMake);
DEVICE_OP(OP_LINE_EVENT, "line.event", OpEvent);

} // namespace
