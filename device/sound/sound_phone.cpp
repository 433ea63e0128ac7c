// The phone device of the telephony interface: the handset, speaker and headset with
// their volumes and gains, which of them carries the call, and the programs' handles. The
// event record SndSetSound keeps and the report of `devicectl sounds volume` live here too.
#include "core/device.h"
#include "registry/registry_store.h"
#include "sound/sound_ops.h"
#include "sound/sound_state.h"
#include "telephony/phone.h"
#include "telephony/phone_ops.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// 0x9999 is 39321, 60 percent of the full level 0xFFFF.
constexpr uint32_t kDefaultLevel = 0x9999;
// The order must match DeviceIndex, since the same index picks the name, the volume, the gain and
// the carrier.
constexpr const char* kDeviceNames[3] = {"handset", "speaker", "headset"};

struct Phone {
    uint32_t pid = 0, app = 0, privilege = 0;
};

// The levels and the carrier belong to the phone and are shared by all programs; only the handles
// belong to a program. App and phone handles come from one counter, so a number given out as one
// kind is not also in use as the other.
struct PhoneArea {
    uint32_t volume[3] = {kDefaultLevel, kDefaultLevel, kDefaultLevel};
    uint32_t gain[3] = {kDefaultLevel, kDefaultLevel, kDefaultLevel};
    int carrier = 0;                   // index into the three devices
    std::map<uint32_t, uint32_t> apps; // app handle -> pid
    std::map<uint32_t, Phone> phones;
    // Incremented before use, so the first handle given out is 0x5001.
    uint32_t next_handle = 0x5000;
    SoundEventFiles files;
};

PhoneArea g_phone;

// The index of a hook-switch device bit, -1 for anything else.
int DeviceIndex(uint32_t dev) {
    switch (dev) {
    case PHONEHOOKSWITCHDEV_HANDSET:
        return 0;
    case PHONEHOOKSWITCHDEV_SPEAKER:
        return 1;
    case PHONEHOOKSWITCHDEV_HEADSET:
        return 2;
    default:
        return -1;
    }
}

// Telephony errors travel inside the reply, and the link call itself succeeds; LINK_BAD_REQUEST is
// kept for requests that could not be decoded.
uint32_t Reply(WireWriter& out, uint32_t result, uint32_t value = 0) {
    PhonePutReply(out, PhoneReply{result, value});
    return LINK_OK;
}

// The phone of this program, or null.
const Phone* OwnPhone(const DevConn& c, uint32_t handle) {
    // Another program's handle is treated just like one that does not exist. The pointer leads
    // into the map and holds until that phone is erased.
    auto it = g_phone.phones.find(handle);
    return it != g_phone.phones.end() && it->second.pid == c.pid ? &it->second : nullptr;
}

uint32_t OpInit(DevConn& c, WireReader& in, WireWriter& out) {
    PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t app = ++g_phone.next_handle;
    g_phone.apps[app] = c.pid;
    return Reply(out, 0, app);
}

uint32_t OpShutdown(DevConn& c, WireReader& in, WireWriter& out) {
    PhoneRequest q = PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = g_phone.apps.find(q.handle);
    if (it == g_phone.apps.end() || it->second != c.pid)
        return Reply(out, (uint32_t)PHONEERR_INVALAPPHANDLE);
    g_phone.apps.erase(it);
    // Phones opened through this app handle close with it, or they would stay open under an app
    // that no longer exists. erase returns the next element, which keeps the walk valid.
    for (auto p = g_phone.phones.begin(); p != g_phone.phones.end();)
        p = p->second.app == q.handle ? g_phone.phones.erase(p) : std::next(p);
    return Reply(out, 0);
}

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    PhoneRequest q = PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = g_phone.apps.find(q.handle);
    if (it == g_phone.apps.end() || it->second != c.pid)
        return Reply(out, (uint32_t)PHONEERR_INVALAPPHANDLE);
    // There is one phone device, number 0.
    if (q.a != 0) return Reply(out, (uint32_t)PHONEERR_BADDEVICEID);
    // Tested after the handle and the device id, so those errors win over the forced failure.
    if (SoundFailBits() & SOUND_FAIL_PHONE_OPEN)
        return Reply(out, (uint32_t)PHONEERR_OPERATIONFAILED);
    uint32_t phone = ++g_phone.next_handle;
    // The privilege is stored as requested and not checked here; OpLevel compares it when a level
    // is set, and OpStatus when it counts owners.
    g_phone.phones[phone] = Phone{c.pid, q.handle, q.b};
    return Reply(out, 0, phone);
}

