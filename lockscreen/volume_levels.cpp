// The quantities the volume overlay moves: the phone device's in-call volume and gain,
// the wave volume, the ring level and the sound profile, with the shell's remembered
// copies and the linked mode that moves the system and ring volumes together.
#include "call_screens.h"

#include "common/log.h"
#include "common/sound_profile.h"
#include "lock_globals.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "sound/sound.h"
#include "sound/wave_out.h"
#include "telephony/phone.h"

#include <algorithm>

namespace {

// Reads and changes the levels behind the overlay. A step function computes a clamped value and
// passes it to a linked setter, which calls the plain setter and, in linked mode, the plain setter
// of the other level too. The plain setters restart the 3-second close timer, and outside the
// normal profile they switch the sound on instead of storing a level. In-call functions use the
// handles kept in g.call, so OpenPhoneDevice has to succeed first. The ring preview borrows the
// wave volume for a moment and gives it back in EndRingPreview.
constexpr DWORD kBarStep = 4369, kFifth = 13107;
constexpr UINT kPreviewRestoreMs = 1000;
constexpr LPCWSTR kRingKey = u"ControlPanel\\SoundCategories\\Ring";
constexpr LPCWSTR kShellKey = u"ControlPanel\\Notifications\\ShellOverrides";
constexpr LPCWSTR kVolumeKey = u"ControlPanel\\Volume";

bool LinkedMode() {
    DWORD simple = 0;
    // Read from the registry on each call, so a change applies at once. A missing value means not
    // linked.
    return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\HTC\\VolumeOverlay",
                                      u"SimpleMode", &simple)) &&
           simple == 1;
}

bool ProfileNormal(const LockGlobals& g) {
    return g.content.StatusIcons[0] == SoundIconNormal;
}

void RestartClose(LockGlobals& g) {
    StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
}

// The new type through the shell's sound call; the wave volume back from 0 when the sound
// comes on.
void SetSoundType(LockGlobals& g, SND_SOUNDTYPE type) {
    SNDFILEINFO info{};
    // Filled with the present settings first, because SndSetSound writes the whole record and just
    // the type should change.
    SndGetSound(SND_EVENT_ALL, &info);
    info.sstType = type;
    SndSetSound(SND_EVENT_ALL, &info, TRUE);
    // Must follow the change: ProfileNormal looks at this icon, and with a stale one the next
    // setter would take the wrong branch.
    UpdateSoundProfile(&g.content.StatusIcons[0]);
    if (type == SND_SOUNDTYPE_ON && ReadWaveVolume() == 0) waveOutSetVolume(0, kFifth);
}

SND_SOUNDTYPE CurrentType() {
    SNDFILEINFO info{};
    // An unreadable type counts as on, so a toggle then leads to vibrate or silent.
    if (FAILED(SndGetSound(SND_EVENT_ALL, &info))) return SND_SOUNDTYPE_ON;
    return info.sstType;
}

DWORD BothWords(DWORD v) {
    // The wave volume has the left channel in the low word and the right in the high one. 0xAAAA
    // becomes 0xAAAAAAAA.
    return (v & 0xFFFF) | ((v & 0xFFFF) << 16);
}

} // namespace

bool OpenPhoneDevice(LockGlobals& g) {
    CallState& c = g.call;
    // A nonzero handle marks the device as open, so repeated calls reuse it.
    if (c.PhoneDevice) return true;
    PHONEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    // TAPI then signals through an event and needs no callback or window messages from this
    // program.
    params.dwOptions = PHONEINITIALIZEEXOPTION_USEEVENT;
    DWORD devices = 0, version = PHONE_API_VERSION;
    LONG r = phoneInitializeEx(&c.PhoneApp, g.InstanceHandle, nullptr, u"veyra", &devices, &version,
                               &params);
    WriteLog(u"IC 1: %d", (int)r);
    DWORD negotiated = 0;
    PHONEEXTENSIONID ext{};
    r = phoneNegotiateAPIVersion(c.PhoneApp, 0, PHONE_API_VERSION, PHONE_API_VERSION, &negotiated,
                                 &ext);
    WriteLog(u"IC 2: %d", (int)r);
    // Owner privilege is required for setting volume and gain. The result of this call decides
    // success; the two before it are just logged.
    r = phoneOpen(c.PhoneApp, 0, &c.PhoneDevice, PHONE_API_VERSION, 0, 0, PHONEPRIVILEGE_OWNER);
    WriteLog(u"IC 3: %d", (int)r);
    if (r != 0) c.PhoneDevice = 0;
    // TAPI is shut down again and both handles are 0, so the next attempt starts from the
    // beginning.
    if (!c.PhoneDevice) {
        if (c.PhoneApp) phoneShutdown(c.PhoneApp);
        c.PhoneApp = 0;
        WriteLog(u"IC Hook: %d", (int)c.HookDevice);
        return false;
    }
    // The platform's record is smaller than the block the phone's own callers pass.
    alignas(PHONESTATUS) BYTE block[360] = {};
    PHONESTATUS* status = (PHONESTATUS*)block;
    // Has to be set before the call, since TAPI fills the record only up to this size.
    status->dwTotalSize = 359;
    r = phoneGetStatus(c.PhoneDevice, status);
    WriteLog(u"IC GetStatus(%d) sp=%d he=%d ha=%d", (int)r, (int)status->dwSpeakerHookSwitchMode,
             (int)status->dwHeadsetHookSwitchMode, (int)status->dwHandsetHookSwitchMode);
    // The order is the priority: speaker, then headset, then handset. A failed status call leaves
    // the zeroed block, which selects the handset.
    if (status->dwSpeakerHookSwitchMode & 1)
        c.HookDevice = PHONEHOOKSWITCHDEV_SPEAKER;
    else if (status->dwHeadsetHookSwitchMode & 1)
        c.HookDevice = PHONEHOOKSWITCHDEV_HEADSET;
    else
        c.HookDevice = PHONEHOOKSWITCHDEV_HANDSET;
    WriteLog(u"IC Hook: %d", (int)c.HookDevice);
    return true;
}

