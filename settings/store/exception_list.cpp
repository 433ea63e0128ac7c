/*
 * Keeps the list of excepted programs in the numbered slots of the Exceptions subkey. Each
 * operation opens the key, walks the slots in order and closes it again, so nothing is cached
 * between calls. A new name arrives through the TempExceptionEXE value of the main key and goes
 * into a slot that exists but is empty. Deleting empties a slot without removing its value, which
 * keeps it available for the next addition.
 */
#include "exception_list.h"

#include "settings_log.h"
#include "store_values.h"

#include "common/log.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"

namespace {

// A slot as the page reads it: 260 bytes into 131 characters, terminated after them.
bool ReadSlot(HKEY key, int slot, WCHAR* name, WCHAR (&value)[131], DWORD* type) {
    // Name and value are both set before the query, so callers can log them even for a slot that
    // is absent.
    ExceptionValueName(slot, name, 16);
    DWORD size = 260;
    value[0] = 0;
    if (RegQueryValueExW(key, name, nullptr, type, (BYTE*)value, &size) != ERROR_SUCCESS)
        return false;
    // size now holds the bytes read. At the full 260 this is index 130, the last of the 131
    // elements.
    value[size / 2] = 0;
    return true;
}

HKEY OpenExceptions(bool create) {
    HKEY key = 0;
    LONG r =
        create ? RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, KEY_ALL_ACCESS, &key);
    return r == ERROR_SUCCESS ? key : 0;
}

} // namespace

std::vector<std::u16string> ExceptionRows() {
    std::vector<std::u16string> rows;
    HKEY key = OpenExceptions(false);
    if (!key) return rows;
    for (int slot = 0; slot < EXCEPTION_SLOTS; slot++) {
        WCHAR name[16], value[131];
        DWORD type = 0;
        // Empty slots are left out, so a row's position is not its slot number; this is why
        // deletion searches by text.
        if (ReadSlot(key, slot, name, value, &type) && value[0]) rows.push_back(value);
    }
    RegCloseKey(key);
    return rows;
}

bool AddException() {
    WCHAR program[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", program, MAX_PATH);
    if (!program[0]) return false;
    // Cleared before the checks, so a refused name is used up too and is not tried again on the
    // next call.
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", u"");
    if (StoreDebugOn()) WriteLog(u"AddException %s", program);
    size_t n = wcslen(program);
    bool printable = true;
    for (size_t i = 0; i < n; i++)
        if (program[i] < 0x20) printable = false;
    if (n > EXCEPTION_ADD_MAX || !printable) {
        WriteSettingsLogLine(g_settings_log, u"AddException refused");
        return false;
    }
    HKEY key = OpenExceptions(true);
    if (!key) return false;
    bool added = false;
    for (int slot = 0; slot < EXCEPTION_SLOTS && !added; slot++) {
        WCHAR name[16], value[131];
        DWORD type = 0;
        bool present = ReadSlot(key, slot, name, value, &type);
        if (StoreDebugOn()) WriteLog(u"AddException %s %s", name, value);
        // Only a present, empty slot is taken; an absent one is skipped, not created. With no free
        // slot the result is false.
        if (!present || value[0]) continue;
        added =
            RegSetValueExW(key, name, 0, type, (const BYTE*)program, DWORD(n * 2)) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return added;
}

bool DeleteException(LPCWSTR selected) {
    if (!selected || !selected[0]) return false;
    if (StoreDebugOn()) WriteLog(u"DeleteException %s", selected);
    HKEY key = OpenExceptions(true);
    if (!key) return false;
    bool deleted = false;
    for (int slot = 0; slot < EXCEPTION_SLOTS && !deleted; slot++) {
        WCHAR name[16], value[131];
        DWORD type = 0;
        bool present = ReadSlot(key, slot, name, value, &type);
        if (StoreDebugOn()) WriteLog(u"DeleteException %s %s", name, value);
        // Case is ignored, and the loop ends after the first slot emptied, so a duplicate further
        // on stays.
        if (!present || _wcsicmp(value, selected) != 0) continue;
        deleted = RegSetValueExW(key, name, 0, type, (const BYTE*)u"", 0) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return deleted;
}
