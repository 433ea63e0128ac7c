/*
 * Passes a program's sound calls on to the phone as link requests. A null sound name becomes a
 * request to stop, which is how SndStop does its work. A lost link sets the last error.
 */
#include "sound/sound.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "process/modules.h"
#include "sound/sound_ops.h"

BOOL sndPlaySoundW(LPCWSTR lpszSound, UINT fuSound) {
    SoundWirePlay p;
    p.flags = fuSound;
    // Null is tested first, so it means stop even with SND_MEMORY. The pointer to a memory image
    // is not text and is not sent: path stays empty.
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
    // A sound the phone refused gives FALSE without setting the last error.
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

HRESULT SndStop(int scope, void*) {
    // Only the sound of this program can be stopped.
    if (scope != SND_SCOPE_PROCESS) return E_INVALIDARG;
    return sndPlaySoundW(nullptr, 0) ? S_OK : E_FAIL;
}

namespace {
// "aygshell.dll" offers SndStop to programs that look it up at run time.
const bool s_aygshell_registered =
    (PlatformRegisterModule(u"aygshell.dll", {{"SndStop", (void*)&SndStop}}), true);
} // namespace
