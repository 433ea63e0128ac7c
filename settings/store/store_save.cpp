// SaveSettings: items to values, the values in the save order, the password record only
// when it changed, and the export while the key is open.
#include "store_save.h"

#include "settings_export.h"
#include "store_order.h"
#include "store_reset.h"
#include "store_ui.h"
#include "store_values.h"
#include "text_file.h"

#include "common/log.h"
#include "password.h"

#include "registry/registry.h"
#include "text/wstring.h"
#include "window/msgbox.h"

#include <cstring>

namespace {

void CopyItemsToValues() {
    const StoreUi& ui = GetStoreUi();
    if (!ui.get_item) return;
    SettingsValues& v = g_values;
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const StoreField& f = fields[i];
        if (f.kind == SETTING_TEXT || f.byte == &v.DebugOn) continue;
        int item = 0;
        if (!ui.get_item(f.name, &item)) continue;
        if (f.byte) {
            *f.byte = (BYTE)(item & 0xFF);
        } else if (f.dword == &v.PasswordTime) {
            v.PasswordTime = PasswordTimeFromIndex(item);
        } else if (f.dword == &v.WakeupDelayMS || f.dword == &v.BlankOnTalkDelayMS) {
            *f.dword = (DWORD)item * 100;
        } else if (f.dword == &v.DelayBootUpMS) {
            *f.dword = (DWORD)item * 1000;
        } else {
            *f.dword = (DWORD)item;
        }
    }
}

void WriteValue(HKEY key, const StoreOrderEntry& e) {
    StoreField f;
    if (!FindStoreField(e.name, &f)) return;
    if (f.kind == SETTING_TEXT) {
        DWORD chars = (DWORD)wcsnlen(f.text, f.chars - 1);
        RegSetValueExW(key, e.name, 0, REG_SZ, (const BYTE*)f.text, chars * 2);
    } else if (f.byte) {
        RegSetValueExW(key, e.name, 0, REG_BINARY, f.byte, 1);
    } else {
        RegSetValueExW(key, e.name, 0, REG_DWORD, (const BYTE*)f.dword, 4);
    }
}

// Where the password record would be written: a lock without a record is saved off, and
// a lock that is off leaves no record behind. An unchanged record is not rewritten, so a
// legacy value stays for the lock screen to upgrade.
void WritePassword(HKEY key) {
    SettingsValues& v = g_values;
    if (v.PasswordLock &&
        ClassifyPasswordRecord(v.SavedPassword, v.SavedPasswordSize) == PASSWORD_NONE) {
        v.PasswordLock = 0;
        WipePasswordBytes(v.SavedPassword, sizeof v.SavedPassword);
        v.SavedPasswordSize = 0;
    }
    if (!v.PasswordLock) {
        RegDeleteValueW(key, u"SavedPassword");
        g_store.PasswordChanged = false;
    } else if (g_store.PasswordChanged) {
        if (RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, v.SavedPassword,
                           v.SavedPasswordSize) == ERROR_SUCCESS)
            g_store.PasswordChanged = false;
        else
            WriteLog(u"PW save failed");
    }
}

} // namespace

bool StoreNewPassword(const WCHAR* pin) {
    BYTE record[PASSWORD_RECORD_BYTES];
    if (!MakePasswordRecord(pin, record)) return false;
    memcpy(g_values.SavedPassword, record, sizeof record);
    g_values.SavedPasswordSize = sizeof record;
    WipePasswordBytes(record, sizeof record);
    g_store.PasswordChanged = true;
    return true;
}

bool SaveSettings() {
    CopyItemsToValues();
    HKEY key = 0;
    LONG e = RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr);
    if (e != ERROR_SUCCESS) {
        WriteLog(u"Cannot save the settings (%d)", (int)e);
        MessageBoxW(g_store.SettingsWindow, SAVE_FAILED_TEXT, STORE_BOX_CAPTION,
                    MB_SETFOREGROUND | MB_ICONINFORMATION);
        return false;
    }
    for (size_t i = 0; i < SAVE_TEXT_COUNT; i++)
        WriteValue(key, kSaveOrder[i]);
    WritePassword(key);
    for (size_t i = SAVE_TEXT_COUNT; i < kSaveOrderCount; i++)
        WriteValue(key, kSaveOrder[i]);
    g_store.CallerIdAtSave = g_values.CallerID;

    TextFile file;
    SettingsExport(file);
    RegFlushKey(key);
    RegCloseKey(key);
    SettingsExportSubkeys(file);
    // A Save keeps what Default emptied: there is nothing left to put back.
    g_store.ResetPending = false;
    return true;
}