uint32_t OpClose(DevConn& c, WireReader& in, WireWriter& out) {
    PhoneRequest q = PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (!OwnPhone(c, q.handle)) return Reply(out, (uint32_t)PHONEERR_INVALPHONEHANDLE);
    g_phone.phones.erase(q.handle);
    return Reply(out, 0);
}

uint32_t OpStatus(DevConn& c, WireReader& in, WireWriter& out) {
    PhoneRequest q = PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    PhoneStatusReply s;
    // An unknown handle still gets a whole status record, with the error in result and the other
    // fields at their defaults.
    if (!OwnPhone(c, q.handle)) {
        s.result = (uint32_t)PHONEERR_INVALPHONEHANDLE;
    } else {
        // Counts the owners among the open phones of all programs, not just the caller's; each
        // true comparison adds 1.
        for (const auto& [h, p] : g_phone.phones)
            s.owners += p.privilege == PHONEPRIVILEGE_OWNER;
        for (int i = 0; i < 3; i++) {
            s.mode[i] = i == g_phone.carrier ? PHONEHOOKSWITCHMODE_CARRIER : 0;
            s.volume[i] = g_phone.volume[i];
            s.gain[i] = g_phone.gain[i];
        }
    }
    PhonePutStatus(out, s);
    return LINK_OK;
}

// Serves volume and gain alike: the caller passes the array by reference, and a set writes
// straight into it. q.a is the device bit and q.b the new level. The checks run in a fixed order,
// which decides the error a program sees when several things are wrong: handle, device, privilege,
// range.
uint32_t OpLevel(DevConn& c, WireReader& in, WireWriter& out, uint32_t (&levels)[3], bool set) {
    PhoneRequest q = PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    const Phone* p = OwnPhone(c, q.handle);
    if (!p) return Reply(out, (uint32_t)PHONEERR_INVALPHONEHANDLE);
    int i = DeviceIndex(q.a);
    if (i < 0) return Reply(out, (uint32_t)PHONEERR_INVALHOOKSWITCHDEV);
    // Reading returns before the privilege check, so a phone opened with any privilege may read,
    // while setting needs the owner privilege.
    if (!set) return Reply(out, 0, levels[i]);
    if (p->privilege != PHONEPRIVILEGE_OWNER) return Reply(out, (uint32_t)PHONEERR_INVALPRIVILEGE);
    // Levels run from 0 to 0xFFFF; 0x10000 is refused rather than clipped, and the old level
    // stays.
    if (q.b > 0xFFFF) return Reply(out, (uint32_t)PHONEERR_INVALPARAM);
    levels[i] = q.b;
    return Reply(out, 0);
}

uint32_t OpGetVolume(DevConn& c, WireReader& in, WireWriter& out) {
    return OpLevel(c, in, out, g_phone.volume, false);
}
uint32_t OpSetVolume(DevConn& c, WireReader& in, WireWriter& out) {
    return OpLevel(c, in, out, g_phone.volume, true);
}
uint32_t OpSetGain(DevConn& c, WireReader& in, WireWriter& out) {
    return OpLevel(c, in, out, g_phone.gain, true);
}

