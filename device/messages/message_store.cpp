// The phone's message stores: "SMS", "MMS" and one store per e-mail account, each with one
// receive folder, in pim.db. Programs read them through the messaging layer; devicectl
// makes messages arrive and acts on them as the owner would elsewhere. Every change keeps
// the unread counts and the shell's notification keys in step.
#include "core/device.h"
#include "power/power_device.h"
#include "messaging/messaging_ops.h"
#include "pim/contacts.h"
#include "pim/pim_store.h"
#include "registry/registry_store.h"
#include "shell/notify_bubble.h"
#include "text/utf.h"
#include "windows/windows.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// Keeps the phone's messages in SQLite tables and answers the requests that read or change them.
// Prepare makes the tables at start, and the Op functions, tied to request codes at the end, read
// their arguments, run queries through PimQuery and write the answer. Arrival, new flags, display
// and delete call UpdateState after a change that succeeded, which recounts the unread messages
// and writes the registry. A store's kind is 0 for SMS, 1 for MMS and 2 for e-mail, and the same
// numbers index the tables of keys and names.
const char* kSchema = R"(
CREATE TABLE msg_stores(id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL,
                        name TEXT NOT NULL);
CREATE TABLE messages(id INTEGER PRIMARY KEY AUTOINCREMENT, store INTEGER NOT NULL,
                      present INTEGER NOT NULL, flags INTEGER NOT NULL,
                      delivery INTEGER NOT NULL, sender TEXT NOT NULL, email TEXT NOT NULL,
                      subject TEXT NOT NULL, shown INTEGER);
CREATE INDEX messages_store ON messages(store);
INSERT INTO msg_stores(kind, name) VALUES(0, 'SMS');
INSERT INTO msg_stores(kind, name) VALUES(1, 'MMS');
)";

// Set by OpFailLogon and read by OpLogon. It is not stored, so each start of the device begins
// with false.
bool g_fail_logon = false;

// The shell's notification key of each kind while it has unread messages.
const char16_t* const kNotificationKeys[3] = {
    u"HKLM\\System\\State\\Shell\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}\\1",
    u"HKLM\\System\\State\\Shell\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}\\1",
    u"HKLM\\System\\State\\Shell\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}\\1",
};

// Counts across all stores of the kind, so two e-mail accounts with 2 and 3 unread messages give
// 5. It also returns 0 when the query cannot run.
uint32_t UnreadOfKind(uint32_t kind) {
    PimQuery q("SELECT count(*) FROM messages m JOIN msg_stores s ON s.id = m.store "
               "WHERE s.kind = ?1 AND m.flags = 0");
    if (!q.s || sqlite3_bind_int(q.s, 1, (int)kind) != SQLITE_OK || sqlite3_step(q.s) != SQLITE_ROW)
        return 0;
    return (uint32_t)sqlite3_column_int64(q.s, 0);
}

// Counts, as the system keeps them: unread means flags exactly 0.
void UpdateState() {
    // The profile decides only under which root the SMS count lives. The other two counts stay in
    // HKCU.
    const bool sms_hklm = ProfileValue(g_device.profile, "messages.sms_count", "") == "hklm";
    // The order follows the kinds 0, 1 and 2, because the loop below uses one index for counts and
    // kNotificationKeys alike.
    const uint32_t counts[3] = {UnreadOfKind(MSG_STORE_SMS), UnreadOfKind(MSG_STORE_MMS),
                                UnreadOfKind(MSG_STORE_EMAIL)};
    const char16_t* sms_key = sms_hklm ? u"HKLM\\System\\State\\Messages\\SMS\\Unread"
                                       : u"HKCU\\System\\State\\Messages\\SMS\\Unread";
    uint32_t old = 0;
    // Writes only a missing or different value, so an unchanged count causes no registry write.
    // The order of the test matters: old is compared only after it was read.
    auto set = [&](std::u16string_view key, uint32_t value) {
        if (!RegStoreGetDword(key, u"Count", &old) || old != value)
            RegStoreSetDword(key, u"Count", value);
    };
    set(sms_key, counts[0]);
    set(u"HKCU\\System\\State\\Messages\\MMS\\Unread", counts[1]);
    set(u"HKCU\\System\\State\\Messages\\TotalEmail\\Unread", counts[2]);
    // A notification key exists only while there is something unread. Going from 2 to 3 rewrites
    // the count, 3 to 3 leaves it alone, 1 to 0 deletes the whole key instead of storing 0, and 0
    // without a key does nothing.
    for (int k = 0; k < 3; k++) {
        bool present = RegStoreGetDword(kNotificationKeys[k], u"Count", &old);
        if (counts[k] && (!present || old != counts[k]))
            RegStoreSetDword(kNotificationKeys[k], u"Count", counts[k]);
        else if (!counts[k] && present)
            RegStoreDeleteKey(kNotificationKeys[k]);
    }
}

