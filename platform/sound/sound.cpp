#include "sound/sound.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "sound/sound_ops.h"

BOOL sndPlaySoundW(LPCWSTR lpszSound, UINT fuSound) {
    SoundWirePlay p;
    p.flags = fuSound;
    if (!lpszSound)
        p.source = SOUND_NONE;
    else if (fuSound & SND_MEMORY)
        p.source = SOUND_MEMORY;
    else {
        p.source = SOUND_FILE;
        p.path = lpszSound;
    }
    WireWriter w;
    SoundPutPlay(w, p);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SOUND_PLAY, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    uint32_t played = WireGetU32(r);
    return r.ok && played ? TRUE : FALSE;
}

BOOL MessageBeep(UINT uType) {
    WireWriter w;
    WirePutU32(w, uType);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SOUND_BEEP, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    return TRUE;
}
