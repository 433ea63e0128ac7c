// The emergency-number list, and shell notifications: each is a subkey named by its id under the
// class's key; removing one deletes that subkey and journals the removal.
#include "core/device.h"
#include "registry/registry_store.h"
#include "shell/shell_ops.h"
#include "text/utf.h"
#include "windows/windows.h"

#include <cstdio>

namespace {

constexpr char16_t kNotifications[] = u"HKLM\\System\\State\\Shell\\Notifications\\";

// Accepts the braced form of 38 characters: an opening brace, 36 characters grouped 8-4-4-4-12,
// and a closing brace. Both cases of hex digit pass. The callers put the text into a registry
// path, and as no backslash can pass, it stays a single key name there.
bool IsClsidText(const std::u16string& s) {
    if (s.size() != 38 || s.front() != u'{' || s.back() != u'}') return false;
    for (size_t i = 1; i < 37; i++) {
        char16_t c = s[i];
        // Counted with the brace at index 0: eight digits fill 1 to 8, so the first dash is at 9,
        // and the groups of four put the others at 14, 19 and 24.
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex) return false;
    }
    return true;
}

uint32_t OpNotifyRemove(DevConn&, WireReader& in, WireWriter& out) {
    ShellWireNotifyRemove n = ShellGetNotifyRemove(in);
    // A malformed request fails at the link, while a notification that does not exist is a normal
    // reply carrying E_FAIL.
    if (!in.ok || !IsClsidText(n.clsid)) return LINK_BAD_REQUEST;
    // The id is written in decimal, so id 7 names the subkey "7" under the class.
    std::u16string key = kNotifications + n.clsid + u"\\" + Utf8ToUtf16(std::to_string(n.id));
    if (!RegStoreKeyExists(key) || !RegStoreDeleteKey(key)) {
        WirePutU32(out, (uint32_t)E_FAIL);
        return LINK_OK;
    }
    // Reached only once the key is deleted, so a failed removal leaves no journal line.
    JournalWrite("shnotify remove " + Utf16ToUtf8(n.clsid) + " " + std::to_string(n.id));
    WirePutU32(out, (uint32_t)S_OK);
    return LINK_OK;
}

// Only the flags change; the phone shows the notification again, which the journal records.
uint32_t OpNotifyUpdate(DevConn&, WireReader& in, WireWriter& out) {
    ShellWireNotifyUpdate n = ShellGetNotifyUpdate(in);
    if (!in.ok || !IsClsidText(n.clsid)) return LINK_BAD_REQUEST;
    std::u16string key = kNotifications + n.clsid + u"\\" + Utf8ToUtf16(std::to_string(n.id));
    if (!RegStoreKeyExists(key)) {
        WirePutU32(out, (uint32_t)E_FAIL);
        return LINK_OK;
    }
    // Two full 32-bit values in hex make 33 characters, which fits with the terminator.
    char tail[48];
    snprintf(tail, sizeof tail, " mask 0x%X flags 0x%X", n.mask, n.flags);
    JournalWrite("shnotify update " + Utf16ToUtf8(n.clsid) + " " + std::to_string(n.id) + tail);
    WirePutU32(out, (uint32_t)S_OK);
    return LINK_OK;
}

// The profile's "[phone] emergency_numbers", comma-separated; "none" has no list.
uint32_t OpEmergencyList(DevConn&, WireReader&, WireWriter& out) {
    std::string list = ProfileValue(g_device.profile, "phone.emergency_numbers", "112,911");
    // Blanks go wherever they stand, so "112, 911" becomes "112,911", and "none" is recognised
    // even with spaces around it.
    std::string clean;
    for (char c : list)
        if (c != ' ' && c != '\t') clean += c;
    if (clean == "none") {
        WirePutU32(out, (uint32_t)E_FAIL);
        // The failure reply carries an empty string too, so both replies have the same two fields
        // for the reader to take in order.
        WirePutStr16(out, u"");
        return LINK_OK;
    }
    WirePutU32(out, (uint32_t)S_OK);
    WirePutStr16(out, Utf8ToUtf16(clean));
    return LINK_OK;
}

DEVICE_OP(OP_SHELL_EMERGENCY_LIST, "shell.emergency_list", OpEmergencyList);
DEVICE_OP(OP_SHELL_NOTIFY_REMOVE, "shell.notify_remove", OpNotifyRemove);
DEVICE_OP(OP_SHELL_NOTIFY_UPDATE, "shell.notify_update", OpNotifyUpdate);

} // namespace
