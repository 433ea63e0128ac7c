// The export's sections. The password record is never in it.
#include "settings_export.h"

#include "store_order.h"
#include "store_values.h"

#include "registry/registry.h"
#include "text/wprintf.h"
#include "text/wstring.h"

namespace {

// A subkey's value as text (the stored type ignored); false when it is missing or fills
// the whole buffer without a terminator.
bool ReadSubkeyText(HKEY key, LPCWSTR name, WCHAR* out) {
    // Zeroed so that a value stored without a terminator still ends properly: five characters
    // without one are followed by zeros.
    WCHAR buf[MAX_PATH] = {};
    DWORD type = 0, size = sizeof buf;
    if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)buf, &size) != ERROR_SUCCESS)
        return false;
    // size is in bytes, so size / 2 is the count of characters received. The count reaches
    // MAX_PATH only when all 260 are filled and none is a terminator.
    if (wcsnlen(buf, size / 2) == MAX_PATH) return false;
    buf[MAX_PATH - 1] = 0;
    wcscpy(out, buf);
    return true;
}

// Writes a section for the subkey; false when it cannot be opened.
bool ExportSubkey(TextFile& file, LPCWSTR subkey, const WCHAR* const* names, size_t count) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    WriteTextLine(file, u"");
    WriteTextLineF(file, u"[HKEY_CURRENT_USER\\%s]", subkey);
    for (size_t i = 0; i < count; i++) {
        WCHAR text[MAX_PATH];
        if (ReadSubkeyText(key, names[i], text)) WriteRegStringLine(file, names[i], text);
    }
    RegCloseKey(key);
    return true;
}

} // namespace

// Leaves the file open; SettingsExportSubkeys has to follow, as it adds the remaining sections and
// closes the file.
void SettingsExport(TextFile& file) {
    OpenTextFile(file, SETTINGS_EXPORT_NAME);
    WriteTextLine(file, u"Windows Registry Editor Version 5.00");
    WriteTextLine(file, u"");
    WriteTextLineF(file, u"[HKEY_CURRENT_USER\\%s]", SETTINGS_KEY);
    // kExportOrder fixes the order of the lines; a name in it without a store field is skipped.
    for (size_t i = 0; i < kExportOrderCount; i++) {
        const StoreOrderEntry& e = kExportOrder[i];
        StoreField f;
        if (!FindStoreField(e.name, &f)) continue;
        // A field that is not text has either byte or dword set, and that pointer decides which
        // form of line is written.
        if (f.kind == SETTING_TEXT)
            WriteRegStringLine(file, e.name, f.text);
        else if (f.byte)
            WriteRegByteLine(file, e.name, *f.byte);
        else
            WriteRegDwordLine(file, e.name, *f.dword);
    }
}

void SettingsExportSubkeys(TextFile& file) {
    // Both sections use the same two arrays in turn, so these are sized for the larger one.
    constexpr int kMost = EXCEPTION_SLOTS > 2 * LUMOEXE_KINDS ? EXCEPTION_SLOTS : 2 * LUMOEXE_KINDS;
    // list holds pointers into names, so a name must stay unchanged until its section is written.
    WCHAR names[kMost][16];
    const WCHAR* list[kMost];
    for (int n = 0; n < EXCEPTION_SLOTS; n++) {
        ExceptionValueName(n, names[n], 16);
        list[n] = names[n];
    }
    if (ExportSubkey(file, SETTINGS_EXCEPTIONS_KEY, list, EXCEPTION_SLOTS)) {
        // Each kind takes two neighbouring slots, the false name and then the true one: kind 1
        // fills 2 and 3. The exception names overwritten here are already in the file.
        for (int n = 0; n < LUMOEXE_KINDS; n++) {
            LumoExeValueName(n, false, names[2 * n], 16);
            LumoExeValueName(n, true, names[2 * n + 1], 16);
            list[2 * n] = names[2 * n];
            list[2 * n + 1] = names[2 * n + 1];
        }
        ExportSubkey(file, SETTINGS_LUMOEXE_KEY, list, 2 * LUMOEXE_KINDS);
    }
    CloseTextFile(file);
}
