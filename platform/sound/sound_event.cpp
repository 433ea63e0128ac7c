// SndGetSound and SndSetSound: the sound type is the shell's "Mode" in the registry, so
// that a change reaches every program that watches it; path and name live in the phone.
#include "sound/sound.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "registry/state.h"
#include "sound/sound_ops.h"

#include <algorithm>

namespace {

constexpr LPCWSTR kShellKey = u"ControlPanel\\Notifications\\ShellOverrides";

// Cuts the text to MAX_PATH - 1 characters to leave room for the null: of 300 characters, 259 are
// kept.
void CopyBounded(WCHAR* to, const std::u16string& from) {
    size_t n = std::min(from.size(), (size_t)MAX_PATH - 1);
    std::copy(from.begin(), from.begin() + (ptrdiff_t)n, to);
    to[n] = 0;
}

// Stops at the end of the array even when the caller's text has no null.
std::u16string Bounded(const WCHAR* text) {
    size_t n = 0;
    while (n < MAX_PATH && text[n])
        n++;
    return std::u16string(text, n);
}

} // namespace

HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* info) {
    if (!info) return E_POINTER;
    if (event != SND_EVENT_ALL) return E_INVALIDARG;
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SOUND_EVENT_GET, WireWriter{}, reply)) return E_FAIL;
    WireReader r = WireReaderOf(reply);
    // Skips the reply's leading word; the two texts follow it.
    WireGetU32(r);
    SoundEventFiles f = SoundGetEventFiles(r);
    if (!r.ok) return E_FAIL;
    DWORD mode = 0;
    // A missing value counts as 0. Below, values other than 1 and 2 also mean that sound is on.
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kShellKey, u"Mode", &mode))) mode = 0;
    CopyBounded(info->szPathName, f.path);
    CopyBounded(info->szDisplayName, f.name);
    info->sstType = mode == 1   ? SND_SOUNDTYPE_VIBRATE
                    : mode == 2 ? SND_SOUNDTYPE_NONE
                                : SND_SOUNDTYPE_ON;
    return S_OK;
}

HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* info, BOOL) {
    if (!info) return E_POINTER;
    if (event != SND_EVENT_ALL) return E_INVALIDARG;
    // A cast can put any number into the enum, so it is checked before anything is sent.
    if (info->sstType != SND_SOUNDTYPE_ON && info->sstType != SND_SOUNDTYPE_VIBRATE &&
        info->sstType != SND_SOUNDTYPE_NONE)
        return E_INVALIDARG;
    WireWriter w;
    SoundPutEventFiles(w, SoundEventFiles{Bounded(info->szPathName), Bounded(info->szDisplayName)});
    std::vector<uint8_t> reply;
    // The phone comes first: if this fails, "Mode" is unchanged and its watchers hear nothing.
    // When they do hear, path and name are already in place.
    if (!LinkCall(OP_SOUND_EVENT_SET, w, reply)) return E_FAIL;
    return RegistrySetDWORD(HKEY_CURRENT_USER, kShellKey, u"Mode", (DWORD)info->sstType);
}