void Prepare(uint32_t) {
    if (!PimStoreEnsure("messages", 1, kSchema)) {
        DeviceLog("messages: the message stores are not available");
        return;
    }
    // Brings the registry into step with the messages kept from an earlier run. Without the tables
    // this is skipped, since a count of 0 would then say nothing true.
    UpdateState();
}
DEVICE_HOOK(HOOK_START, 46, Prepare);

// The phone's UTC now as a FILETIME (100 ns since 1601).
uint64_t UtcFileTime() {
    // The years from 1601 to 1970 take 11644473600000 ms, and one millisecond is 10000 units of
    // 100 ns. A DeviceUtcMs of 0 therefore gives 116444736000000000.
    return (uint64_t)(DeviceUtcMs() + 11644473600000LL) * 10000u;
}

// The limit counts UTF-16 units, not characters and not the UTF-8 bytes that go into the database.
std::u16string Cut(const std::u16string& s) {
    return s.size() > MSG_MAX_TEXT ? s.substr(0, MSG_MAX_TEXT) : s;
}

// Returns the lowest id of the kind. Row ids made by SQLite here start at 1, so 0 can mean that
// there is none or that the query failed.
uint32_t StoreOfKind(uint32_t kind) {
    PimQuery q("SELECT id FROM msg_stores WHERE kind = ?1 ORDER BY id");
    if (!q.s || sqlite3_bind_int(q.s, 1, (int)kind) != SQLITE_OK || sqlite3_step(q.s) != SQLITE_ROW)
        return 0;
    return (uint32_t)sqlite3_column_int64(q.s, 0);
}

