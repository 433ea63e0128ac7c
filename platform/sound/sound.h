// Sounds: the phone has no audio, so it records what programs play.
#pragma once

#include "base/types.h"

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u

// Plays the wave file at the phone path (NULL stops what plays). A missing file plays
// the default sound, or with SND_NODEFAULT nothing, and then the call fails. With
// SND_MEMORY the argument is a wave image in memory, not a path.
//
// A played file lasts its length when it is a readable PCM wave, else one second of phone
// time; with SND_NOSTOP while a sound plays the call fails and plays nothing, otherwise
// the new sound cuts the one playing.
BOOL sndPlaySoundW(LPCWSTR lpszSound, UINT fuSound);
// The system sound of that type (MB_OK, MB_ICONHAND, ...): 300 ms of phone time.
BOOL MessageBeep(UINT uType);

constexpr int SND_SCOPE_PROCESS = 1;
// "aygshell.dll" SndStop: stops the sound this program plays (as sndPlaySoundW(NULL, ...)).
HRESULT SndStop(int scope, void* reserved);

// ---- The sound profile of the shell ----
enum SND_EVENT { SND_EVENT_ALL = 0 };
enum SND_SOUNDTYPE { SND_SOUNDTYPE_ON = 0, SND_SOUNDTYPE_VIBRATE = 1, SND_SOUNDTYPE_NONE = 2 };

struct SNDFILEINFO {
    WCHAR szPathName[MAX_PATH];
    WCHAR szDisplayName[MAX_PATH];
    SND_SOUNDTYPE sstType;
};

// The type is the shell's "Mode" (HKEY_CURRENT_USER, the ShellOverrides key of the
// notifications: 0 on, 1 vibrate, 2 none), written through the registry so that its
// watchers hear of it; path and display name are the phone's, as last set. Only
// SND_EVENT_ALL.
HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* info);
HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* info, BOOL suppress_ui);
