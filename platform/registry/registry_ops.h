// The registry's requests to the phone, and the rules that the layer and the phone
// must apply alike (root ids, limits, reading a value as a number or a text).
#pragma once

#include "ipc/ops.h"
#include "registry/registry.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Keys travel as the phone's key ids (u64); the roots have fixed ids. Every reply
// starts with an ERROR_* code; the fields after it are present only on success.
enum : uint32_t {
    OP_REG_OPEN = OP_RANGE_REGISTRY, // RegOpenRequest -> RegOpenReply
    OP_REG_GET,                      // RegValueRef -> RegValueReply
    OP_REG_SET,                      // RegSetRequest (the subkey is created) -> LinkError
    OP_REG_DELETE_VALUE,             // RegKeyName (a value's name) -> LinkError
    OP_REG_DELETE_KEY,               // RegKeyName (a subkey) -> LinkError
    OP_REG_ENUM_KEY,                 // RegKeyIndex -> RegEnumKeyReply
    OP_REG_ENUM_VALUE,               // RegKeyIndex -> RegEnumValueReply
    OP_REG_CHECK_KEY,                // RegKeyIndex (no index): whether it exists -> LinkError
    OP_REG_NOTIFY,                   // RegNotifyRequest -> RegNotifyReply
    OP_REG_NOTIFY_CLOSE,             // RegNotifyBatch (no times) -> LinkError
    OP_REG_NOTIFY_BATCH,             // RegNotifyBatch -> LinkError
};

struct RegOpenRequest {
    uint64_t key = 0;
    std::u16string subkey;
    uint32_t create = 0;
};

inline void RegPutOpenRequest(WireWriter& w, const RegOpenRequest& o) {
    WirePutU64(w, o.key);
    WirePutStr16(w, o.subkey);
    WirePutU32(w, o.create);
}

inline RegOpenRequest RegGetOpenRequest(WireReader& r) {
    RegOpenRequest o;
    o.key = WireGetU64(r);
    o.subkey = WireGetStr16(r);
    o.create = WireGetU32(r);
    return o;
}

struct RegOpenReply {
    uint32_t error = 0;
    uint64_t key = 0;
    uint32_t disposition = 0; // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY
};

inline void RegPutOpenReply(WireWriter& w, const RegOpenReply& o) {
    WirePutU32(w, o.error);
    if (o.error) return;
    WirePutU64(w, o.key);
    WirePutU32(w, o.disposition);
}

inline RegOpenReply RegGetOpenReply(WireReader& r) {
    RegOpenReply o;
    o.error = WireGetU32(r);
    if (o.error) return o;
    o.key = WireGetU64(r);
    o.disposition = WireGetU32(r);
    return o;
}

// A value under a key's subkey ("" the key itself).
struct RegValueRef {
    uint64_t key = 0;
    std::u16string subkey, name;
};

inline void RegPutValueRef(WireWriter& w, const RegValueRef& v) {
    WirePutU64(w, v.key);
    WirePutStr16(w, v.subkey);
    WirePutStr16(w, v.name);
}

inline RegValueRef RegGetValueRef(WireReader& r) {
    RegValueRef v;
    v.key = WireGetU64(r);
    v.subkey = WireGetStr16(r);
    v.name = WireGetStr16(r);
    return v;
}

