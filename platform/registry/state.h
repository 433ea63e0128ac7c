// The state and notification broker: one-call reads and writes of registry values, and
// watches that post a window message when a value changes.
#pragma once

#include "registry/registry.h"

#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x)                                                                      \
    ((HRESULT)(x) <= 0 ? (HRESULT)(x) : (HRESULT)(((x)&0x0000FFFF) | 0x80070000))
#endif

// Reads a REG_DWORD (or a REG_BINARY of one to four bytes, taken as a little-endian
// number). Missing key or value: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); another
// type: E_INVALIDARG. *pdwData is left alone on failure.
HRESULT RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData);
// Reads a REG_SZ or REG_EXPAND_SZ into cchData characters, always terminated; the text
// ends at its first zero or at the end of its data. Too long for the buffer:
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER). The buffer is left alone on failure.
HRESULT RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                          UINT cchData);
// Write the value, creating the key when it is missing. Texts are written as REG_SZ
// with their terminating zero.
HRESULT RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData);
HRESULT RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData);

// How a watch compares the value. The comparisons act on DWORD values: the new value
// AND dwMask (a mask of 0 means every bit) against TargetValue.dw.
enum REG_COMPARISONTYPE : DWORD {
    REG_CT_ANYCHANGE = 0, // the masked bits changed
    REG_CT_EQUAL,
    REG_CT_NOT_EQUAL,
    REG_CT_GREATER,
    REG_CT_GREATER_OR_EQUAL,
    REG_CT_LESS,
    REG_CT_LESS_OR_EQUAL,
};

struct NOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    union {
        DWORD dw;
    } TargetValue;
};

// Watches one value (the key need not exist yet). When any writer changes it, msg is
// posted to hWnd with wParam = the new value for a DWORD value (0 for other types or a
// deleted value) and lParam = dwUserData. Without a condition every change of type or
// data counts; with one, only a change of the masked bits for which the comparison
// holds. The watch ends with RegistryCloseNotification or when the program ends.
HRESULT RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd,
                             UINT msg, DWORD dwUserData, NOTIFICATIONCONDITION* pCondition,
                             HREGNOTIFY* phNotify);
HRESULT RegistryCloseNotification(HREGNOTIFY hNotify);
// Groups bursts of changes: the message is posted once the value has stayed unchanged
// for dwMillisecondsIdle, or dwMillisecondsMax after the first change not yet posted,
// with the value of that moment (phone milliseconds). 0 and 0 turn batching off.
HRESULT RegistryBatchNotification(HREGNOTIFY hNotify, DWORD dwMillisecondsIdle,
                                  DWORD dwMillisecondsMax);
