// The registry by full key paths, for the phone's own areas.
#include "registry/registry_store.h"

#include "registry/registry_ops.h"
#include "registry/registry_tree.h"

namespace {

// Turns a full key path into the root's id, which the tree functions take, and the remaining
// subkey. Neither the id nor the later steps matter when this returns false: every caller stops
// there.
bool Split(std::u16string_view key, uint64_t* root, std::u16string_view* subkey) {
    HKEY h;
    if (!RegParseKeyPath(key, &h, subkey)) return false;
    *root = RegRootId(h);
    return true;
}

// Lays the text out low byte first, whatever the host's byte order. The buffer starts zeroed with
// room for one extra unit, so the loop leaves the terminator in place: "AB" becomes 41 00 42 00 00
// 00, and an empty text two zero bytes.
std::vector<uint8_t> TextBytes(std::u16string_view text) {
    std::vector<uint8_t> b((text.size() + 1) * 2, 0);
    for (size_t i = 0; i < text.size(); i++) {
        b[2 * i] = (uint8_t)text[i];
        b[2 * i + 1] = (uint8_t)(text[i] >> 8);
    }
    return b;
}

// Low byte first: 0x12345678 becomes 78 56 34 12.
std::vector<uint8_t> DwordBytes(uint32_t v) {
    return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}

// The common end of the Set and Seed functions, which differ only in only_if_missing. The tree's
// error codes are reduced to true or false here.
bool Write(std::u16string_view key, std::u16string_view name, uint32_t type, const void* data,
           size_t size, bool only_if_missing) {
    uint64_t root;
    std::u16string_view subkey;
    if (!Split(key, &root, &subkey)) return false;
    return RegTreeSet(root, subkey, name, type, (const uint8_t*)data, size, only_if_missing) ==
           ERROR_SUCCESS;
}

} // namespace

bool RegStoreGet(std::u16string_view key, std::u16string_view name, uint32_t* type,
                 std::vector<uint8_t>* data) {
    uint64_t root;
    std::u16string_view subkey;
    if (!Split(key, &root, &subkey)) return false;
    // Read into a local first, so that type and data stay untouched when the lookup fails.
    RegValueData v;
    if (RegTreeGet(root, subkey, name, &v) != ERROR_SUCCESS) return false;
    *type = v.type;
    *data = std::move(v.data);
    return true;
}

bool RegStoreGetDword(std::u16string_view key, std::u16string_view name, uint32_t* value) {
    uint32_t type;
    std::vector<uint8_t> data;
    // The && keeps type from being read while it is still unset after a failed lookup.
    return RegStoreGet(key, name, &type, &data) &&
           RegValueAsDword(type, data.data(), data.size(), value);
}

bool RegStoreGetString(std::u16string_view key, std::u16string_view name, std::u16string* text) {
    uint32_t type;
    std::vector<uint8_t> data;
    return RegStoreGet(key, name, &type, &data) &&
           RegValueAsText(type, data.data(), data.size(), text);
}

bool RegStoreSet(std::u16string_view key, std::u16string_view name, uint32_t type, const void* data,
                 size_t size) {
    return Write(key, name, type, data, size, false);
}

bool RegStoreSetDword(std::u16string_view key, std::u16string_view name, uint32_t value) {
    auto b = DwordBytes(value);
    return Write(key, name, REG_DWORD, b.data(), b.size(), false);
}

bool RegStoreSetString(std::u16string_view key, std::u16string_view name,
                       std::u16string_view text) {
    auto b = TextBytes(text);
    return Write(key, name, REG_SZ, b.data(), b.size(), false);
}

// An existing value is kept even when its type differs from the one given, and that still counts
// as success.
bool RegStoreSeed(std::u16string_view key, std::u16string_view name, uint32_t type,
                  const void* data, size_t size) {
    return Write(key, name, type, data, size, true);
}

bool RegStoreSeedDword(std::u16string_view key, std::u16string_view name, uint32_t value) {
    auto b = DwordBytes(value);
    return Write(key, name, REG_DWORD, b.data(), b.size(), true);
}

bool RegStoreSeedString(std::u16string_view key, std::u16string_view name,
                        std::u16string_view text) {
    auto b = TextBytes(text);
    return Write(key, name, REG_SZ, b.data(), b.size(), true);
}

bool RegStoreDeleteValue(std::u16string_view key, std::u16string_view name) {
    uint64_t root;
    std::u16string_view subkey;
    if (!Split(key, &root, &subkey)) return false;
    uint32_t e = RegTreeDeleteValue(root, subkey, name);
    // ERROR_FILE_NOT_FOUND covers a missing key as well as a missing value; either way the value
    // is gone.
    return e == ERROR_SUCCESS || e == ERROR_FILE_NOT_FOUND;
}

bool RegStoreKeyExists(std::u16string_view key) {
    uint64_t root, id = 0;
    std::u16string_view subkey;
    bool created = false;
    if (!Split(key, &root, &subkey)) return false;
    // A root named alone counts as existing without asking the database. Anything below it is
    // opened with create false, so the question never adds a key.
    return subkey.empty() || RegTreeOpen(root, subkey, false, &id, &created) == ERROR_SUCCESS;
}

bool RegStoreDeleteKey(std::u16string_view key) {
    uint64_t root;
    std::u16string_view subkey;
    // A path that names just a root is refused before the tree is asked.
    if (!Split(key, &root, &subkey) || subkey.empty()) return false;
    uint32_t e = RegTreeDeleteKey(root, subkey);
    return e == ERROR_SUCCESS || e == ERROR_FILE_NOT_FOUND;
}
