// Calls as the world and the user move them (`devicectl call ...`), what each change
// tells the programs and the phone's state values.
#include "phone/phone_line.h"
#include "phone/call_log.h"
#include "phone/phone_program.h"
#include "phone/sim_book.h"

#include "core/device.h"
#include "pim/contacts.h"
#include "registry/registry_store.h"
#include "text/utf.h"
#include "telephony/line_ops.h"
#include "windows/windows.h"

#include <cstdio>
#include <sstream>

namespace {

// State changes of a call go through CallSetState, which stamps the time, tells the programs
// watching the line, logs and removes a call that ended, and has PhoneStateUpdate rebuild the
// registry values from the calls that remain. Commands arrive in OpCtl as a list of words and Run
// carries them out: its own codes are 0 for done, 1 when no call fits or the log can't be cleared,
// and 2 for a malformed command. Timed steps keep only a call's ID and look it up again, because
// the call may have ended meanwhile.
constexpr char16_t kPhoneKey[] = u"HKLM\\System\\State\\Phone";
constexpr char16_t kUserPhoneKey[] = u"HKCU\\System\\State\\Phone";

const char* StateName(uint32_t s) {
    switch (s) {
    case CALL_OFFERING:
        return "ringing";
    case CALL_DIALING:
        return "dialing";
    case CALL_BUSY:
        return "busy";
    case CALL_CONNECTED:
        return "connected";
    case CALL_ONHOLD:
        return "held";
    default:
        return "ended";
    }
}

// Must run while the call is still in the map. Data calls are neither logged nor counted. An
// incoming call counts as missed if it never connected, so one ended by `ignore` counts too.
void EndCall(PhoneCall& call) {
    if (!call.data) {
        CallLogAdd(call);
        if (!call.outgoing && !call.connected) {
            uint32_t missed = 0;
            RegStoreGetDword(kUserPhoneKey, u"Missed Call Count", &missed);
            RegStoreSetDword(kUserPhoneKey, u"Missed Call Count", missed + 1);
        }
    }
}

} // namespace

// The pointer leads into g_lines.calls, so it is dead once the call is erased, which CallSetState
// does on CALL_DISCONNECTED.
PhoneCall* CallFind(uint32_t id) {
    auto it = g_lines.calls.find(id);
    return it == g_lines.calls.end() ? nullptr : &it->second;
}

PhoneCall* CallInState(uint32_t state) {
    for (auto& [id, c] : g_lines.calls)
        if (c.state == state) return &c;
    return nullptr;
}

// An app that has shut down is skipped. The kick makes a parked event request look at the queue
// again; without it the program would not be woken for this event.
void LinePost(uint32_t app, const LineEvent& e) {
    auto it = g_lines.apps.find(app);
    if (it == g_lines.apps.end()) return;
    it->second.events.push_back(e);
    DeviceKick();
}

// Only opens with privilege bit 2 or 4 are told. Events are queued per app, so an app with two
// such opens of the device must be listed once or it would get the event twice.
void LinePostToWatchers(uint32_t device, const LineEvent& e) {
    std::vector<uint32_t> apps;
    for (auto& [h, o] : g_lines.opens)
        if (o.device == device && (o.privileges & 6)) {
            bool seen = false;
            for (uint32_t a : apps)
                seen |= a == o.app;
            if (!seen) apps.push_back(o.app);
        }
    for (uint32_t a : apps)
        LinePost(a, e);
}