void ClosePhoneDevice(LockGlobals& g) {
    CallState& c = g.call;
    // The device is closed before the TAPI session it belongs to. With the handles at 0
    // afterwards, a second call does nothing.
    if (c.PhoneDevice) {
        phoneClose(c.PhoneDevice);
        phoneShutdown(c.PhoneApp);
    }
    c.PhoneDevice = 0;
    c.PhoneApp = 0;
}

DWORD GetInCallVolume(LockGlobals& g) {
    // Starts at 0 so that a failed read is taken as the lowest volume.
    DWORD v = 0;
    LONG r = phoneGetVolume(g.call.PhoneDevice, g.call.HookDevice, &v);
    WriteLog(u"GetInCallVolume: %d(%d)", (int)v, (int)r);
    return v;
}

void SetInCallVolume(LockGlobals& g, DWORD volume) {
    RestartClose(g);
    const CallState& c = g.call;
    LONG r = phoneSetVolume(c.PhoneDevice, c.HookDevice, volume);
    WriteLog(u"SetInCallVolumeV: %d(%d) %d", (int)volume, (int)c.HookDevice, (int)r);
    // The gain follows the volume with the same value, from 0 to 0xFFFF. The callers clamp;
    // nothing is checked here.
    r = phoneSetGain(c.PhoneDevice, c.HookDevice, volume);
    WriteLog(u"SetInCallVolumeG: %d(%d) %d", (int)volume, (int)c.HookDevice, (int)r);
}

void InCallVolumeDown(LockGlobals& g, DWORD volume, DWORD step) {
    // Compared before subtracting because the values are unsigned: 4000 - 4369 would wrap to a
    // huge volume.
    DWORD v = volume > step ? volume - step : 0;
    WriteLog(u"New InCallVC:%d", (int)v);
    SetInCallVolume(g, v);
}

void InCallVolumeUp(LockGlobals& g, DWORD volume, DWORD step) {
    // The sum is formed in 32 bits before it is cut: 61166 + 13107 = 74273 becomes 65535.
    DWORD v = std::min<DWORD>(volume + step, 0xFFFF);
    WriteLog(u"New InCallVC:%d", (int)v);
    SetInCallVolume(g, v);
}

DWORD ReadWaveVolume() {
    DWORD v = 0;
    if (waveOutGetVolume(0, &v) != MMSYSERR_NOERROR) return 0;
    // SetSystemVolume writes equal halves, so the OR gives that value back: 0xAAAAAAAA reads as
    // 0xAAAA. If one channel is 0, the other's value is returned.
    return (v >> 16) | (v & 0xFFFF);
}

DWORD ReadRingLevel() {
    DWORD level = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kRingKey, u"InitVol", &level))) return 0;
    // A stored level above 5 is cut to 5, the top of the ring bar.
    return std::min<DWORD>(level, 5);
}

void WriteShellVolume(DWORD kind, DWORD value) {
    WriteLog(u"HTCV %d %0X", (int)kind, (unsigned)value);
    // Kind 1 is the system volume, kind 2 the ringer; another kind is just logged. These are
    // stored values, and writing them does not call the wave device.
    if (kind == 1) {
        RegistrySetDWORD(HKEY_CURRENT_USER, kShellKey, u"SavedVolume", value);
        RegistrySetDWORD(HKEY_CURRENT_USER, kVolumeKey, u"Volume", value);
    } else if (kind == 2) {
        RegistrySetDWORD(HKEY_CURRENT_USER, kShellKey, u"SavedRingerVolume", value);
        RegistrySetDWORD(HKEY_CURRENT_USER, kVolumeKey, u"Ringer", value);
    }
}

PlatformResult SetSystemVolume(LockGlobals& g, DWORD volume) {
    RestartClose(g);
    // The requested volume is dropped here and only the sound comes on. Done is still returned, so
    // the linked setter goes on to the ring level.
    if (!ProfileNormal(g)) {
        SetSoundOn(g);
        return PlatformResult::Done;
    }
    DWORD w = BothWords(volume);
    // The shell's copy holds both channels, like the device value, and is written first. It stays
    // even if the device refuses the volume.
    WriteShellVolume(1, w);
    return (PlatformResult)waveOutSetVolume(0, w);
}

