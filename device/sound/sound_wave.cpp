// The wave output's tone generator: each chord a program writes is logged and its
// length handed back, so that the program's layer calls WOM_DONE once the phone's time
// has passed. The wave volume of device 0 and the failure switches live here.
#include "core/device.h"
#include "sound/sound_log.h"
#include "sound/sound_ops.h"
#include "windows/windows.h"

namespace {

constexpr uint32_t kDefaultWaveVolume = 0xCCCCCCCCu;

uint32_t g_fail = 0;
uint32_t g_volume = kDefaultWaveVolume;

uint32_t OpTone(DevConn& c, WireReader& in, WireWriter& out) {
    SoundEntry e;
    e.high = WireGetU32(in);
    e.low = WireGetU32(in);
    e.ms = WireGetU32(in);
    e.flags = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    e.tick = DeviceTick();
    e.pid = c.pid;
    e.module = JournalModule(c.pid);
    e.kind = SOUND_TONE;
    e.never_done = (g_fail & SOUND_FAIL_WAVE_DONE) != 0;
    SoundLogAdd(e);
    WirePutU32(out, 0);
    WirePutU32(out, e.never_done ? 0 : 1);
    return LINK_OK;
}

uint32_t OpWaveOpen(DevConn&, WireReader&, WireWriter& out) {
    WirePutU32(out, 0);
    WirePutU32(out, (g_fail & SOUND_FAIL_WAVE_OPEN) ? 0 : 1);
    WirePutU32(out, g_volume);
    return LINK_OK;
}

uint32_t OpWaveVolume(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t v = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    g_volume = v;
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpFail(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t bits = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    g_fail = bits ? (g_fail | bits) : 0;
    WirePutU32(out, 0);
    return LINK_OK;
}

void Reset(uint32_t) {
    g_fail = 0;
    g_volume = kDefaultWaveVolume;
}

DEVICE_HOOK(HOOK_START, 50, Reset);
DEVICE_OP(OP_SOUND_TONE, "sound.tone", OpTone);
DEVICE_OP(OP_SOUND_WAVE_OPEN, "sound.wave-open", OpWaveOpen);
DEVICE_OP(OP_SOUND_WAVE_VOLUME, "sound.wave-volume", OpWaveVolume);
DEVICE_OP(OP_SOUND_FAIL, "sound.fail", OpFail);

} // namespace
