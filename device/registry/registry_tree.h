// The tree of keys and values, by the phone's key ids. Every function returns an
// ERROR_* code: ERROR_KEY_DELETED for a key id that no longer exists, ERROR_CANTOPEN
// when there is no database. Every write is one transaction and tells the watches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RegValueData {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// Names as they are matched: every character in upper case.
std::u16string RegFold(std::u16string_view s);

// The folded path of subkey below key ("HKEY_LOCAL_MACHINE\SYSTEM\STATE"); the keys
// on the way need not exist.
uint32_t RegTreeJoinPath(uint64_t key, std::u16string_view subkey, std::u16string* path);

uint32_t RegTreeOpen(uint64_t key, std::u16string_view subkey, bool create, uint64_t* out,
                     bool* created);
uint32_t RegTreeCheckKey(uint64_t key);
uint32_t RegTreeGet(uint64_t key, std::u16string_view subkey, std::u16string_view name,
                    RegValueData* out);
// A value by folded key path and folded name (for watches); false when missing.
bool RegTreeGetByPath(const std::u16string& path, const std::u16string& fold, RegValueData* out);
// Writes the value, creating subkey when missing. With only_if_missing an existing
// value is kept (and ERROR_SUCCESS returned).
uint32_t RegTreeSet(uint64_t key, std::u16string_view subkey, std::u16string_view name,
                    uint32_t type, const uint8_t* data, size_t size, bool only_if_missing = false);
uint32_t RegTreeDeleteValue(uint64_t key, std::u16string_view subkey, std::u16string_view name);
// Deletes the key and everything below it; a root cannot be deleted.
uint32_t RegTreeDeleteKey(uint64_t key, std::u16string_view subkey);
// In the order of creation; ERROR_NO_MORE_ITEMS past the last.
uint32_t RegTreeEnumKey(uint64_t key, uint32_t index, std::u16string* name);
uint32_t RegTreeEnumValue(uint64_t key, uint32_t index, std::u16string* name, RegValueData* value);