PlatformResult SetRingVolume(LockGlobals& g, DWORD level) {
    RestartClose(g);
    if (!ProfileNormal(g)) {
        SetSoundOn(g);
        return PlatformResult::Done;
    }
    // Spreads levels 0 to 5 over both words: 1 gives 0x33333333 and 5 gives 0xFFFFFFFF. A level of
    // 6 would overflow, so callers must stay within 5.
    WriteShellVolume(2, level * 0x33333333u);
    HRESULT hr = RegistrySetDWORD(HKEY_CURRENT_USER, kRingKey, u"InitVol", level);
    return SUCCEEDED(hr) ? PlatformResult::Done : (PlatformResult)hr;
}

DWORD LinkedRingLevel(DWORD volume) {
    // By whole bar steps, so that a volume another program set between steps maps alike.
    DWORD level = (volume / kBarStep) / 3;
    // Keeps a quiet but audible volume from muting the ringer: 4369 is one step, 1 / 3 = 0, raised
    // to 1. At 43690, 10 / 3 gives level 3, and 0 stays 0.
    if (volume > 0 && volume < kFifth) level = 1;
    return std::min<DWORD>(level, 5);
}

void SetSystemVolumeLinked(LockGlobals& g, DWORD volume) {
    if (!IsDone(SetSystemVolume(g, volume))) return;
    // Calls the plain ring setter; the linked one would call back here and never end.
    if (LinkedMode()) SetRingVolume(g, LinkedRingLevel(volume));
}

void SetRingLevelLinked(LockGlobals& g, DWORD level) {
    if (!IsDone(SetRingVolume(g, level))) return;
    // SetSystemVolume uses the low word: level 3 gives 0x99999999, thus 39321, which is 9 bar
    // steps and matches the 3 x 3 steps of the ring bar.
    if (LinkedMode()) SetSystemVolume(g, level * 0x33333333u);
}

void SystemVolumeDown(LockGlobals& g, DWORD volume, DWORD step) {
    DWORD v = volume > step ? volume - step : 0;
    WriteLog(u"New VC down:%0X", (unsigned)v);
    SetSystemVolumeLinked(g, v);
}

void SystemVolumeUp(LockGlobals& g, DWORD volume, DWORD step) {
    DWORD v = std::min<DWORD>(volume + step, 0xFFFF);
    WriteLog(u"New VC up:%0X", (unsigned)v);
    SetSystemVolumeLinked(g, v);
}

void ToggleVibrate(LockGlobals& g) {
    // Decided from the shell's sound type, not from the icon. Silent also goes to vibrate, and
    // just vibrate itself returns to on.
    SND_SOUNDTYPE type =
        CurrentType() == SND_SOUNDTYPE_VIBRATE ? SND_SOUNDTYPE_ON : SND_SOUNDTYPE_VIBRATE;
    SetSoundType(g, type);
    if (type == SND_SOUNDTYPE_VIBRATE) PostToService(WM_Vibrate, 150, 0);
    WriteLog(u"Change Vibrate SND:%d", (int)type);
}

void ToggleSilent(LockGlobals& g) {
    // Vibrate leads to silent here, not to on; the volume-up key relies on that.
    SND_SOUNDTYPE type =
        CurrentType() == SND_SOUNDTYPE_NONE ? SND_SOUNDTYPE_ON : SND_SOUNDTYPE_NONE;
    SetSoundType(g, type);
    WriteLog(u"Change Silent SND:%d", (int)type);
}

void SetSoundOn(LockGlobals& g) {
    SetSoundType(g, SND_SOUNDTYPE_ON);
}

void PlayRingPreview(LockGlobals& g) {
    CallState& c = g.call;
    // A preview that is still sounding keeps the volume from before the first one.
    if (!c.PreviewPending) {
        DWORD v = 0;
        waveOutGetVolume(0, &v);
        c.PreviewRestoreVolume = v;
    }
    // Level 3 gives 39321 in each channel. It goes directly to the device and not through
    // WriteShellVolume, so the remembered volumes stay untouched.
    c.PreviewVolume = BothWords(ReadRingLevel() * kFifth);
    waveOutSetVolume(0, c.PreviewVolume);
    MessageBeep(1);
    // The beep plays on its own: the volume goes back once it has sounded.
    c.PreviewPending = 1;
    StartLockTimer(g, RING_PREVIEW_TIMER, kPreviewRestoreMs);
}

void EndRingPreview(LockGlobals& g) {
    CallState& c = g.call;
    StopLockTimer(g, RING_PREVIEW_TIMER);
    if (!c.PreviewPending) return;
    // Cleared before the comparison, so the preview is over whether or not the old volume is put
    // back, and the next one saves a new volume.
    c.PreviewPending = 0;
    DWORD now = 0;
    // Another program (or a key) changed it meanwhile: that change stands.
    if (waveOutGetVolume(0, &now) == MMSYSERR_NOERROR && now == c.PreviewVolume)
        waveOutSetVolume(0, c.PreviewRestoreVolume);
}
