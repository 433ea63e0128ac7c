// The phone's registry: one tree of keys and values held by the phone and shared by
// every program. Key and value names match without regard to case and keep the case
// they were first written with; types and data are kept exactly as written.
// Every call returns ERROR_SUCCESS or an ERROR_* code (without a phone:
// ERROR_DEVICE_NOT_CONNECTED). Sizes of data are in bytes, of names in characters.
#pragma once

#include "base/errors.h"
#include "base/types.h"

typedef DWORD REGSAM;

// The roots. Keys opened below them are handles private to the program.
#define HKEY_CLASSES_ROOT ((HKEY)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)0x80000002u)

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

// Access rights. Accepted and ignored, as on the phone.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

// Options of RegCreateKeyExW (every key is kept; the option is accepted).
#define REG_OPTION_NON_VOLATILE 0
#define REG_OPTION_VOLATILE 1

// What RegCreateKeyExW found.
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

// Opens subkey (a path with backslashes; NULL or "" is hKey itself), creating each
// missing key on the way. disposition (may be NULL) says whether it was created.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);

// lpData NULL: only type and size. A buffer too small: ERROR_MORE_DATA with the size
// needed in *lpcbData and nothing written. A missing value: ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);
// Stores exactly cbData bytes (a text keeps a terminating zero only if it is counted).
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE* lpData, DWORD cbData);
LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes the key with everything below it.
LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);

// Subkeys and values in the order they were created; ERROR_NO_MORE_ITEMS past the
// last. *lpcchName: the buffer's size in characters on entry (room for the zero), the
// name's length without it on return; too small: ERROR_MORE_DATA.
LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                   LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
// As RegEnumKeyExW for the name; type and data as RegQueryValueExW (a data buffer too
// small: ERROR_MORE_DATA with the size needed in *lpcbData).
LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Every completed write is already on the phone's storage; this only checks the key.
LONG RegFlushKey(HKEY hKey);