uint32_t AddStore(uint32_t kind, const std::string& name) {
    PimQuery q("INSERT INTO msg_stores(kind, name) VALUES(?1, ?2)");
    if (!q.s || sqlite3_bind_int(q.s, 1, (int)kind) != SQLITE_OK ||
        sqlite3_bind_text(q.s, 2, name.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(q.s) != SQLITE_DONE)
        return 0;
    // The last row id belongs to the connection, so it has to be read before another insert runs
    // on it.
    return (uint32_t)sqlite3_last_insert_rowid(PimDb());
}

// The newest store of that account name (a later "account add" of the same name makes
// another), made when there is none.
uint32_t AccountStore(const std::string& name) {
    {
        // A single step on the descending order takes the highest id. The braces end this query
        // before AddStore starts its own.
        PimQuery q("SELECT id FROM msg_stores WHERE kind = 2 AND name = ?1 ORDER BY id DESC");
        if (q.s && sqlite3_bind_text(q.s, 1, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(q.s) == SQLITE_ROW)
            return (uint32_t)sqlite3_column_int64(q.s, 0);
    }
    return AddStore(MSG_STORE_EMAIL, name);
}

// "Name <address>" or "address".
void SplitFrom(const std::u16string& from, std::u16string* name, std::u16string* address) {
    // Uses the last bracket of each sort. "Shop <x>" gives the name Shop and the address x, while
    // text without a proper pair goes into both.
    size_t open = from.rfind(u'<');
    size_t close = from.rfind(u'>');
    if (open != std::u16string::npos && close != std::u16string::npos && close > open) {
        *address = from.substr(open + 1, close - open - 1);
        std::u16string n = from.substr(0, open);
        // Spaces and quotes are trimmed from both ends only, so a quote in the middle of a name
        // stays.
        while (!n.empty() && (n.back() == u' ' || n.back() == u'"'))
            n.pop_back();
        size_t start = 0;
        while (start < n.size() && (n[start] == u' ' || n[start] == u'"'))
            start++;
        *name = n.substr(start);
        // With "<x>" nothing is left for the name, so the address stands in and a sender is shown
        // all the same.
        if (name->empty()) *name = *address;
    } else {
        *address = from;
        *name = from;
    }
}

uint32_t OpLogon(DevConn&, WireReader&, WireWriter& out) {
    return PimLogonAnswer(g_fail_logon, out);
}

uint32_t OpFailLogon(DevConn&, WireReader& in, WireWriter&) {
    return PimSetSwitch(&g_fail_logon, in);
}

uint32_t OpStores(DevConn&, WireReader&, WireWriter& out) {
    std::vector<MsgWireStore> stores;
    // The rows are collected first because their number goes ahead of them in the answer. A query
    // that cannot run gives the answer of an empty list.
    PimQuery q("SELECT id, kind, name FROM msg_stores ORDER BY id");
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW)
        stores.push_back(MsgWireStore{(uint32_t)sqlite3_column_int64(q.s, 0),
                                      (uint32_t)sqlite3_column_int(q.s, 1),
                                      Utf8ToUtf16(PimColumnText(q.s, 2))});
    WirePutU32(out, (uint32_t)stores.size());
    for (const MsgWireStore& s : stores)
        MsgPutStore(out, s);
    return LINK_OK;
}

// The column numbers follow the order in kColumns, so a column added there in the middle would
// shift the fields read here.
MsgWireMessage RowMessage(sqlite3_stmt* s) {
    MsgWireMessage m;
    m.id = (uint32_t)sqlite3_column_int64(s, 0);
    m.store = (uint32_t)sqlite3_column_int64(s, 1);
    m.present = (uint32_t)sqlite3_column_int(s, 2);
    m.flags = (uint32_t)sqlite3_column_int64(s, 3);
    m.delivery = (uint64_t)sqlite3_column_int64(s, 4);
    m.sender = Utf8ToUtf16(PimColumnText(s, 5));
    m.email = Utf8ToUtf16(PimColumnText(s, 6));
    m.subject = Utf8ToUtf16(PimColumnText(s, 7));
    return m;
}

// The space at the end matters: callers append their WHERE directly.
const char* kColumns = "SELECT id, store, present, flags, delivery, sender, email, subject "
                       "FROM messages ";

// Reports whether the store exists apart from the number of rows. An empty store answers 1 and 0,
// an unknown id answers 0 and 0.
uint32_t OpContents(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t store = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    bool found = false;
    {
        PimQuery q("SELECT 1 FROM msg_stores WHERE id = ?1");
        found = q.s && sqlite3_bind_int64(q.s, 1, store) == SQLITE_OK &&
                sqlite3_step(q.s) == SQLITE_ROW;
    }
    std::vector<MsgWireMessage> rows;
    if (found) {
        PimQuery q((std::string(kColumns) + "WHERE store = ?1 ORDER BY id").c_str());
        if (q.s && sqlite3_bind_int64(q.s, 1, store) == SQLITE_OK)
            while (sqlite3_step(q.s) == SQLITE_ROW)
                rows.push_back(RowMessage(q.s));
    }
    WirePutU32(out, found ? 1 : 0);
    WirePutU32(out, (uint32_t)rows.size());
    for (const MsgWireMessage& m : rows)
        MsgPutMessage(out, m);
    return LINK_OK;
}

// Leaves *m untouched when it returns false, so a caller must look at the result first.
bool FindMessage(uint32_t id, MsgWireMessage* m) {
    PimQuery q((std::string(kColumns) + "WHERE id = ?1").c_str());
    if (!q.s || sqlite3_bind_int64(q.s, 1, id) != SQLITE_OK || sqlite3_step(q.s) != SQLITE_ROW)
        return false;
    *m = RowMessage(q.s);
    return true;
}

uint32_t OpMessage(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t id = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    MsgWireMessage m;
    bool found = FindMessage(id, &m);
    WirePutU32(out, found ? 1 : 0);
    // An empty message is sent when none was found, so the answer has the same layout in both
    // cases.
    MsgPutMessage(out, found ? m : MsgWireMessage{});
    return LINK_OK;
}

bool SetFlags(uint32_t id, uint32_t flags) {
    PimQuery q("UPDATE messages SET flags = ?2 WHERE id = ?1");
    // An UPDATE that matches no row also ends in SQLITE_DONE. The number of changed rows is what
    // tells an unknown id from a stored message.
    bool ok = q.s && sqlite3_bind_int64(q.s, 1, id) == SQLITE_OK &&
              sqlite3_bind_int64(q.s, 2, flags) == SQLITE_OK && sqlite3_step(q.s) == SQLITE_DONE &&
              sqlite3_changes(PimDb()) == 1;
    return ok;
}

// The new flags replace the old ones as a whole. Setting 0 makes a read message unread again, and
// the recount then goes up.
uint32_t OpSetFlags(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t id = WireGetU32(in);
    uint32_t flags = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    bool ok = SetFlags(id, flags);
    if (ok) UpdateState();
    WirePutU32(out, ok ? 1 : 0);
    return LINK_OK;
}

uint32_t OpDisplay(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t id = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    bool ok = false;
    {
        // Setting bit 1 keeps the others, so 0 becomes 1 and 4 becomes 5. The result is nonzero,
        // which takes the message out of the unread count. The tick in shown is that of the latest
        // display, since each one overwrites it.
        PimQuery q("UPDATE messages SET shown = ?2, flags = flags | 1 WHERE id = ?1");
        ok = q.s && sqlite3_bind_int64(q.s, 1, id) == SQLITE_OK &&
             sqlite3_bind_int64(q.s, 2, (sqlite3_int64)DeviceTick()) == SQLITE_OK &&
             sqlite3_step(q.s) == SQLITE_DONE && sqlite3_changes(PimDb()) == 1;
    }
    if (ok) {
        UpdateState();
        char line[64];
        // Fits with room to spare: an id of ten digits and a process id of eight hex digits make
        // 38 characters.
        snprintf(line, sizeof line, "message shown %u by 0x%x", id, c.pid);
        JournalWrite(line);
    }
    WirePutU32(out, ok ? 1 : 0);
    return LINK_OK;
}

// Answers with the new message's id, or with 0 when it could not be stored. A malformed request is
// refused before anything is written.
uint32_t OpArrive(DevConn&, WireReader& in, WireWriter& out) {
    MsgWireArrival a = MsgGetArrival(in);
    // The limit on kind also protects the lookup in the kinds array further down.
    if (!in.ok || a.kind > MSG_STORE_EMAIL || a.from.empty() ||
        (a.kind == MSG_STORE_EMAIL && a.account.empty()))
        return LINK_BAD_REQUEST;
    std::u16string sender, email;
    uint32_t store = 0;
    if (a.kind == MSG_STORE_EMAIL) {
        SplitFrom(Cut(a.from), &sender, &email);
        // The name is cut before the search, so two names that differ only beyond MSG_MAX_TEXT end
        // up in the same store. An unknown account gets its store here.
        store = AccountStore(Utf16ToUtf8(Cut(a.account)));
    } else {
        email = Cut(a.from);
        // For SMS and MMS the email column holds the number. The sender is the contact's name for
        // it, or the number itself when the lookup gives no name.
        std::string name = PimContactNameForNumber(Utf16ToUtf8(email));
        sender = name.empty() ? email : Utf8ToUtf16(name);
        store = StoreOfKind(a.kind);
    }
    // A sender such as "Shop <>" has a name but an empty address, and then the message must not
    // claim to have one.
    if (email.empty()) a.present &= ~MSG_HAS_EMAIL;
    uint32_t id = 0;
    if (store) {
        PimQuery q("INSERT INTO messages(store, present, flags, delivery, sender, email, subject) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        // The present bits are masked, so bits outside MSG_HAS_ALL are not stored. A failed bind
        // or step leaves id at 0.
        if (q.s && sqlite3_bind_int64(q.s, 1, store) == SQLITE_OK &&
            sqlite3_bind_int(q.s, 2, (int)(a.present & MSG_HAS_ALL)) == SQLITE_OK &&
            sqlite3_bind_int64(q.s, 3, a.flags) == SQLITE_OK &&
            sqlite3_bind_int64(q.s, 4, (sqlite3_int64)UtcFileTime()) == SQLITE_OK &&
            sqlite3_bind_text(q.s, 5, Utf16ToUtf8(sender).c_str(), -1, SQLITE_TRANSIENT) ==
                SQLITE_OK &&
            sqlite3_bind_text(q.s, 6, Utf16ToUtf8(email).c_str(), -1, SQLITE_TRANSIENT) ==
                SQLITE_OK &&
            sqlite3_bind_text(q.s, 7, Utf16ToUtf8(Cut(a.subject)).c_str(), -1, SQLITE_TRANSIENT) ==
                SQLITE_OK &&
            sqlite3_step(q.s) == SQLITE_DONE)
            id = (uint32_t)sqlite3_last_insert_rowid(PimDb());
    }
    // The effects below follow only for a stored message, so a failed insert wakes nothing and
    // changes no count.
    if (id) {
        if (a.kind == MSG_STORE_EMAIL)
            RegStoreSetString(u"HKCU\\System\\State\\Messages", u"Last Received Account",
                              Cut(a.account));
        // An arrival wakes a suspended phone, as the radio would.
        PowerWakeForNotification("message");
        // The counts are written before the bubble is shown, so the registry already includes this
        // message by then.
        UpdateState();
        static const char* kinds[] = {"sms", "mms", "email"};
        // A message that arrives with flags set does not count as unread and gets no bubble,
        // though it has woken the phone.
        if (a.flags == 0) ShellBubblePop(kinds[a.kind], id);
        DeviceLog("messages: message %u arrived in store %u", id, store);
    }
    WirePutU32(out, id);
    return LINK_OK;
}

uint32_t OpDelete(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t id = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // Ids are made with AUTOINCREMENT and are not given out again. A program that still holds a
    // deleted id finds nothing, rather than a newer message.
    PimQuery q("DELETE FROM messages WHERE id = ?1");
    bool ok = q.s && sqlite3_bind_int64(q.s, 1, id) == SQLITE_OK &&
              sqlite3_step(q.s) == SQLITE_DONE && sqlite3_changes(PimDb()) == 1;
    // The deleted message may have been unread, so the counts have to be taken again.
    if (ok) UpdateState();
    WirePutU32(out, ok ? 1 : 0);
    return LINK_OK;
}

uint32_t OpAccountAdd(DevConn&, WireReader& in, WireWriter& out) {
    std::u16string name = WireGetStr16(in);
    // A name that is too long is refused here, whereas OpArrive cuts it.
    if (!in.ok || name.empty() || name.size() > MSG_MAX_TEXT) return LINK_BAD_REQUEST;
    // Makes a store without looking for one of the same name. AccountStore then picks this newer
    // one for later arrivals. An answer of 0 means that it was not made.
    WirePutU32(out, AddStore(MSG_STORE_EMAIL, Utf16ToUtf8(name)));
    return LINK_OK;
}

uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    std::string text;
    // The newest delivery comes first, and among messages with the same time the higher id does.
    PimQuery q("SELECT m.id, s.name, m.flags, m.delivery, m.sender, m.email, m.subject, m.shown, "
               "m.present FROM messages m JOIN msg_stores s ON s.id = m.store "
               "ORDER BY m.delivery DESC, m.id DESC");
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW) {
        char head[128];
        snprintf(head, sizeof head, "%" PRId64 " %s 0x%" PRIx64 " %" PRId64 " ",
                 (int64_t)sqlite3_column_int64(q.s, 0), PimColumnText(q.s, 1).c_str(),
                 (int64_t)sqlite3_column_int64(q.s, 2), (int64_t)sqlite3_column_int64(q.s, 3));
        text += head + JournalQuote(Utf8ToUtf16(PimColumnText(q.s, 4))) + " <" +
                PimColumnText(q.s, 5) + "> " + JournalQuote(Utf8ToUtf16(PimColumnText(q.s, 6)));
        // The column stays NULL until OpDisplay fills it, so the tick appears only for messages
        // that were displayed.
        if (sqlite3_column_type(q.s, 7) != SQLITE_NULL)
            text += " shown " + std::to_string(sqlite3_column_int64(q.s, 7));
        text += "\n";
    }
    WirePutStr8(out, text);
    return LINK_OK;
}

