// Requests of the sound area (in OP_RANGE_SHELL), shared by the layer and the device.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>
#include <string>

enum : uint32_t {
    OP_SOUND_PLAY = OP_RANGE_SHELL + 70,  // SoundWirePlay -> u32 played (0: failed)
    OP_SOUND_BEEP = OP_RANGE_SHELL + 71,  // u32 type -> u32 1
    OP_SOUND_LIST = OP_RANGE_SHELL + 72,  // -> u32 0, u32 count, count × str8 line
    OP_SOUND_CLEAR = OP_RANGE_SHELL + 73, // -> u32 0
    // u32 high, u32 low, u32 ms, u32 volume -> u32 0, u32 done (0: the output never ends)
    OP_SOUND_TONE = OP_RANGE_SHELL + 74,
    OP_SOUND_WAVE_OPEN = OP_RANGE_SHELL + 75,   // -> u32 0, u32 allowed, u32 volume of device 0
    OP_SOUND_WAVE_VOLUME = OP_RANGE_SHELL + 76, // u32 volume -> u32 0 (device 0's volume)
    OP_SOUND_FAIL = OP_RANGE_SHELL + 77,        // u32 SoundFail bits to set, u32 0: clear -> u32 0
    OP_SOUND_EVENT_GET = OP_RANGE_SHELL + 85,   // -> u32 0, SoundEventFiles
    OP_SOUND_EVENT_SET = OP_RANGE_SHELL + 86,   // SoundEventFiles -> u32 0
};

enum SoundFail : uint32_t {
    SOUND_FAIL_WAVE_OPEN = 1, // waveOutOpen fails
    SOUND_FAIL_WAVE_DONE = 2, // no output ever ends
    SOUND_FAIL_PHONE_OPEN = 4,
};

enum SoundSource : uint32_t {
    SOUND_NONE = 0,   // a NULL argument: stop
    SOUND_FILE = 1,   // path is a phone path
    SOUND_MEMORY = 2, // a wave image in the program's memory
};

struct SoundWirePlay {
    uint32_t source = SOUND_NONE;
    std::u16string path;
    uint32_t flags = 0; // SND_* as the caller gave them
};

inline void SoundPutPlay(WireWriter& w, const SoundWirePlay& p) {
    WirePutU32(w, p.source);
    WirePutStr16(w, p.path);
    WirePutU32(w, p.flags);
}

inline SoundWirePlay SoundGetPlay(WireReader& r) {
    SoundWirePlay p;
    p.source = WireGetU32(r);
    p.path = WireGetStr16(r);
    p.flags = WireGetU32(r);
    return p;
}

// The path and display name SndSetSound keeps for every event.
struct SoundEventFiles {
    std::u16string path, name;
};

inline void SoundPutEventFiles(WireWriter& w, const SoundEventFiles& f) {
    WirePutStr16(w, f.path);
    WirePutStr16(w, f.name);
}

inline SoundEventFiles SoundGetEventFiles(WireReader& r) {
    SoundEventFiles f;
    f.path = WireGetStr16(r);
    f.name = WireGetStr16(r);
    return f;
}
