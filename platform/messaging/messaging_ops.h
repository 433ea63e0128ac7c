// The link requests of the message stores (OP_RANGE_MESSAGING) and the records they
// carry. Shared by the layer, the control tool and the device so all read one layout.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    OP_MSG_LOGON = OP_RANGE_MESSAGING + 0,     // -> u32 allowed
    OP_MSG_STORES = OP_RANGE_MESSAGING + 1,    // -> u32 n, n x MsgWireStore
    OP_MSG_CONTENTS = OP_RANGE_MESSAGING + 2,  // u32 store -> u32 found, u32 n, n x MsgWireMessage
    OP_MSG_MESSAGE = OP_RANGE_MESSAGING + 3,   // u32 id -> u32 found, MsgWireMessage
    OP_MSG_SET_FLAGS = OP_RANGE_MESSAGING + 4, // u32 id, u32 flags -> u32 done
    OP_MSG_DISPLAY = OP_RANGE_MESSAGING + 5,   // u32 id -> u32 done (shown, and read)
    OP_MSG_ARRIVE = OP_RANGE_MESSAGING + 6,    // MsgWireArrival -> u32 id (0: refused)
    OP_MSG_DELETE = OP_RANGE_MESSAGING + 7,    // u32 id -> u32 done
    OP_MSG_ACCOUNT_ADD = OP_RANGE_MESSAGING + 8, // str16 name -> u32 store
    OP_MSG_LIST = OP_RANGE_MESSAGING + 9,        // -> str8 lines (devicectl message list)
    OP_MSG_ACCOUNTS = OP_RANGE_MESSAGING + 10,   // -> str8 lines (devicectl message accounts)
    OP_MSG_FAIL_LOGON = OP_RANGE_MESSAGING + 11, // u32 on -> nothing
};

enum MsgStoreKind : uint32_t { MSG_STORE_SMS = 0, MSG_STORE_MMS = 1, MSG_STORE_EMAIL = 2 };

// The properties a message may lack.
enum : uint32_t {
    MSG_HAS_SENDER = 1,
    MSG_HAS_SUBJECT = 2,
    MSG_HAS_TIME = 4,
    MSG_HAS_EMAIL = 8,
    MSG_HAS_ALL = 15,
};

struct MsgWireStore {
    uint32_t id = 0;
    uint32_t kind = 0;
    std::u16string name;
};

struct MsgWireMessage {
    uint32_t id = 0;
    uint32_t store = 0;
    uint32_t present = MSG_HAS_ALL; // MSG_HAS_*
    uint32_t flags = 0;             // 0 unread, 1 read
    uint64_t delivery = 0;          // FILETIME, UTC
    std::u16string sender, email, subject;
};

// A message arriving: SMS and MMS by number (the sender's name from the contacts), e-mail
// by account name (made on first use) with FROM as "Name <address>" or "address".
struct MsgWireArrival {
    uint32_t kind = 0;
    std::u16string account; // e-mail only
    std::u16string from;
    std::u16string subject;
    uint32_t present = MSG_HAS_ALL; // what the message carries (tests leave some out)
    uint32_t flags = 0;
};

inline void MsgPutStore(WireWriter& w, const MsgWireStore& s) {
    WirePutU32(w, s.id);
    WirePutU32(w, s.kind);
    WirePutStr16(w, s.name);
}

inline MsgWireStore MsgGetStore(WireReader& r) {
    MsgWireStore s;
    s.id = WireGetU32(r);
    s.kind = WireGetU32(r);
    s.name = WireGetStr16(r);
    return s;
}

inline void MsgPutMessage(WireWriter& w, const MsgWireMessage& m) {
    WirePutU32(w, m.id);
    WirePutU32(w, m.store);
    WirePutU32(w, m.present);
    WirePutU32(w, m.flags);
    WirePutU64(w, m.delivery);
    WirePutStr16(w, m.sender);
    WirePutStr16(w, m.email);
    WirePutStr16(w, m.subject);
}

inline MsgWireMessage MsgGetMessage(WireReader& r) {
    MsgWireMessage m;
    m.id = WireGetU32(r);
    m.store = WireGetU32(r);
    m.present = WireGetU32(r);
    m.flags = WireGetU32(r);
    m.delivery = WireGetU64(r);
    m.sender = WireGetStr16(r);
    m.email = WireGetStr16(r);
    m.subject = WireGetStr16(r);
    return m;
}

inline void MsgPutArrival(WireWriter& w, const MsgWireArrival& a) {
    WirePutU32(w, a.kind);
    WirePutStr16(w, a.account);
    WirePutStr16(w, a.from);
    WirePutStr16(w, a.subject);
    WirePutU32(w, a.present);
    WirePutU32(w, a.flags);
}

inline MsgWireArrival MsgGetArrival(WireReader& r) {
    MsgWireArrival a;
    a.kind = WireGetU32(r);
    a.account = WireGetStr16(r);
    a.from = WireGetStr16(r);
    a.subject = WireGetStr16(r);
    a.present = WireGetU32(r);
    a.flags = WireGetU32(r);
    return a;
}

// The longest text a message keeps (sender, address, subject), in UTF-16 units.
constexpr size_t MSG_MAX_TEXT = 4096;