// Works out the values afresh from all voice calls instead of adjusting them, so it has to run
// after every change to a call, and after an ended call has been erased.
void PhoneStateUpdate() {
    uint32_t status = 0;
    RegStoreGetDword(kPhoneKey, u"Status", &status);
    // Only the two bits kept here are cleared; the rest of Status is written back as read. One
    // held and one ringing call set 0x4000 and 0x10000, together 0x14000.
    status &= ~(0x10000u | 0x4000u);
    uint32_t active = 0;
    const PhoneCall* ringing = nullptr;
    const PhoneCall* talking = nullptr;
    for (auto& [id, c] : g_lines.calls) {
        if (c.data) continue;
        if (c.state == CALL_OFFERING && !ringing) ringing = &c;
        if (c.state == CALL_CONNECTED && !talking) talking = &c;
        if (c.state == CALL_ONHOLD) status |= 0x4000;
        // Ringing and busy calls are left out: one connected, one held and one ringing call give a
        // count of 2.
        if (c.state == CALL_DIALING || c.state == CALL_CONNECTED || c.state == CALL_ONHOLD)
            active++;
    }
    if (ringing) status |= 0x10000;
    RegStoreSetDword(kPhoneKey, u"Status", status);
    RegStoreSetDword(kPhoneKey, u"Active Call Count", active);
    // Until CallIdentify has run, a ringing call shows up in Status but its caller values stay
    // empty.
    bool known = ringing && ringing->identified;
    RegStoreSetString(kPhoneKey, u"Incoming Caller Number",
                      known ? Utf8ToUtf16(ringing->number) : u"");
    RegStoreSetString(kPhoneKey, u"Incoming Caller Name", known ? Utf8ToUtf16(ringing->name) : u"");
    RegStoreSetString(kPhoneKey, u"Incoming Caller PropName",
                      known ? Utf8ToUtf16(ringing->label) : u"");
    RegStoreSetString(kPhoneKey, u"Caller Number", talking ? Utf8ToUtf16(talking->number) : u"");
    RegStoreSetString(kPhoneKey, u"Caller Name", talking ? Utf8ToUtf16(talking->name) : u"");
    PhoneProgramCallsChanged();
}

// After a change to CALL_DISCONNECTED the reference passed in is dead, so callers must not touch
// the call again.
void CallSetState(PhoneCall& call, uint32_t state) {
    call.state = state;
    call.since = DeviceTick();
    // Set on the first connection only; resuming a held call changes since but keeps connected_at.
    if (state == CALL_CONNECTED && !call.connected) {
        call.connected = true;
        call.connected_at = call.since;
    }
    uint32_t id = call.id, device = call.device;
    LinePostToWatchers(device, LineEvent{id, 2, state, 0, 0});
    // The order matters: the log needs the call's data, so it is written before the erase, and the
    // state values are updated after it so that the ended call no longer counts.
    if (state == CALL_DISCONNECTED) {
        EndCall(call);
        g_lines.calls.erase(id);
    }
    PhoneStateUpdate();
}

// Takes effect once, and only while the call rings. If the call is answered or ended before a
// `--late` timer fires, the timer changes nothing.
void CallIdentify(PhoneCall& call) {
    if (call.identified || call.state != CALL_OFFERING) return;
    call.identified = true;
    // Flag 8 without a name leads to a lookup in the contacts, which leaves the flags at 8. A name
    // given with the command adds 4 instead, so 8 becomes 12.
    if ((call.id_flags & 8) && call.name.empty()) {
        call.name = PimContactNameForNumber(call.number, &call.label);
    } else if (!call.name.empty()) {
        call.id_flags |= 4;
    }
    // OpInfo gives out number and name from now on, so the watchers are told to look again.
    LinePostToWatchers(call.device, LineEvent{call.id, 1, 0x8000, 0, 0});
    PhoneStateUpdate();
}

// Applies only if the call is still dialing when the time comes; one hung up before then is left
// alone. An outcome other than connect or busy, such as noanswer, ends the call.
void ScheduleOutcome(uint32_t id, const std::string& outcome, uint64_t after) {
    DeviceSchedule(DeviceTick() + after, [id, outcome] {
        PhoneCall* c = CallFind(id);
        if (!c || c->state != CALL_DIALING) return;
        if (outcome == "connect") {
            CallSetState(*c, CALL_CONNECTED);
        } else if (outcome == "busy") {
            CallSetState(*c, CALL_BUSY);
            // A busy call stays visible for 3000 ms before it ends. It is looked up anew, since a
            // hangup may have removed it by then.
            DeviceSchedule(DeviceTick() + 3000, [id] {
                if (PhoneCall* b = CallFind(id)) CallSetState(*b, CALL_DISCONNECTED);
            });
        } else {
            CallSetState(*c, CALL_DISCONNECTED);
        }
    });
}