struct RegValueReply {
    uint32_t error = 0;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

inline void RegPutValueReply(WireWriter& w, const RegValueReply& v) {
    WirePutU32(w, v.error);
    if (v.error) return;
    WirePutU32(w, v.type);
    WirePutBytes(w, v.data.data(), v.data.size());
}

inline RegValueReply RegGetValueReply(WireReader& r) {
    RegValueReply v;
    v.error = WireGetU32(r);
    if (v.error) return v;
    v.type = WireGetU32(r);
    v.data = WireGetBytes(r);
    return v;
}

struct RegSetRequest {
    RegValueRef value;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

inline void RegPutSetRequest(WireWriter& w, const RegSetRequest& s) {
    RegPutValueRef(w, s.value);
    WirePutU32(w, s.type);
    WirePutBytes(w, s.data.data(), s.data.size());
}

inline RegSetRequest RegGetSetRequest(WireReader& r) {
    RegSetRequest s;
    s.value = RegGetValueRef(r);
    s.type = WireGetU32(r);
    s.data = WireGetBytes(r);
    return s;
}

// A key and one name under it: a value's or a subkey's.
struct RegKeyName {
    uint64_t key = 0;
    std::u16string name;
};

inline void RegPutKeyName(WireWriter& w, const RegKeyName& k) {
    WirePutU64(w, k.key);
    WirePutStr16(w, k.name);
}

inline RegKeyName RegGetKeyName(WireReader& r) {
    RegKeyName k;
    k.key = WireGetU64(r);
    k.name = WireGetStr16(r);
    return k;
}

// A key and, for the enumerations, the index of the item asked for.
struct RegKeyIndex {
    uint64_t key = 0;
    uint32_t index = 0;
};

inline void RegPutKeyIndex(WireWriter& w, const RegKeyIndex& k, bool with_index = true) {
    WirePutU64(w, k.key);
    if (with_index) WirePutU32(w, k.index);
}

inline RegKeyIndex RegGetKeyIndex(WireReader& r, bool with_index = true) {
    RegKeyIndex k;
    k.key = WireGetU64(r);
    if (with_index) k.index = WireGetU32(r);
    return k;
}

struct RegEnumKeyReply {
    uint32_t error = 0;
    std::u16string name;
};

inline void RegPutEnumKeyReply(WireWriter& w, const RegEnumKeyReply& e) {
    WirePutU32(w, e.error);
    if (!e.error) WirePutStr16(w, e.name);
}

inline RegEnumKeyReply RegGetEnumKeyReply(WireReader& r) {
    RegEnumKeyReply e;
    e.error = WireGetU32(r);
    if (!e.error) e.name = WireGetStr16(r);
    return e;
}

struct RegEnumValueReply {
    uint32_t error = 0;
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

inline void RegPutEnumValueReply(WireWriter& w, const RegEnumValueReply& e) {
    WirePutU32(w, e.error);
    if (e.error) return;
    WirePutStr16(w, e.name);
    WirePutU32(w, e.type);
    WirePutBytes(w, e.data.data(), e.data.size());
}

inline RegEnumValueReply RegGetEnumValueReply(WireReader& r) {
    RegEnumValueReply e;
    e.error = WireGetU32(r);
    if (e.error) return e;
    e.name = WireGetStr16(r);
    e.type = WireGetU32(r);
    e.data = WireGetBytes(r);
    return e;
}

// A watch: the message posted to hwnd when the value changes (and meets the condition).
struct RegNotifyRequest {
    RegValueRef value;
    uint32_t hwnd = 0, msg = 0, user = 0;
    uint32_t has_condition = 0;
    uint32_t comparison = 0, mask = 0, target = 0;
};

inline void RegPutNotifyRequest(WireWriter& w, const RegNotifyRequest& n) {
    RegPutValueRef(w, n.value);
    WirePutU32(w, n.hwnd);
    WirePutU32(w, n.msg);
    WirePutU32(w, n.user);
    WirePutU32(w, n.has_condition);
    WirePutU32(w, n.comparison);
    WirePutU32(w, n.mask);
    WirePutU32(w, n.target);
}

inline RegNotifyRequest RegGetNotifyRequest(WireReader& r) {
    RegNotifyRequest n;
    n.value = RegGetValueRef(r);
    n.hwnd = WireGetU32(r);
    n.msg = WireGetU32(r);
    n.user = WireGetU32(r);
    n.has_condition = WireGetU32(r);
    n.comparison = WireGetU32(r);
    n.mask = WireGetU32(r);
    n.target = WireGetU32(r);
    return n;
}

struct RegNotifyReply {
    uint32_t error = 0;
    uint32_t handle = 0;
};

inline void RegPutNotifyReply(WireWriter& w, const RegNotifyReply& n) {
    WirePutU32(w, n.error);
    if (!n.error) WirePutU32(w, n.handle);
}

inline RegNotifyReply RegGetNotifyReply(WireReader& r) {
    RegNotifyReply n;
    n.error = WireGetU32(r);
    if (!n.error) n.handle = WireGetU32(r);
    return n;
}

// A watch's handle and, for a batch, its idle and longest times in milliseconds.
struct RegNotifyBatch {
    uint32_t handle = 0;
    uint32_t idle_ms = 0, max_ms = 0;
};

inline void RegPutNotifyBatch(WireWriter& w, const RegNotifyBatch& b, bool with_times = true) {
    WirePutU32(w, b.handle);
    if (!with_times) return;
    WirePutU32(w, b.idle_ms);
    WirePutU32(w, b.max_ms);
}

inline RegNotifyBatch RegGetNotifyBatch(WireReader& r, bool with_times = true) {
    RegNotifyBatch b;
    b.handle = WireGetU32(r);
    if (!with_times) return b;
    b.idle_ms = WireGetU32(r);
    b.max_ms = WireGetU32(r);
    return b;
}

constexpr uint64_t REG_ID_CLASSES_ROOT = 1;
constexpr uint64_t REG_ID_CURRENT_USER = 2;
constexpr uint64_t REG_ID_LOCAL_MACHINE = 3;

// Limits the phone enforces (longer names or data are refused, nothing is stored).
constexpr size_t REG_MAX_KEY_NAME = 255;     // characters of one key name
constexpr size_t REG_MAX_KEY_DEPTH = 64;     // keys below a root
constexpr size_t REG_MAX_VALUE_NAME = 16383; // characters
constexpr size_t REG_MAX_DATA = 1u << 20;    // bytes

// The root id of a root handle, 0 for any other handle.
inline uint64_t RegRootId(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return REG_ID_CLASSES_ROOT;
    if (key == HKEY_CURRENT_USER) return REG_ID_CURRENT_USER;
    if (key == HKEY_LOCAL_MACHINE) return REG_ID_LOCAL_MACHINE;
    return 0;
}

// A value read as a number: a REG_DWORD or REG_BINARY of one to four bytes, little-endian
// and zero-extended (flags are stored as one-byte REG_BINARY and read as numbers).
inline bool RegValueAsDword(DWORD type, const BYTE* data, size_t size, DWORD* out) {
    if ((type != REG_DWORD && type != REG_BINARY) || size < 1 || size > 4) return false;
    DWORD v = 0;
    for (size_t i = 0; i < size; i++)
        v |= (DWORD)data[i] << (8 * i);
    *out = v;
    return true;
}

// A text value's characters: up to its first zero or the end of its data.
inline bool RegValueAsText(DWORD type, const BYTE* data, size_t size, std::u16string* out) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::u16string s(size / 2, u'\0');
    if (!s.empty()) memcpy(s.data(), data, s.size() * 2);
    size_t end = s.find(u'\0');
    if (end != std::u16string::npos) s.resize(end);
    *out = std::move(s);
    return true;
}

// Splits "HKCU\Software\Kestrin" (HKCU, HKLM, HKCR or the long names, any case) into
// its root and the rest; false for another root.
bool RegParseKeyPath(std::u16string_view path, HKEY* root, std::u16string_view* subkey);
// "HKCU", "HKLM" or "HKCR".
const char* RegRootShortName(HKEY root);