uint32_t OpAccounts(DevConn&, WireReader&, WireWriter& out) {
    std::string text;
    // Counting in a subquery gives 0 for a store without messages, where a plain join would drop
    // that store from the list.
    PimQuery q("SELECT s.id, s.kind, s.name, (SELECT count(*) FROM messages m WHERE m.store = s.id "
               "AND m.flags = 0) FROM msg_stores s ORDER BY s.id");
    static const char* kinds[] = {"sms", "mms", "email"};
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW) {
        int kind = sqlite3_column_int(q.s, 1);
        // A kind outside 0 to 2 prints a question mark instead of reading past the three names.
        text += std::to_string(sqlite3_column_int64(q.s, 0)) + " " +
                (kind >= 0 && kind <= 2 ? kinds[kind] : "?") + " " +
                JournalQuote(Utf8ToUtf16(PimColumnText(q.s, 2))) + " unread " +
                std::to_string(sqlite3_column_int64(q.s, 3)) + "\n";
    }
    WirePutStr8(out, text);
    return LINK_OK;
}

// The handlers have no names outside this namespace, so these entries are what lets a request
// reach them.
DEVICE_OP(OP_MSG_LOGON, "msg.logon", OpLogon);
DEVICE_OP(OP_MSG_STORES, "msg.stores", OpStores);
DEVICE_OP(OP_MSG_CONTENTS, "msg.contents", OpContents);
DEVICE_OP(OP_MSG_MESSAGE, "msg.message", OpMessage);
DEVICE_OP(OP_MSG_SET_FLAGS, "msg.set_flags", OpSetFlags);
DEVICE_OP(OP_MSG_DISPLAY, "msg.display", OpDisplay);
DEVICE_OP(OP_MSG_ARRIVE, "msg.arrive", OpArrive);
DEVICE_OP(OP_MSG_DELETE, "msg.delete", OpDelete);
DEVICE_OP(OP_MSG_ACCOUNT_ADD, "msg.account_add", OpAccountAdd);
DEVICE_OP(OP_MSG_LIST, "msg.list", OpList);
DEVICE_OP(OP_MSG_ACCOUNTS, "msg.accounts", OpAccounts);
DEVICE_OP(OP_MSG_FAIL_LOGON, "msg.fail_logon", OpFailLogon);

} // namespace
