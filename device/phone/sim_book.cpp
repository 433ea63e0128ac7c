// The SIM card's phone book: entries by position in the store (area "sim"), the
// programs that opened the SIM, and the notifications of stored and deleted entries.
#include "phone/sim_book.h"

#include "core/device.h"
#include "pim/pim_store.h"
#include "telephony/line_ops.h"
#include "text/utf.h"

#include <deque>
#include <map>
#include <sstream>

namespace {

// The value of E_FAIL. Failures of the SIM travel as a result code inside a reply that itself
// returns LINK_OK; LINK_BAD_REQUEST is kept for requests that cannot be read.
constexpr uint32_t kFail = 0x80004005u;
constexpr uint32_t kNotFound = 0x88000001u;

// One opening of the SIM, kept in g_apps under its handle. OpInit makes it, Notify adds to its
// events, OpEvent hands them out one by one, and OpDeinit or the end of the process removes it.
struct SimApp {
    uint32_t pid = 0;
    bool notify = false;
    std::deque<std::pair<uint32_t, uint32_t>> events; // code, position
};

std::map<uint32_t, SimApp> g_apps;
// Goes up with each opening and is not reset by Prepare, so a handle from before a restart does
// not match a new opening.
uint32_t g_next = 0x53000001;
// Failure switches set by SimCommand. They last until "fail none" or the next start.
bool g_fail_init = false, g_fail_status = false;

bool Present() {
    return ProfileBool(g_device.profile, "sim.present", true);
}

uint32_t Capacity() {
    int c = ProfileInt(g_device.profile, "sim.capacity", 250);
    // At least 1, so a zero or negative profile value does not turn into a huge unsigned number.
    return c < 1 ? 1 : (uint32_t)c;
}

// Queues the event for the openings that asked for notifications, then kicks the device, so that a
// request waiting in OpEvent can find it.
void Notify(uint32_t code, uint32_t position) {
    for (auto& [h, a] : g_apps)
        if (a.notify) a.events.push_back({code, position});
    DeviceKick();
}

uint32_t OpInit(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t flags = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (g_fail_init || !Present() || !PimDb()) {
        WirePutU32(out, kFail);
        return LINK_OK;
    }
    uint32_t h = g_next++;
    // Bit 0 of the flags asks for notifications. A successful reply is 0 followed by the handle; a
    // failed one is kFail alone.
    g_apps[h] = SimApp{c.pid, (flags & 1) != 0, {}};
    WirePutU32(out, 0);
    WirePutU32(out, h);
    return LINK_OK;
}

uint32_t OpDeinit(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t h = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // An unknown handle, or one closed before, gives kFail. The kick comes after the removal, so a
    // request still waiting on this handle finds it gone and gets TakeEvent's closing answer.
    WirePutU32(out, g_apps.erase(h) ? 0 : kFail);
    DeviceKick();
    return LINK_OK;
}

uint32_t OpStatus(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t h = WireGetU32(in);
    uint32_t storage = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // Needs an open handle and storage 0x10. The reply is then 0, the entries in use and the
    // capacity, for example 0, 3, 250.
    if (!g_apps.count(h) || g_fail_status || storage != 0x10) {
        WirePutU32(out, kFail);
        return LINK_OK;
    }
    WirePutU32(out, 0);
    WirePutU32(out, (uint32_t)SimEntries().size());
    WirePutU32(out, Capacity());
    return LINK_OK;
}

uint32_t OpRead(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t h = WireGetU32(in);
    uint32_t storage = WireGetU32(in);
    uint32_t position = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (!g_apps.count(h) || storage != 0x10) {
        WirePutU32(out, kFail);
        return LINK_OK;
    }
    // Looks for the position itself, not the index in the list: with entries at 1 and 3, reading 2
    // gives kNotFound and reading 3 gives the second entry.
    for (const SimEntry& e : SimEntries())
        if (e.position == position) {
            WirePutU32(out, 0);
            WirePutStr16(out, Utf8ToUtf16(e.number));
            WirePutStr16(out, Utf8ToUtf16(e.name));
            return LINK_OK;
        }
    WirePutU32(out, kNotFound);
    return LINK_OK;
}

// True means a reply has been written. A live handle with no events returns false and writes
// nothing, so the caller can wait. An unknown handle gets three zeros, which ends a wait; an event
// is 1, its code and its position, oldest first.
bool TakeEvent(uint32_t h, WireWriter& out) {
    auto it = g_apps.find(h);
    if (it == g_apps.end()) {
        WirePutU32(out, 0);
        WirePutU32(out, 0);
        WirePutU32(out, 0);
        return true;
    }
    if (it->second.events.empty()) return false;
    auto e = it->second.events.front();
    it->second.events.pop_front();
    WirePutU32(out, 1);
    WirePutU32(out, e.first);
    WirePutU32(out, e.second);
    return true;
}

uint32_t OpEvent(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t h = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (TakeEvent(h, out)) return LINK_OK;
    DevPending p;
    // Captures the handle and not the SimApp, which may be erased while the request waits;
    // TakeEvent looks it up afresh each time.
    p.ready = [h](WireWriter& o) { return TakeEvent(h, o); };
    return DeviceDefer(c, std::move(p));
}

// Resets handles and switches for a new start and sees to the table; the stored entries are not
// touched here.
void Prepare(uint32_t) {
    g_apps.clear();
    g_fail_init = g_fail_status = false;
    PimStoreEnsure(
        "sim", 1,
        "CREATE TABLE sim_entries(position INTEGER PRIMARY KEY, name TEXT, number TEXT);");
}

void ProcessEnd(uint32_t pid) {
    // One process may hold several handles, so the whole map is walked. erase gives the next
    // iterator, which keeps the loop valid.
    for (auto it = g_apps.begin(); it != g_apps.end();)
        it = it->second.pid == pid ? g_apps.erase(it) : std::next(it);
}

DEVICE_HOOK(HOOK_START, 48, Prepare);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnd);
DEVICE_OP(OP_SIM_INIT, "sim.init", OpInit);
DEVICE_OP(OP_SIM_DEINIT, "sim.deinit", OpDeinit);
DEVICE_OP(OP_SIM_STATUS, "sim.status", OpStatus);
DEVICE_OP(OP_SIM_READ, "sim.read", OpRead);
DEVICE_OP(OP_SIM_EVENT, "sim.event", OpEvent);

} // namespace

