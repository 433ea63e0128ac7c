// The phone's system state values: seeded into a fresh phone's registry with sensible
// defaults (written only when missing, so a phone keeps what the world set), and the
// switch that makes the registration of a watch on one value fail.
#include "core/device.h"
#include "registry/registry_ops.h"
#include "registry/registry_store.h"
#include "state/state_ops.h"
#include "state/state_table.h"

#include <string>
#include <vector>

// Seeds the registry from kStateValues when the phone starts and puts NotifyOrFail in front of the
// registry's own handler for watch registrations. Control peers add entries to g_failing; a
// registration by path that matches one is answered with an error, and the others go on to the
// saved handler. The list lasts until it is cleared by request or by the next start.
DevOpHandler DeviceFindOp(uint32_t op);

namespace {

struct FailingWatch {
    uint64_t root; // the registry's root id
    std::u16string subkey, name;
};

std::vector<FailingWatch> g_failing;
// The handler that was registered before the wrapper; null until WrapRegistryNotify has found one.
DevOpHandler g_registry_notify = nullptr;

// Folds ASCII letters only, so 'A' (65) becomes 'a' (97) while 'É' and 'é' stay different.
char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? (char16_t)(c + 32) : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Registrations on a root key by path are the ones the switch can name; a watch made on
// an opened key passes through.
uint32_t NotifyOrFail(DevConn& c, WireReader& in, WireWriter& out) {
    // Reads from a copy, so that the real handler still finds the request unread in the original
    // reader.
    WireReader peek = in;
    RegValueRef watched = RegGetNotifyRequest(peek).value;
    uint64_t key = watched.key;
    const std::u16string& subkey = watched.subkey;
    const std::u16string& name = watched.name;
    if (peek.ok) {
        for (const FailingWatch& f : g_failing) {
            if (f.root == key && SameName(f.subkey, subkey) && SameName(f.name, name)) {
                DeviceLog("state: watch on %s refused by the failure switch",
                          std::string(name.begin(), name.end()).c_str());
                RegPutNotifyReply(out, RegNotifyReply{ERROR_NOT_SUPPORTED, 0});
                return LINK_OK;
            }
        }
    }
    // A request that could not be parsed also comes here, which leaves its rejection to the
    // registry's handler.
    return g_registry_notify ? g_registry_notify(c, in, out) : (uint32_t)LINK_UNKNOWN_OP;
}

uint64_t RootId(HKEY root) {
    return RegRootId(root);
}

void Seed(uint32_t) {
    g_failing.clear();
    const PhoneProfile& p = g_device.profile;
    bool stylus = ProfileBool(p, "hardware.stylus_sensor", false);
    bool keyboard = ProfileBool(p, "hardware.keyboard", false);
    bool htc = ProfileBool(p, "vendor.htc", false);
    std::u16string operator_name(p.operator_name.begin(), p.operator_name.end());
    for (const StateValue& v : kStateValues) {
        // A row tied to a piece of hardware or a vendor is skipped when the profile lacks that
        // flag; an absent flag counts as false.
        if (v.seed == SEED_NEVER || (v.seed == SEED_STYLUS && !stylus) ||
            (v.seed == SEED_KEYBOARD && !keyboard) || (v.seed == SEED_HTC && !htc))
            continue;
        // A null text stands for the profile's operator name, while an empty text is seeded as an
        // empty string.
        bool ok = v.kind == STATE_NUMBER
                      ? RegStoreSeedDword(v.key, v.value, v.number)
                      : RegStoreSeedString(v.key, v.value, v.text ? v.text : operator_name);
        if (!ok) DeviceLog("state: cannot seed %s", v.name);
    }
}

// The wrapper goes in once every area has registered its requests.
void WrapRegistryNotify(uint32_t) {
    // The start hook can run again. Without this check the lookup would then return NotifyOrFail
    // itself, and the wrapper would call itself without end.
    if (g_registry_notify) return;
    g_registry_notify = DeviceFindOp(OP_REG_NOTIFY);
    if (g_registry_notify) DeviceRegisterOp(OP_REG_NOTIFY, "reg.notify", NotifyOrFail);
}

uint32_t OpFailWatch(DevConn& c, WireReader& in, WireWriter&) {
    StateValueName request = StateGetValueName(in);
    const std::u16string& key = request.key;
    const std::u16string& name = request.name;
    if (!in.ok || c.kind != LINK_CONTROL) return LINK_BAD_REQUEST;
    HKEY root = 0;
    std::u16string_view subkey;
    if (!RegParseKeyPath(key, &root, &subkey)) return LINK_BAD_REQUEST;
    // The subkey is only a view, so it is copied into a string the entry owns. For
    // "HKLM\System\State\Phone" the entry keeps the root's id and "System\State\Phone". Adding the
    // same value twice leaves two entries, which changes nothing but the listing.
    g_failing.push_back(FailingWatch{RootId(root), std::u16string(subkey), name});
    return LINK_OK;
}

uint32_t OpFailWatchClear(DevConn& c, WireReader&, WireWriter&) {
    if (c.kind != LINK_CONTROL) return LINK_BAD_REQUEST;
    g_failing.clear();
    return LINK_OK;
}

// Makes plain ASCII for the listing: each UTF-16 unit from 128 up turns into one '?', so a
// character outside the basic plane gives two.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t ch : s)
        out += ch < 128 ? (char)ch : '?';
    return out;
}

uint32_t OpFailWatchList(DevConn&, WireReader&, WireWriter& out) {
    std::string s;
    for (const FailingWatch& f : g_failing) {
        // A root that is neither of the first two is printed as HKCR.
        const char* root = f.root == REG_ID_LOCAL_MACHINE  ? "HKLM"
                           : f.root == REG_ID_CURRENT_USER ? "HKCU"
                                                           : "HKCR";
        s += std::string(root) + "\\" + Narrow(f.subkey) + "\\" + Narrow(f.name) + "\n";
    }
    LinkPutText(out, LinkText{s});
    return LINK_OK;
}

DEVICE_HOOK(HOOK_START, 0, WrapRegistryNotify);
DEVICE_HOOK(HOOK_START, 60, Seed);
DEVICE_OP(OP_STATE_FAIL_WATCH, "state.fail_watch", OpFailWatch);
DEVICE_OP(OP_STATE_FAIL_WATCH_CLEAR, "state.fail_watch_clear", OpFailWatchClear);
DEVICE_OP(OP_STATE_FAIL_WATCH_LIST, "state.fail_watch_list", OpFailWatchList);

} // namespace
