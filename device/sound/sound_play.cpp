// sndPlaySoundW and MessageBeep: nothing sounds; each request is logged with what it
// would have played and for how long, so a sound cuts or is refused by the one before.
#include "core/device.h"
#include "file/path_map.h"
#include "sound/sound.h"
#include "sound/sound_log.h"
#include "sound/sound_ops.h"
#include "windows/windows.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// Answers play, beep, list and clear requests by keeping a log instead of making sound. Requests
// that start a sound go through Start, which checks the device's tick against g_playing, the
// single slot shared by all callers, and logs a cut or a refusal before anything else is recorded.
// Nothing runs when a sound ends: its end is a tick worked out at the start, for a wave file from
// its header. A stop request switches the slot off, and the start hook resets it.
constexpr uint64_t kUnknownLengthMs = 1000, kBeepMs = 300;

// on stays true after a sound has run out, so whether one still plays is asked through Sounding,
// which also checks until.
struct Playing {
    bool on = false;
    uint64_t until = 0;
    std::string module;
    std::u16string path;
} g_playing;

// Succeeds for an existing regular file alone; a directory counts as missing.
bool HostPath(const std::u16string& path, std::string& host) {
    if (PathResolveUnder(g_device.folder + "/fs", path, false, host) != 0) return false;
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Puts the value together byte by byte, whatever the host's byte order: 10 B1 02 00 gives
// 0x0002B110, or 176400. The top byte is cast first because shifting it as an int could run into
// the sign bit.
uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// The length of a PCM wave file; one second for anything else.
uint64_t WaveLengthMs(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    unsigned char head[12];
    if (!in.read((char*)head, 12) || memcmp(head, "RIFF", 4) || memcmp(head + 8, "WAVE", 4))
        return kUnknownLengthMs;
    uint32_t byte_rate = 0;
    bool pcm = false;
    for (int chunks = 0; chunks < 64; chunks++) {
        unsigned char c[8];
        if (!in.read((char*)c, 8)) break;
        uint32_t size = Le32(c + 4);
        if (!memcmp(c, "fmt ", 4) && size >= 16) {
            unsigned char f[16];
            if (!in.read((char*)f, 16)) break;
            pcm = (f[0] | f[1] << 8) == 1;
            byte_rate = Le32(f + 8);
            // Skips what is left of the chunk and the pad byte that follows an odd size, or the
            // next header would be read one byte off. A size of 18 skips 2 bytes, a size of 16
            // none.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (!memcmp(c, "data", 4)) {
            // The format has to come before the data, since the length depends on its byte rate;
            // the check also keeps the division from a zero.
            if (!pcm || byte_rate == 0) break;
            // 352800 bytes at 176400 a second give 2000 ms. The product is 64-bit because 5000000
            // bytes times 1000 would already overflow 32 bits.
            return (uint64_t)size * 1000 / byte_rate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return kUnknownLengthMs;
}

bool Sounding(uint64_t now) {
    // The end tick is exclusive: a beep begun at 5000 still sounds at 5299 and no longer at 5300.
    return g_playing.on && now < g_playing.until;
}

SoundEntry EntryOf(DevConn& c, uint64_t now) {
    SoundEntry e;
    e.tick = now;
    e.pid = c.pid;
    e.module = JournalModule(c.pid);
    return e;
}

// A new sound: refused with SND_NOSTOP while one plays, else it cuts the one playing.
bool Start(DevConn& c, uint64_t now, uint32_t flags, const std::u16string& path, uint64_t ms) {
    if (Sounding(now)) {
        if (flags & SND_NOSTOP) {
            SoundEntry e = EntryOf(c, now);
            e.kind = SOUND_REFUSED;
            e.path = path;
            SoundLogAdd(e);
            return false;
        }
        SoundEntry cut = EntryOf(c, now);
        cut.kind = SOUND_CUT;
        cut.module = g_playing.module;
        cut.path = g_playing.path;
        SoundLogAdd(cut);
    }
    g_playing = {true, now + ms, JournalModule(c.pid), path};
    return true;
}

uint32_t OpPlay(DevConn& c, WireReader& in, WireWriter& out) {
    SoundWirePlay p = SoundGetPlay(in);
    if (!in.ok || p.source > SOUND_MEMORY) return LINK_BAD_REQUEST;
    uint64_t now = DeviceTick();
    SoundEntry e = EntryOf(c, now);
    e.path = p.path;
    e.flags = p.flags;
    std::string host;
    if (p.source == SOUND_NONE) {
        e.kind = SOUND_STOPPED;
        g_playing.on = false;
    } else if (p.source == SOUND_MEMORY || HostPath(p.path, host)) {
        uint64_t ms = p.source == SOUND_MEMORY ? kUnknownLengthMs : WaveLengthMs(host);
        if (!Start(c, now, p.flags, p.path, ms)) {
            WirePutU32(out, 0);
            return LINK_OK;
        }
        e.kind = SOUND_PLAYED;
    } else {
        // A file that is not found never reaches Start, so a sound already playing goes on uncut.
        // The caller gets 0 with SND_NODEFAULT and 1 without it.
        e.kind = (p.flags & SND_NODEFAULT) ? SOUND_MISSING : SOUND_DEFAULT;
    }
    SoundLogAdd(e);
    WirePutU32(out, e.kind == SOUND_MISSING ? 0 : 1);
    return LINK_OK;
}

uint32_t OpBeep(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t type = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint64_t now = DeviceTick();
    // With no flags Start cannot refuse, so a beep cuts whatever is playing and its result needs
    // no check.
    Start(c, now, 0, u"", kBeepMs);
    SoundEntry e = EntryOf(c, now);
    e.kind = SOUND_BEEP;
    e.flags = type;
    e.ms = (uint32_t)kBeepMs;
    SoundLogAdd(e);
    WirePutU32(out, 1);
    return LINK_OK;
}

uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    std::vector<std::string> lines = SoundLogLines();
    WirePutU32(out, 0);
    WirePutU32(out, (uint32_t)lines.size());
    for (const std::string& line : lines)
        WirePutStr8(out, line);
    return LINK_OK;
}

uint32_t OpClear(DevConn&, WireReader&, WireWriter& out) {
    SoundLogClear();
    WirePutU32(out, 0);
    return LINK_OK;
}

void Reset(uint32_t) {
    g_playing = Playing{};
}

DEVICE_HOOK(HOOK_START, 50, Reset);
DEVICE_OP(OP_SOUND_PLAY, "sound.play", OpPlay);
DEVICE_OP(OP_SOUND_BEEP, "sound.beep", OpBeep);
DEVICE_OP(OP_SOUND_LIST, "sound.list", OpList);
DEVICE_OP(OP_SOUND_CLEAR, "sound.clear", OpClear);

} // namespace
