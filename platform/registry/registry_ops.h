// The registry's requests to the phone, and the rules that the layer and the phone
// must apply alike (root ids, limits, reading a value as a number or a text).
#pragma once

#include "ipc/ops.h"
#include "registry/registry.h"

#include <cstring>
#include <string>
#include <string_view>

// Keys travel as the phone's key ids (u64); the roots have fixed ids. Every reply
// starts with a u32 ERROR_* code; the fields after it are present only on success.
enum : uint32_t {
    OP_REG_OPEN =
        OP_RANGE_REGISTRY, // u64 key, str16 subkey, u32 create -> u64 key, u32 disposition
    OP_REG_GET,            // u64 key, str16 subkey, str16 name -> u32 type, bytes data
    OP_REG_SET,            // u64 key, str16 subkey (created), str16 name, u32 type, bytes data
    OP_REG_DELETE_VALUE,   // u64 key, str16 name
    OP_REG_DELETE_KEY,     // u64 key, str16 subkey
    OP_REG_ENUM_KEY,       // u64 key, u32 index -> str16 name
    OP_REG_ENUM_VALUE,     // u64 key, u32 index -> str16 name, u32 type, bytes data
    OP_REG_CHECK_KEY,      // u64 key: whether the key still exists
    // u64 key, str16 subkey, str16 name, u32 hwnd, u32 msg, u32 user data, u32 has
    // condition, u32 comparison, u32 mask, u32 target -> u32 notification handle
    OP_REG_NOTIFY,
    OP_REG_NOTIFY_CLOSE, // u32 handle
    OP_REG_NOTIFY_BATCH, // u32 handle, u32 idle ms, u32 max ms
};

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