uint32_t OpHook(DevConn&, WireReader& in, WireWriter& out) {
    PhoneRequest q = PhoneGetRequest(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    int i = DeviceIndex(q.a);
    if (i < 0) return Reply(out, (uint32_t)PHONEERR_INVALHOOKSWITCHDEV);
    // One index holds the carrier, so choosing the speaker takes the call off the handset without
    // a further step. The request's handle is not looked at.
    g_phone.carrier = i;
    return Reply(out, 0);
}

uint32_t OpReport(DevConn&, WireReader&, WireWriter& out) {
    char line[96];
    std::string s;
    snprintf(line, sizeof line, "wave 0x%08X\n", SoundWaveVolume());
    s += line;
    uint32_t ring = 0;
    // A missing value prints as "-", to keep it apart from a ring volume of 0.
    if (RegStoreGetDword(u"HKCU\\ControlPanel\\SoundCategories\\Ring", u"InitVol", &ring))
        s += "ring " + std::to_string(ring) + "\n";
    else
        s += "ring -\n";
    uint32_t mode = 0;
    RegStoreGetDword(u"HKCU\\ControlPanel\\Notifications\\ShellOverrides", u"Mode", &mode);
    // 0 prints as normal and 1 as vibrate; every other value prints as silent.
    s += std::string("mode ") + (mode == 0 ? "normal" : mode == 1 ? "vibrate" : "silent") + "\n";
    s += std::string("hook ") + kDeviceNames[g_phone.carrier] + "\n";
    for (int i = 0; i < 3; i++) {
        snprintf(line, sizeof line, "%s volume 0x%04X gain 0x%04X\n", kDeviceNames[i],
                 g_phone.volume[i], g_phone.gain[i]);
        s += line;
    }
    s += "phone open " + std::to_string(g_phone.phones.size()) + "\n";
    WirePutU32(out, 0);
    WirePutStr8(out, s);
    return LINK_OK;
}

uint32_t OpEventGet(DevConn&, WireReader&, WireWriter& out) {
    WirePutU32(out, 0);
    SoundPutEventFiles(out, g_phone.files);
    return LINK_OK;
}

uint32_t OpEventSet(DevConn&, WireReader& in, WireWriter& out) {
    // Decoded into a local first, so a malformed request leaves the stored record unchanged.
    SoundEventFiles f = SoundGetEventFiles(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    g_phone.files = f;
    WirePutU32(out, 0);
    return LINK_OK;
}

// A program that ends closes what it opened.
void ProcessEnded(uint32_t pid) {
    // Both maps are swept by pid. The levels, the carrier and the event files stay, as they
    // outlive the program that set them.
    for (auto it = g_phone.apps.begin(); it != g_phone.apps.end();)
        it = it->second == pid ? g_phone.apps.erase(it) : std::next(it);
    for (auto it = g_phone.phones.begin(); it != g_phone.phones.end();)
        it = it->second.pid == pid ? g_phone.phones.erase(it) : std::next(it);
}

void Reset(uint32_t) {
    // A fresh PhoneArea puts the levels back to their defaults and the carrier back to the
    // handset, forgets the event files, and starts the handles over at 0x5001.
    g_phone = PhoneArea{};
}

DEVICE_HOOK(HOOK_START, 50, Reset);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnded);
DEVICE_OP(OP_PHONE_INIT, "phone.init", OpInit);
DEVICE_OP(OP_PHONE_SHUTDOWN, "phone.shutdown", OpShutdown);
DEVICE_OP(OP_PHONE_OPEN, "phone.open", OpOpen);
DEVICE_OP(OP_PHONE_CLOSE, "phone.close", OpClose);
DEVICE_OP(OP_PHONE_STATUS, "phone.status", OpStatus);
DEVICE_OP(OP_PHONE_GET_VOLUME, "phone.get-volume", OpGetVolume);
DEVICE_OP(OP_PHONE_SET_VOLUME, "phone.set-volume", OpSetVolume);
DEVICE_OP(OP_PHONE_SET_GAIN, "phone.set-gain", OpSetGain);
DEVICE_OP(OP_PHONE_HOOK, "phone.hook", OpHook);
DEVICE_OP(OP_PHONE_REPORT, "phone.report", OpReport);
DEVICE_OP(OP_SOUND_EVENT_GET, "sound.event-get", OpEventGet);
DEVICE_OP(OP_SOUND_EVENT_SET, "sound.event-set", OpEventSet);

} // namespace
