// sndPlaySoundW: nothing sounds; the request is logged with what it would have played.
#include "core/device.h"
#include "file/path_map.h"
#include "sound/sound.h"
#include "sound/sound_log.h"
#include "sound/sound_ops.h"
#include "windows/windows.h"

#include <sys/stat.h>

namespace {

bool PhoneFileExists(const std::u16string& path) {
    std::string host;
    if (PathResolveUnder(g_device.folder + "/fs", path, false, host) != 0) return false;
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint32_t OpPlay(DevConn& c, WireReader& in, WireWriter& out) {
    SoundWirePlay p = SoundGetPlay(in);
    if (!in.ok || p.source > SOUND_MEMORY) return LINK_BAD_REQUEST;
    SoundEntry e;
    e.tick = DeviceTick();
    e.pid = c.pid;
    e.module = JournalModule(c.pid);
    e.path = p.path;
    e.flags = p.flags;
    if (p.source == SOUND_NONE)
        e.kind = SOUND_STOPPED;
    else if (p.source == SOUND_MEMORY || PhoneFileExists(p.path))
        e.kind = SOUND_PLAYED;
    else
        e.kind = (p.flags & SND_NODEFAULT) ? SOUND_MISSING : SOUND_DEFAULT;
    SoundLogAdd(e);
    WirePutU32(out, e.kind == SOUND_MISSING ? 0 : 1);
    return LINK_OK;
}

DEVICE_OP(OP_SOUND_PLAY, "sound.play", OpPlay);

} // namespace
