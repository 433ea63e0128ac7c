// The registry functions: each is one request to the phone, which owns the tree.
#include "registry/registry.h"
#include "registry/registry_link.h"
#include "registry/registry_ops.h"

#include "ipc/link.h"

#include <cstring>

// The path shared by the requests here: sends one, returns the phone's error code and leaves r
// ready for the caller to decode the full reply. A failed call and a reply too short to hold an
// error both become ERROR_DEVICE_NOT_CONNECTED.
LONG RegCall(uint32_t op, const WireWriter& w, std::vector<uint8_t>& reply, WireReader& r) {
    if (!LinkCall(op, w, reply)) return ERROR_DEVICE_NOT_CONNECTED;
    // r stays at the start: every reply begins with its error, read again by its struct.
    r = WireReaderOf(reply);
    // A copy of the reader, so reading the error does not move r.
    WireReader peek = r;
    LONG error = (LONG)LinkGetError(peek).error;
    return peek.ok ? error : ERROR_DEVICE_NOT_CONNECTED;
}

// Fetches a whole value in one request. A null subkey means the key itself, as RegQueryValueExW
// uses it. When the handle is unknown or the phone reports an error, *type and *data are left as
// they were.
LONG RegGetOnPhone(HKEY key, const WCHAR* subkey, const WCHAR* name, DWORD* type,
                   std::vector<uint8_t>* data) {
    uint64_t id;
    if (!RegHandleKeyId(key, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    RegPutValueRef(w,
                   RegValueRef{id, std::u16string(RegName(subkey)), std::u16string(RegName(name))});
    std::vector<uint8_t> reply;
    WireReader r;
    // ERROR_SUCCESS is zero, so the branch is taken only for errors.
    if (LONG e = RegCall(OP_REG_GET, w, reply, r)) return e;
    RegValueReply value = RegGetValueReply(r);
    *type = value.type;
    *data = std::move(value.data);
    return r.ok ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

LONG RegSetOnPhone(HKEY key, const WCHAR* subkey, const WCHAR* name, DWORD type, const void* data,
                   size_t size) {
    uint64_t id;
    if (!RegHandleKeyId(key, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    const uint8_t* bytes = (const uint8_t*)data;
    // The bytes are copied into the request, so the caller's buffer is needed only during the
    // call. A null pointer with size 0 makes an empty value.
    RegPutSetRequest(w, RegSetRequest{RegValueRef{id, std::u16string(RegName(subkey)),
                                                  std::u16string(RegName(name))},
                                      type, std::vector<uint8_t>(bytes, bytes + size)});
    std::vector<uint8_t> reply;
    WireReader r;
    return RegCall(OP_REG_SET, w, reply, r);
}

namespace {

// Copies name into a caller's buffer of *cch characters; ERROR_MORE_DATA when it
// does not fit with its zero.
LONG PutName(const std::u16string& name, LPWSTR buf, LPDWORD cch) {
    // The zero needs room too: a name of 3 characters needs *cch of at least 4, and 3 is returned.
    // On failure neither the buffer nor *cch changes.
    if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
    // The length is in characters of two bytes each, while memcpy counts bytes.
    memcpy(buf, name.data(), name.size() * 2);
    buf[name.size()] = 0;
    *cch = (DWORD)name.size();
    return ERROR_SUCCESS;
}

// Hands out type and data as RegQueryValueExW does.
LONG PutData(DWORD type, const std::vector<uint8_t>& data, LPDWORD lpType, LPBYTE lpData,
             LPDWORD lpcbData) {
    // Set before the size check, so the caller learns the type even when the data does not fit.
    if (lpType) *lpType = type;
    // The callers have already refused a data buffer without a size, so there is nothing left to
    // hand out.
    if (!lpcbData) return ERROR_SUCCESS;
    // Six bytes of data for a buffer of four set *lpcbData to 6 and leave lpData untouched. With a
    // null lpData the check is skipped, and the size comes back with ERROR_SUCCESS.
    if (lpData && *lpcbData < data.size()) {
        *lpcbData = (DWORD)data.size();
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which must not reach memcpy.
    if (lpData && !data.empty()) memcpy(lpData, data.data(), data.size());
    *lpcbData = (DWORD)data.size();
    return ERROR_SUCCESS;
}

// Creating and opening are one request that differs only in a flag, 1 or 0. The id the phone
// answers with is wrapped in a handle private to this program; *phkResult is written only on
// success.
LONG Open(HKEY hKey, LPCWSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD disposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    uint64_t id;
    if (!RegHandleKeyId(hKey, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    RegPutOpenRequest(w, RegOpenRequest{id, std::u16string(RegName(lpSubKey)), create ? 1u : 0u});
    std::vector<uint8_t> reply;
    WireReader r;
    if (LONG e = RegCall(OP_REG_OPEN, w, reply, r)) return e;
    RegOpenReply opened = RegGetOpenReply(r);
    uint64_t key = opened.key;
    DWORD disp = opened.disposition;
    // Checked before a handle is made, so a damaged reply leaves no stray entry in the handle
    // table.
    if (!r.ok) return ERROR_DEVICE_NOT_CONNECTED;
    *phkResult = RegHandleNew(key);
    if (disposition) *disposition = disp;
    return ERROR_SUCCESS;
}

} // namespace

// The class, options, access rights and security attributes are ignored; only the path reaches the
// phone.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return Open(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    return Open(hKey, lpSubKey, false, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
    // Roots are fixed values that are not in the handle table, so closing one succeeds and it
    // stays usable.
    if (RegRootId(hKey)) return ERROR_SUCCESS;
    return RegHandleClose(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    // Without a size there is no telling how much the buffer holds.
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    DWORD type = 0;
    std::vector<uint8_t> data;
    // The whole value is fetched even when the caller asks only for its type or size, so a size
    // query followed by a read makes two requests, and the value may change between them.
    if (LONG e = RegGetOnPhone(hKey, nullptr, lpValueName, &type, &data)) return e;
    return PutData(type, data, lpType, lpData, lpcbData);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    // Null data is accepted only with a size of 0, which stores an empty value.
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    // Refused before anything is copied or sent; exactly REG_MAX_DATA bytes still pass.
    if (cbData > REG_MAX_DATA) return ERROR_INVALID_PARAMETER;
    return RegSetOnPhone(hKey, nullptr, lpValueName, dwType, lpData, cbData);
}

// A request that names one value or subkey under an open key and answers only a code.
static LONG RegCallOnName(uint32_t op, HKEY hKey, LPCWSTR name) {
    // Roots resolve here as well as opened keys, so a name directly under a root needs no handle
    // of its own.
    uint64_t id;
    if (!RegHandleKeyId(hKey, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    RegPutKeyName(w, RegKeyName{id, std::u16string(RegName(name))});
    std::vector<uint8_t> reply;
    WireReader r;
    return RegCall(op, w, reply, r);
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return RegCallOnName(OP_REG_DELETE_VALUE, hKey, lpValueName);
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    return RegCallOnName(OP_REG_DELETE_KEY, hKey, lpSubKey);
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD,
                   LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    // Both are required, as the name is always handed out; class and write time are optional.
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    uint64_t id;
    if (!RegHandleKeyId(hKey, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    RegPutKeyIndex(w, RegKeyIndex{id, dwIndex});
    std::vector<uint8_t> reply;
    WireReader r;
    // The phone judges the index, so running past the last subkey ends here with its code and the
    // caller's buffers unchanged.
    if (LONG e = RegCall(OP_REG_ENUM_KEY, w, reply, r)) return e;
    std::u16string name = RegGetEnumKeyReply(r).name;
    if (!r.ok) return ERROR_DEVICE_NOT_CONNECTED;
    // No position is kept between calls, so after ERROR_MORE_DATA the caller can repeat the same
    // index with a larger buffer.
    if (LONG e = PutName(name, lpName, lpcchName)) return e;
    // Keys have no class and no recorded write time here.
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    // The class length is reported as 0 even when no class buffer was given.
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    uint64_t id;
    if (!RegHandleKeyId(hKey, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    RegPutKeyIndex(w, RegKeyIndex{id, dwIndex});
    std::vector<uint8_t> reply;
    WireReader r;
    if (LONG e = RegCall(OP_REG_ENUM_VALUE, w, reply, r)) return e;
    RegEnumValueReply value = RegGetEnumValueReply(r);
    const std::u16string& name = value.name;
    DWORD type = value.type;
    const std::vector<uint8_t>& data = value.data;
    if (!r.ok) return ERROR_DEVICE_NOT_CONNECTED;
    // Tested before the name is copied, so that a data buffer that is too small leaves the name
    // and its length untouched. The caller can then enlarge the buffer and repeat the call without
    // restoring *lpcchValueName.
    if (lpData && *lpcbData < data.size()) {
        *lpcbData = (DWORD)data.size();
        if (lpType) *lpType = type;
        return ERROR_MORE_DATA;
    }
    // A name that does not fit returns before type, data or data size is written.
    if (LONG e = PutName(name, lpValueName, lpcchValueName)) return e;
    // The data is known to fit by now, so this cannot fail after the name has been handed out.
    return PutData(type, data, lpType, lpData, lpcbData);
}

// Writes nothing: an unknown handle fails here, and for the rest the phone's answer about the key
// is the result.
LONG RegFlushKey(HKEY hKey) {
    uint64_t id;
    if (!RegHandleKeyId(hKey, &id)) return ERROR_INVALID_HANDLE;
    WireWriter w;
    RegPutKeyIndex(w, RegKeyIndex{id, 0}, false);
    std::vector<uint8_t> reply;
    WireReader r;
    return RegCall(OP_REG_CHECK_KEY, w, reply, r);
}
