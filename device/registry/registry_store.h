// The registry for the phone's other areas (they keep System\State values up to date
// and seed the values a fresh phone has). Keys are full paths with their root first:
// u"HKLM\\System\\State\\Phone" (HKCU, HKLM, HKCR or the long names). A write notifies
// the watches like a program's write. Usable from the HOOK_START hooks of order 50 on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False when the key or value is missing or of another kind. A number is a REG_DWORD
// or a REG_BINARY of one to four bytes; a text a REG_SZ or REG_EXPAND_SZ, up to its
// first zero.
bool RegStoreGetDword(std::u16string_view key, std::u16string_view name, uint32_t* value);
bool RegStoreGetString(std::u16string_view key, std::u16string_view name, std::u16string* text);
bool RegStoreGet(std::u16string_view key, std::u16string_view name, uint32_t* type,
                 std::vector<uint8_t>* data);

// Write the value (the key is created when missing); false when it could not be stored.
// Texts are REG_SZ with their terminating zero, as RegistrySetString writes them.
bool RegStoreSetDword(std::u16string_view key, std::u16string_view name, uint32_t value);
bool RegStoreSetString(std::u16string_view key, std::u16string_view name, std::u16string_view text);
bool RegStoreSet(std::u16string_view key, std::u16string_view name, uint32_t type, const void* data,
                 size_t size);

// Write the value only when it does not exist yet; true when it exists afterwards.
bool RegStoreSeedDword(std::u16string_view key, std::u16string_view name, uint32_t value);
bool RegStoreSeedString(std::u16string_view key, std::u16string_view name,
                        std::u16string_view text);
bool RegStoreSeed(std::u16string_view key, std::u16string_view name, uint32_t type,
                  const void* data, size_t size);

// True when the value is gone afterwards (also when it never existed).
bool RegStoreDeleteValue(std::u16string_view key, std::u16string_view name);
// The key and everything below it; true when it is gone afterwards.
bool RegStoreDeleteKey(std::u16string_view key);
bool RegStoreKeyExists(std::u16string_view key);
