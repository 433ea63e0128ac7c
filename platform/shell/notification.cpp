/*
 * Converts class ids between text and binary, and carries notification and emergency list requests
 * to the phone. Remove and update send the class id as ClsidText writes it, in upper case, and
 * hand back the phone's HRESULT, with E_FAIL standing for a lost link or a short reply. The
 * emergency list arrives as one comma-separated text and is split here into the caller's buffer.
 */
#include "base/errors.h"
#include "ipc/link.h"
#include "shell/shell.h"
#include "shell/shell_ops.h"

#include <cstdio>

namespace {

int HexDigit(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// n hex digits at text[at]; false unless all are digits.
bool Hex(LPCWSTR text, size_t at, int n, unsigned long long& out) {
    out = 0;
    for (int i = 0; i < n; i++) {
        int d = HexDigit(text[at + i]);
        if (d < 0) return false;
        // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 31.
        out = out << 4 | (unsigned)d;
    }
    return true;
}

} // namespace

HRESULT CLSIDFromString(LPCWSTR text, CLSID* pclsid) {
    if (!pclsid) return E_INVALIDARG;
    *pclsid = CLSID{};
    // {8-4-4-4-12}: 38 characters.
    if (!text) return E_INVALIDARG;
    size_t length = 0;
    // Stopping at 39 is enough to tell a text that is too long from one of exactly 38 characters,
    // without walking the rest.
    while (length < 39 && text[length])
        length++;
    if (length != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' ||
        text[14] != u'-' || text[19] != u'-' || text[24] != u'-')
        return E_INVALIDARG;
    unsigned long long a, b, c, v;
    if (!Hex(text, 1, 8, a) || !Hex(text, 10, 4, b) || !Hex(text, 15, 4, c)) return E_INVALIDARG;
    CLSID id{(DWORD)a, (WORD)b, (WORD)c, {}};
    // Offsets of the last eight digit pairs; the jump from 22 to 25 steps over the dash at 24. The
    // bytes gather in a local id, so a bad digit here leaves *pclsid cleared.
    static const size_t bytes_at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; i++) {
        if (!Hex(text, bytes_at[i], 2, v)) return E_INVALIDARG;
        id.Data4[i] = (BYTE)v;
    }
    *pclsid = id;
    return S_OK;
}

// The registry key's form of a class id: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::u16string ClsidText(const CLSID& c) {
    // The text takes 38 characters and a terminator, so 40 is enough.
    char text[40];
    snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             (unsigned)c.Data1, c.Data2, c.Data3, c.Data4[0], c.Data4[1], c.Data4[2], c.Data4[3],
             c.Data4[4], c.Data4[5], c.Data4[6], c.Data4[7]);
    std::u16string out;
    for (const char* p = text; *p; p++)
        out += (char16_t)*p;
    return out;
}

HRESULT SHNotificationRemove(const CLSID* pclsid, DWORD dwID) {
    if (!pclsid) return E_INVALIDARG;
    ShellWireNotifyRemove n;
    n.clsid = ClsidText(*pclsid);
    n.id = dwID;
    WireWriter w;
    ShellPutNotifyRemove(w, n);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SHELL_NOTIFY_REMOVE, w, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    uint32_t hr = WireGetU32(r);
    return r.ok ? (HRESULT)hr : E_FAIL;
}

HRESULT SHNotificationUpdate(DWORD grnumUpdateMask, SHNOTIFICATIONDATA* pndNew) {
    // A larger cbStruct is accepted, but the mask must be exactly SHNUM_FLAGS: combined with
    // another bit it is refused before anything is sent.
    if (!pndNew || pndNew->cbStruct < sizeof(SHNOTIFICATIONDATA) || grnumUpdateMask != SHNUM_FLAGS)
        return E_INVALIDARG;
    ShellWireNotifyUpdate n;
    n.clsid = ClsidText(pndNew->clsid);
    n.id = pndNew->dwID;
    n.mask = grnumUpdateMask;
    n.flags = pndNew->grfFlags;
    WireWriter w;
    ShellPutNotifyUpdate(w, n);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SHELL_NOTIFY_UPDATE, w, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    uint32_t hr = WireGetU32(r);
    return r.ok ? (HRESULT)hr : E_FAIL;
}

HRESULT SHGetEmergencyCallList(LPWSTR buffer, UINT count) {
    // Even an empty list needs one character for its closing terminator.
    if (!buffer || count < 1) return E_INVALIDARG;
    WireWriter w;
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SHELL_EMERGENCY_LIST, w, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    uint32_t hr = WireGetU32(r);
    std::u16string list = WireGetStr16(r);
    if (!r.ok || hr != S_OK) return E_FAIL;
    // Whole entries only, always room for the closing empty text.
    UINT at = 0;
    size_t start = 0;
    // The last entry has no comma after it, so its end is the list's size; start then becomes size
    // + 1 and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(u',', start);
        if (end == std::u16string::npos) end = list.size();
        size_t n = end - start;
        // Empty entries are skipped, since an empty text in the buffer would read as the end of
        // the list.
        if (n > 0) {
            // Counts the entry, its terminator and the list's closing one. For "112,911" a count
            // of 9 holds both (4 + 3 + 2 = 9); with 8 the second is left out and the list closes
            // after "112".
            if (at + n + 1 + 1 > count) break;
            for (size_t i = 0; i < n; i++)
                buffer[at++] = list[start + i];
            buffer[at++] = 0;
        }
        start = end + 1;
    }
    buffer[at] = 0;
    return S_OK;
}
