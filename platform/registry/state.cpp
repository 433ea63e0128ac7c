// The state broker's calls: a value in one request, and watches kept by the phone.
#include "registry/state.h"
#include "registry/registry_link.h"
#include "registry/registry_ops.h"

#include <cstring>

namespace {

// Turns each broker call into a request to the phone and its ERROR_* code into an HRESULT. The
// value calls go through Get and Set to the layer's link functions, and the rules shared with the
// phone decide whether the bytes count as a number or a text. The watch calls build their own
// request and send it with RegCall. Arguments are checked before anything is sent.
HRESULT FromError(LONG e) {
    // Code 2, ERROR_FILE_NOT_FOUND, becomes 0x80070002, which is negative and so caught by FAILED.
    return e == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32((DWORD)e);
}

HRESULT Get(HKEY hKey, LPCWSTR subkey, LPCWSTR name, DWORD* type, std::vector<uint8_t>* data) {
    return FromError(RegGetOnPhone(hKey, subkey, name, type, data));
}

HRESULT Set(HKEY hKey, LPCWSTR subkey, LPCWSTR name, DWORD type, const void* data, size_t size) {
    return FromError(RegSetOnPhone(hKey, subkey, name, type, data, size));
}

} // namespace

HRESULT RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData) {
    if (!pdwData) return E_INVALIDARG;
    DWORD type = 0;
    std::vector<uint8_t> data;
    HRESULT hr = Get(hKey, pszSubKey, pszValueName, &type, &data);
    if (FAILED(hr)) return hr;
    // RegValueAsDword stores the number only after checking type and size: a REG_BINARY holding
    // the single byte 1 gives 1, one of five bytes gives E_INVALIDARG.
    return RegValueAsDword(type, data.data(), data.size(), pdwData) ? S_OK : E_INVALIDARG;
}

HRESULT RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                          UINT cchData) {
    if (!pszData || cchData == 0) return E_INVALIDARG;
    DWORD type = 0;
    std::vector<uint8_t> data;
    HRESULT hr = Get(hKey, pszSubKey, pszValueName, &type, &data);
    if (FAILED(hr)) return hr;
    std::u16string text;
    if (!RegValueAsText(type, data.data(), data.size(), &text)) return E_INVALIDARG;
    // cchData counts characters including the terminator: "112" needs 4.
    if (text.size() + 1 > cchData) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    memcpy(pszData, text.data(), text.size() * 2);
    // The terminator is added here because the stored data may have none.
    pszData[text.size()] = 0;
    return S_OK;
}

HRESULT RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData) {
    // Low byte first, as RegValueAsDword reads it back: 0x10010 is stored as 10 00 01 00.
    uint8_t b[4] = {(uint8_t)dwData, (uint8_t)(dwData >> 8), (uint8_t)(dwData >> 16),
                    (uint8_t)(dwData >> 24)};
    return Set(hKey, pszSubKey, pszValueName, REG_DWORD, b, 4);
}

HRESULT RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData) {
    if (!pszData) return E_INVALIDARG;
    std::u16string_view s(pszData);
    // The limit is in bytes and includes the terminator, so the longest text is 524287 characters.
    if ((s.size() + 1) * 2 > REG_MAX_DATA) return E_INVALIDARG;
    return Set(hKey, pszSubKey, pszValueName, REG_SZ, pszData, (s.size() + 1) * 2);
}

HRESULT RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd,
                             UINT msg, DWORD dwUserData, NOTIFICATIONCONDITION* pCondition,
                             HREGNOTIFY* phNotify) {
    if (!phNotify || !hWnd) return E_INVALIDARG;
    if (pCondition && pCondition->ctComparisonType > REG_CT_LESS_OR_EQUAL) return E_INVALIDARG;
    uint64_t id;
    // The key id is looked up in the program's own table, so a bad handle fails without a request.
    if (!RegHandleKeyId(hKey, &id)) return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    RegNotifyRequest n;
    n.value =
        RegValueRef{id, std::u16string(RegName(pszSubKey)), std::u16string(RegName(pszValueName))};
    n.hwnd = hWnd;
    n.msg = msg;
    n.user = dwUserData;
    // The flag is needed because a condition of REG_CT_ANYCHANGE with mask and target 0 has the
    // same three numbers as no condition.
    n.has_condition = pCondition ? 1 : 0;
    n.comparison = pCondition ? (uint32_t)pCondition->ctComparisonType : 0;
    n.mask = pCondition ? pCondition->dwMask : 0;
    n.target = pCondition ? pCondition->TargetValue.dw : 0;
    WireWriter w;
    RegPutNotifyRequest(w, n);
    std::vector<uint8_t> reply;
    WireReader r;
    if (LONG e = RegCall(OP_REG_NOTIFY, w, reply, r)) return FromError(e);
    HREGNOTIFY h = RegGetNotifyReply(r).handle;
    if (!r.ok) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
    *phNotify = h;
    return S_OK;
}

HRESULT RegistryCloseNotification(HREGNOTIFY hNotify) {
    WireWriter w;
    // False leaves the two times out of the request; the reading side must pass the same flag.
    RegPutNotifyBatch(w, RegNotifyBatch{hNotify, 0, 0}, false);
    std::vector<uint8_t> reply;
    WireReader r;
    return FromError(RegCall(OP_REG_NOTIFY_CLOSE, w, reply, r));
}

HRESULT RegistryBatchNotification(HREGNOTIFY hNotify, DWORD dwMillisecondsIdle,
                                  DWORD dwMillisecondsMax) {
    WireWriter w;
    RegPutNotifyBatch(w, RegNotifyBatch{hNotify, dwMillisecondsIdle, dwMillisecondsMax});
    std::vector<uint8_t> reply;
    WireReader r;
    return FromError(RegCall(OP_REG_NOTIFY_BATCH, w, reply, r));
}