namespace {

// The words of one command with a read position. Next does not check the end, so each call to it
// needs a More before it.
struct Words {
    std::vector<std::string> w;
    size_t at = 0;
    bool More() const { return at < w.size(); }
    const std::string& Next() { return w[at++]; }
};

// At most nine digits are taken, so the largest value is 999999999: std::stoull can't overflow and
// the callers' casts to uint32_t lose nothing. out is untouched on failure.
bool Number(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoull(s);
    return true;
}

// A plus sign counts only in first place: +4930 passes, 49+30 does not.
bool ValidNumber(const std::string& s) {
    if (s.empty() || s.size() > 40) return false;
    for (size_t i = 0; i < s.size(); i++)
        if (!((s[i] >= '0' && s[i] <= '9') || (s[i] == '+' && i == 0))) return false;
    return true;
}

// The call an ID names, or by default the first in one of the states.
PhoneCall* Pick(Words& a, std::initializer_list<uint32_t> states) {
    // An ID that is malformed or unknown gives null and never falls back to the default. The
    // states are not checked for a call named by ID, so callers that need a certain state test it
    // themselves.
    if (a.More()) {
        uint64_t id;
        return Number(a.Next(), id) ? CallFind((uint32_t)id) : nullptr;
    }
    // The order of the states sets the priority: hangup takes a ringing call before a connected
    // one, and that before one being dialed.
    for (uint32_t s : states)
        if (PhoneCall* c = CallInState(s)) return c;
    return nullptr;
}

// The call goes into g_lines.calls only after its arguments have been accepted, so a malformed
// command leaves no call behind, though its ID is used up.
int Incoming(Words& a, std::string& out, bool data) {
    PhoneCall c;
    c.id = g_lines.next_call++;
    c.start_utc_ms = DeviceUtcMs();
    if (data) {
        if (!a.More()) return 2;
        std::string dir = a.Next();
        if (dir != "incoming" && dir != "outgoing") return 2;
        c.data = true;
        c.outgoing = dir == "outgoing";
        // The data line, when the profile has one, is device 1, as LoadDevices adds it second;
        // otherwise the call runs on device 0.
        c.device = g_lines.devices.size() > 1 ? 1 : 0;
        c.identified = true;
        g_lines.calls[c.id] = c;
        // The stored entry is passed, not the local copy, because later lookups see only what is
        // in the map.
        CallSetState(g_lines.calls[c.id], CALL_CONNECTED);
        out = std::to_string(c.id) + "\n";
        return 0;
    }
    if (!a.More()) return 2;
    c.number = a.Next();
    if (!ValidNumber(c.number)) return 2;
    c.id_flags = 8;
    int64_t late = 0;
    bool never = false;
    // Withheld and out-of-area calls replace flag 8 and clear the number, so CallIdentify does no
    // contact lookup for them. With `--unknown` the call is never identified at all.
    while (a.More()) {
        std::string opt = a.Next();
        if (opt == "--name" && a.More())
            c.name = a.Next();
        else if (opt == "--withheld")
            c.id_flags = 1, c.number.clear();
        else if (opt == "--outofarea")
            c.id_flags = 2, c.number.clear();
        else if (opt == "--unknown")
            never = true;
        else if (opt == "--late" && a.More()) {
            uint64_t ms;
            if (!Number(a.Next(), ms)) return 2;
            late = (int64_t)ms;
        } else
            return 2;
    }
    g_lines.calls[c.id] = c;
    uint32_t id = c.id;
    CallSetState(g_lines.calls[id], CALL_OFFERING);
    if (!never) {
        // Identification comes after the ringing state because CallIdentify ignores a call in
        // another state. A delay of 0 counts as none.
        if (late)
            DeviceSchedule(DeviceTick() + late, [id] {
                if (PhoneCall* r = CallFind(id)) CallIdentify(*r);
            });
        else
            CallIdentify(g_lines.calls[id]);
    }
    out = std::to_string(id) + "\n";
    return 0;
}

// Without options the call connects after 2000 ms. It counts as identified from the start, since
// the number dialed is known.
int Dial(Words& a, std::string& out) {
    if (!a.More()) return 2;
    PhoneCall c;
    c.number = a.Next();
    if (!ValidNumber(c.number)) return 2;
    std::string outcome = "connect";
    uint64_t after = 2000;
    while (a.More()) {
        std::string opt = a.Next();
        if (opt == "--outcome" && a.More())
            outcome = a.Next();
        else if (opt == "--after" && a.More()) {
            if (!Number(a.Next(), after)) return 2;
        } else
            return 2;
    }
    // Checked before an ID is taken, as ScheduleOutcome would treat an unknown word as a call that
    // ends.
    if (outcome != "connect" && outcome != "busy" && outcome != "noanswer") return 2;
    c.id = g_lines.next_call++;
    c.outgoing = true;
    c.identified = true;
    c.start_utc_ms = DeviceUtcMs();
    c.name = PimContactNameForNumber(c.number, &c.label);
    g_lines.calls[c.id] = c;
    CallSetState(g_lines.calls[c.id], CALL_DIALING);
    ScheduleOutcome(c.id, outcome, after);
    out = std::to_string(c.id) + "\n";
    return 0;
}

// The "opens so far" figure is a running total that closing does not lower, while the indented
// lines show the opens that exist now.
std::string List() {
    std::ostringstream o;
    for (size_t d = 0; d < g_lines.devices.size(); d++) {
        o << "line " << d << " \"" << g_lines.devices[d].name << "\" opens so far "
          << g_lines.open_counts[(uint32_t)d] << "\n";
        for (auto& [h, op] : g_lines.opens)
            if (op.device == d)
                o << "  open " << op.module << " privileges " << op.privileges << "\n";
    }
    for (auto& [id, c] : g_lines.calls) {
        o << id << " " << StateName(c.state) << " " << (c.outgoing ? "outgoing" : "incoming") << " "
          << (c.data ? "data" : "voice") << " " << (c.number.empty() ? "-" : c.number) << " \""
          << c.name << "\" since " << c.since << "\n";
        if (!c.digits.empty()) o << "  digits " << c.digits << "\n";
        if (!c.placed.empty()) o << "  " << c.placed << "\n";
    }
    return o.str();
}

int Run(Words& a, std::string& out) {
    if (!a.More()) return 2;
    std::string cmd = a.Next();
    // The words not yet read are handed on, and the status is whatever SimCommand returns.
    if (cmd == "sim")
        return SimCommand(std::vector<std::string>(a.w.begin() + a.at, a.w.end()), out);
    if (cmd == "calllog") {
        if (!a.More()) return 2;
        std::string what = a.Next();
        if (what == "clear") return CallLogClear() ? 0 : 1;
        if (what != "list") return 2;
        out = CallLogText();
        return 0;
    }
    if (cmd == "incoming") return Incoming(a, out, false);
    if (cmd == "data") return Incoming(a, out, true);
    if (cmd == "dial") return Dial(a, out);
    if (cmd == "list") {
        out = List();
        return 0;
    }
    if (cmd == "outcome") {
        if (!a.More()) return 2;
        std::string outcome = a.Next();
        // Unlike `dial`, this also takes refuse, which OpMake acts on before any call exists.
        if (outcome != "connect" && outcome != "busy" && outcome != "noanswer" &&
            outcome != "refuse")
            return 2;
        uint64_t after = 2000;
        if (a.More()) {
            if (a.Next() != "--after" || !a.More() || !Number(a.Next(), after)) return 2;
        }
        // Kept for calls that programs place through OpMake; `dial` carries its own outcome and
        // does not read these.
        g_lines.outcome = outcome;
        g_lines.outcome_after = after;
        return 0;
    }
    if (cmd == "fail") {
        if (!a.More()) return 2;
        std::string what = a.Next();
        if (what == "reinit") {
            uint64_t n;
            if (!a.More() || !Number(a.Next(), n)) return 2;
            // This failure counts down in OpInit and ends by itself; the other two last until
            // `fail none` or a new start of the phone.
            g_lines.reinit_left = (uint32_t)n;
        } else if (what == "nodevices") {
            g_lines.no_devices = true;
        } else if (what == "privilege") {
            g_lines.privilege_fails = true;
        } else if (what == "none") {
            g_lines.reinit_left = 0;
            g_lines.no_devices = g_lines.privilege_fails = false;
        } else {
            return 2;
        }
        return 0;
    }
    PhoneCall* c = nullptr;
    if (cmd == "answer") {
        c = Pick(a, {CALL_OFFERING});
        if (!c || c->state != CALL_OFFERING) return 1;
        // The call in progress is held before the new one connects, so the two are not connected
        // at the same time.
        if (PhoneCall* talking = CallInState(CALL_CONNECTED)) CallSetState(*talking, CALL_ONHOLD);
        CallSetState(*c, CALL_CONNECTED);
        return 0;
    }
    if (cmd == "ignore") {
        c = Pick(a, {CALL_OFFERING});
        if (!c || c->state != CALL_OFFERING) return 1;
        CallSetState(*c, CALL_DISCONNECTED);
        return 0;
    }
    if (cmd == "hangup") {
        // A call named by ID is ended in whatever state it is, held or busy included, as no state
        // test follows.
        c = Pick(a, {CALL_OFFERING, CALL_CONNECTED, CALL_DIALING});
        if (!c) return 1;
        CallSetState(*c, CALL_DISCONNECTED);
        return 0;
    }
    if (cmd == "hold" || cmd == "resume") {
        bool hold = cmd == "hold";
        c = Pick(a, {hold ? (uint32_t)CALL_CONNECTED : (uint32_t)CALL_ONHOLD});
        if (!c || c->state != (hold ? (uint32_t)CALL_CONNECTED : (uint32_t)CALL_ONHOLD)) return 1;
        CallSetState(*c, hold ? CALL_ONHOLD : CALL_CONNECTED);
        return 0;
    }
    return 2;
}

// A command that fails still gets LINK_OK, with its status and text in the answer;
// LINK_BAD_REQUEST means the words could not be read. The loop stops at 64 words or at the first
// failed read, whatever count was sent.
uint32_t OpCtl(DevConn&, WireReader& in, WireWriter& out) {
    Words a;
    uint32_t n = WireGetU32(in);
    for (uint32_t i = 0; i < n && in.ok && i < 64; i++)
        a.w.push_back(WireGetStr8(in));
    if (!in.ok) return LINK_BAD_REQUEST;
    std::string text;
    int status = Run(a, text);
    WirePutU32(out, (uint32_t)status);
    WirePutStr8(out, text);
    return LINK_OK;
}

void Start(uint32_t) {
    // The phone program's name for its incoming calls, as the profile gives it.
    std::string text = ProfileValue(g_device.profile, "phone.notification", "");
    // Without a name in the profile the registry value is left as it is.
    if (!text.empty())
        RegStoreSetString(u"HKCU\\ControlPanel\\Notifications\\Phone", u"Default",
                          Utf8ToUtf16(text));
}

DEVICE_HOOK(HOOK_START, 60, Start);
DEVICE_OP(OP_LINE_CTL, "line.ctl", OpCtl);

} // namespace
