// The phone's wireless devices from the profile ("[radios] devices = NAME:TYPE:on|off,
// ..."), switched by programs through "ossvcs.dll" or by the user (`devicectl radio set`).
// A WLAN device (type 1) is bit 0x02 of HKLM System\State\Hardware "Wifi", a Bluetooth
// device (type 3) bit 0x01 of "Bluetooth"; every change is logged with its program.
#include "core/device.h"
#include "radio/radio_ops.h"
#include "registry/registry_store.h"
#include "text/utf.h"
#include "windows/windows.h"

#include <sstream>

namespace {

// Keeps the list of wireless devices and lets programs and the user read and switch them. Load
// fills the list from the profile at start. OpSet and OpCtl both change a device through Switch,
// which records the change and has UpdateState work out the registry bits anew from the whole
// list. g_fail, thrown by the "fail" words of OpCtl, makes OpSet fail while "set" in OpCtl still
// works.
constexpr uint32_t kFail = 0x80004005u;
constexpr char16_t kHardware[] = u"HKLM\\System\\State\\Hardware";

struct Radio {
    std::string name;
    uint32_t type = 0;
    bool on = false;
};

std::vector<Radio> g_radios;
std::vector<std::string> g_changes;
bool g_fail = false;

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// One device of a type that is on is enough to set the bit; it is cleared only when all of that
// type are off. The other bits are kept: 0x05 in "Wifi" becomes 0x07 with a WLAN device on and
// 0x05 again with none.
void UpdateState() {
    bool wifi = false, bt = false;
    for (const Radio& r : g_radios) {
        if (r.type == 1 && r.on) wifi = true;
        if (r.type == 3 && r.on) bt = true;
    }
    uint32_t v = 0;
    RegStoreGetDword(kHardware, u"Wifi", &v);
    RegStoreSetDword(kHardware, u"Wifi", wifi ? (v | 0x02) : (v & ~0x02u));
    // Back to 0, so that bits of "Wifi" cannot end up in "Bluetooth" if the read stores nothing.
    v = 0;
    RegStoreGetDword(kHardware, u"Bluetooth", &v);
    RegStoreSetDword(kHardware, u"Bluetooth", bt ? (v | 0x01) : (v & ~0x01u));
}

void Switch(Radio& r, bool on, const std::string& by) {
    r.on = on;
    // A switch to the state the device already had is recorded too. A line reads like "1200 user
    // WLAN on".
    g_changes.push_back(std::to_string(DeviceTick()) + " " + by + " " + r.name + " " +
                        (on ? "on" : "off"));
    UpdateState();
}

void Load(uint32_t) {
    g_radios.clear();
    g_changes.clear();
    g_fail = false;
    std::string list = ProfileValue(g_device.profile, "radios.devices",
                                    "WLAN:1:off, Cellular:2:on, Bluetooth:3:off");
    std::istringstream s(list);
    std::string item;
    while (std::getline(s, item, ',')) {
        item = Trim(item);
        // The first and the last colon bound the type: in "WLAN:1:off" they are at 4 and 6, which
        // leaves "1" between them and "off" after. An item with fewer than two colons is skipped.
        size_t a = item.find(':'), b = item.rfind(':');
        if (a == std::string::npos || b == a) continue;
        Radio r;
        r.name = item.substr(0, a);
        r.type = (uint32_t)atoi(item.substr(a + 1, b - a - 1).c_str());
        // Any word but exactly "on" means off.
        r.on = item.substr(b + 1) == "on";
        if (!r.name.empty() && r.name.size() < 32) g_radios.push_back(r);
    }
}

uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    WirePutU32(out, 0);
    WirePutU32(out, (uint32_t)g_radios.size());
    for (const Radio& r : g_radios) {
        WirePutStr16(out, Utf8ToUtf16(r.name));
        WirePutU32(out, r.type);
        WirePutU32(out, r.on ? 1 : 0);
    }
    return LINK_OK;
}

Radio* Nth(const std::string& name, uint32_t nth) {
    // nth goes down only on a matching name, because && stops before it otherwise: nth 1 finds the
    // second device of that name. The pointer is into g_radios and holds only until the list
    // changes.
    for (Radio& r : g_radios)
        if (r.name == name && nth-- == 0) return &r;
    return nullptr;
}

uint32_t OpSet(DevConn& c, WireReader& in, WireWriter& out) {
    std::string name = Utf16ToUtf8(WireGetStr16(in));
    // The order matters: nth is read from the wire before state.
    uint32_t nth = WireGetU32(in), state = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    Radio* r = Nth(name, nth);
    // A program cannot tell an unknown device from the failure switch: both give kFail.
    if (!r || g_fail) {
        WirePutU32(out, kFail);
        return LINK_OK;
    }
    Switch(*r, state != 0, JournalModule(c.pid));
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpCtl(DevConn&, WireReader& in, WireWriter& out) {
    std::vector<std::string> w;
    uint32_t n = WireGetU32(in);
    for (uint32_t i = 0; i < n && i < 16 && in.ok; i++)
        w.push_back(WireGetStr8(in));
    if (!in.ok) return LINK_BAD_REQUEST;
    // 2 stands for words not understood, 1 for a "set" whose name no device has, 0 for done.
    uint32_t status = 2;
    std::string text;
    if (w.empty()) {
        std::ostringstream o;
        for (const Radio& r : g_radios)
            o << r.name << " type " << r.type << " " << (r.on ? "on" : "off") << "\n";
        for (const std::string& c : g_changes)
            o << c << "\n";
        text = o.str();
        status = 0;
    } else if (w[0] == "fail" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        g_fail = w[1] == "on";
        status = 0;
    } else if (w[0] == "set" && w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
        status = 1;
        // Only the first device of the name is switched; OpSet can reach later ones by nth.
        for (Radio& r : g_radios)
            if (r.name == w[1]) {
                Switch(r, w[2] == "on", "user");
                status = 0;
                break;
            }
    }
    WirePutU32(out, status);
    WirePutStr8(out, text);
    return LINK_OK;
}

DEVICE_HOOK(HOOK_START, 60, Load);
DEVICE_OP(OP_RADIO_LIST, "radio.list", OpList);
DEVICE_OP(OP_RADIO_SET, "radio.set", OpSet);
DEVICE_OP(OP_RADIO_CTL, "radio.ctl", OpCtl);

} // namespace
