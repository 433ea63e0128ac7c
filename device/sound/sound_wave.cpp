// The wave output's tone generator: each chord a program writes is logged and its
// length handed back, so that the program's layer calls WOM_DONE once the phone's time
// has passed. The wave volume of device 0 and the failure switches live here.
#include "core/device.h"
#include "sound/sound_log.h"
#include "sound/sound_ops.h"
#include "sound/sound_state.h"
#include "windows/windows.h"

#include <utility>
#include <vector>

namespace {

constexpr uint32_t kDefaultWaveVolume = 0xCCCCCCCCu;

uint32_t g_fail = 0;
uint32_t g_volume = kDefaultWaveVolume;
// (tick, volume) of every change, oldest first; bounded, the oldest dropped.
std::vector<std::pair<uint64_t, uint32_t>> g_history;
constexpr size_t kHistoryLimit = 4096;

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
    if (g_history.size() >= kHistoryLimit) g_history.erase(g_history.begin());
    g_history.emplace_back(DeviceTick(), v);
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
    g_history.clear();
}

DEVICE_HOOK(HOOK_START, 50, Reset);
DEVICE_OP(OP_SOUND_TONE, "sound.tone", OpTone);
DEVICE_OP(OP_SOUND_WAVE_OPEN, "sound.wave-open", OpWaveOpen);
DEVICE_OP(OP_SOUND_WAVE_VOLUME, "sound.wave-volume", OpWaveVolume);
DEVICE_OP(OP_SOUND_FAIL, "sound.fail", OpFail);

} // namespace

uint32_t SoundFailBits() {
    return g_fail;
}

uint32_t SoundWaveVolume() {
    return g_volume;
}

uint32_t SoundWaveVolumeAt(uint64_t tick) {
    uint32_t v = kDefaultWaveVolume;
    for (const auto& [at, volume] : g_history) {
        if (at > tick) return v;
        v = volume;
    }
    // Older changes may have been dropped: the oldest kept one stands for them.
    return g_history.empty() ? g_volume : v;
}
