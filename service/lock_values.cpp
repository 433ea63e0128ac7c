// Values of other components changed while locked. Every change is first noted in the
// settings key's Backup subkey, so that a service killed while locked leaves nothing of
// the lock behind after its next start.
#include "lock_values.h"

#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

namespace {

constexpr WCHAR kStateKey[] = u"System\\State";
constexpr WCHAR kLockValue[] = u"Lock";
constexpr WCHAR kMouseKey[] = u"System\\State\\Samsung\\Mouse";
constexpr WCHAR kMouseValue[] = u"ActionMethod";
constexpr WCHAR kLongPressKey[] = u"Software\\HTC\\LongPressEndKey";
constexpr WCHAR kLongPressValue[] = u"AutoExecute";
constexpr WCHAR kBackupLongPress[] = u"LastHTCLongPressEnd";
constexpr WCHAR kBackupSystemLock[] = u"LastSystemLock";
constexpr WCHAR kBackupMouse[] = u"LastSamsungMouseAction";
constexpr DWORD kMouseNormal = 3001;
constexpr DWORD kMouseLocked = 4001;
constexpr DWORD kLongPressNone = 255;

bool ReadBackup(LPCWSTR name, DWORD* out) {
    return SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, name, out));
}

void WriteBackup(LPCWSTR name, DWORD v) {
    RegistrySetDWORD(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, name, v);
}

void DeleteBackup(LPCWSTR name) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// Only bit 0 is the service's: the other bits belong to other components.
void ClearLockBitValue() {
    DWORD v = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kStateKey, kLockValue, &v)))
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, kStateKey, kLockValue, v & ~1u);
}

} // namespace

void SetSystemLockBit() {
    ServiceGlobals& g = g_service;
    if (!g.Locked || g.NoSystemLock) return;
    DWORD v = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kStateKey, kLockValue, &v))) return;
    WriteBackup(kBackupSystemLock, 1);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kStateKey, kLockValue, v | 1u);
    g.SystemLockHeld = 1;
}

void ClearSystemLockBit() {
    ServiceGlobals& g = g_service;
    if (g.NoSystemLock) return;
    ClearLockBitValue();
    g.SystemLockHeld = 0;
    DeleteBackup(kBackupSystemLock);
}

void LockLongPressEndKey() {
    ServiceGlobals& g = g_service;
    SetSystemLockBit();
    DWORD old = 0;
    if (g.SavedLongPressEnd != kLongPressNone ||
        FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kLongPressKey, kLongPressValue, &old)))
        return;
    WriteBackup(kBackupLongPress, old);
    RegistrySetDWORD(HKEY_CURRENT_USER, kLongPressKey, kLongPressValue, kLongPressNone);
    g.SavedLongPressEnd = old;
}

void UnlockLongPressEndKey() {
    ServiceGlobals& g = g_service;
    ClearSystemLockBit();
    if (g.SavedLongPressEnd == kLongPressNone) return;
    RegistrySetDWORD(HKEY_CURRENT_USER, kLongPressKey, kLongPressValue, g.SavedLongPressEnd);
    DeleteBackup(kBackupLongPress);
    g.SavedLongPressEnd = kLongPressNone;
}

void RestoreLongPressEndKey() {
    DWORD v = 0;
    if (!ReadBackup(kBackupLongPress, &v)) return;
    RegistrySetDWORD(HKEY_CURRENT_USER, kLongPressKey, kLongPressValue, v);
    DeleteBackup(kBackupLongPress);
}

void LockSamsungMouse() {
    ServiceGlobals& g = g_service;
    if (!g.NoSystemLock || g.SavedMouseAction != 0) return;
    DWORD v = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kMouseKey, kMouseValue, &v)) ||
        v != kMouseNormal)
        return;
    WriteBackup(kBackupMouse, v);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kMouseKey, kMouseValue, kMouseLocked);
    g.SavedMouseAction = v;
}

void UnlockSamsungMouse() {
    ServiceGlobals& g = g_service;
    if (!g.NoSystemLock || g.SavedMouseAction == 0) return;
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kMouseKey, kMouseValue, g.SavedMouseAction);
    DeleteBackup(kBackupMouse);
    g.SavedMouseAction = 0;
}

void RestoreLockValueBackups() {
    RestoreLongPressEndKey();
    DWORD v = 0;
    if (ReadBackup(kBackupSystemLock, &v)) {
        if (v == 1) ClearLockBitValue();
        DeleteBackup(kBackupSystemLock);
    }
    if (ReadBackup(kBackupMouse, &v)) {
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, kMouseKey, kMouseValue, v);
        DeleteBackup(kBackupMouse);
    }
}