std::vector<SimEntry> SimEntries() {
    std::vector<SimEntry> out;
    // The order by position is relied on by "add" when it looks for a free place. A query that
    // cannot be prepared gives an empty list.
    PimQuery q("SELECT position, name, number FROM sim_entries ORDER BY position");
    if (!q.s) return out;
    while (sqlite3_step(q.s) == SQLITE_ROW)
        out.push_back(SimEntry{(uint32_t)sqlite3_column_int(q.s, 0), PimColumnText(q.s, 1),
                               PimColumnText(q.s, 2)});
    return out;
}

int SimCommand(const std::vector<std::string>& w, std::string& out) {
    if (w.empty()) return 2;
    if (w[0] == "list" && w.size() == 1) {
        std::ostringstream o;
        auto entries = SimEntries();
        o << "used " << entries.size() << " total " << Capacity() << "\n";
        for (const SimEntry& e : entries)
            o << e.position << " " << e.name << " " << e.number << "\n";
        out = o.str();
        return 0;
    }
    if (w[0] == "fail" && w.size() == 2) {
        if (w[1] == "init")
            g_fail_init = true;
        else if (w[1] == "status")
            g_fail_status = true;
        else if (w[1] == "none")
            g_fail_init = g_fail_status = false;
        else
            return 2;
        return 0;
    }
    if (w[0] == "delete" && w.size() == 2) {
        uint32_t position = (uint32_t)atoi(w[1].c_str());
        PimQuery q("DELETE FROM sim_entries WHERE position = ?");
        if (!q.s) return 1;
        sqlite3_bind_int(q.s, 1, (int)position);
        // A DELETE that matches nothing also finishes with SQLITE_DONE, so the count of changed
        // rows tells whether an entry was there. An empty position gives 1 and no notification.
        if (sqlite3_step(q.s) != SQLITE_DONE || sqlite3_changes(PimDb()) == 0) return 1;
        Notify(0x105, position);
        return 0;
    }
    if (w[0] == "add") {
        size_t at = 1;
        uint32_t position = 0;
        if (w.size() > 2 && w[1] == "--at") {
            position = (uint32_t)atoi(w[2].c_str());
            if (position < 1 || position > Capacity()) return 2;
            at = 3;
        }
        // Exactly a name and a number must remain: "add Name 123" is 3 words with at 1, "add --at
        // 5 Name 123" is 5 words with at 3.
        if (w.size() != at + 2) return 2;
        auto entries = SimEntries();
        if (!position) {
            // Finds the lowest free position in one pass, which works because the entries are
            // sorted: with 1, 2 and 4 taken, position goes 1, 2, 3 and stays 3. A full card of 250
            // gives 251 and fails.
            position = 1;
            for (const SimEntry& e : entries)
                if (e.position == position) position++;
            if (position > Capacity()) return 1;
        }
        // With --at, an entry already at that position is replaced, and the programs get the same
        // 0x104 event as for a new one.
        PimQuery q("INSERT OR REPLACE INTO sim_entries(position, name, number) VALUES(?, ?, ?)");
        if (!q.s) return 1;
        sqlite3_bind_int(q.s, 1, (int)position);
        sqlite3_bind_text(q.s, 2, w[at].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q.s, 3, w[at + 1].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(q.s) != SQLITE_DONE) return 1;
        Notify(0x104, position);
        out = std::to_string(position) + "\n";
        return 0;
    }
    return 2;
}
