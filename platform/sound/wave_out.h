// The wave output with the tone generator's event format (tag 0x3000): a buffer of
// events (delta ticks, message) where message 0x20VVFFFF starts a tone of FFFF hertz at
// volume VV and 0x30VVFFFF stops it. The phone logs each chord and the buffer is done
// once its phone time has passed; the callback then gets WOM_DONE on a thread of the
// program.
#pragma once

#include "base/types.h"

typedef HANDLE HWAVEOUT;
typedef UINT MMRESULT;

#define WAVE_MAPPER ((UINT)-1)
#define CALLBACK_FUNCTION 0x00030000u
#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_INVALPARAM 11u
#define WAVERR_BADFORMAT 32u
#define WAVERR_UNPREPARED 34u
#define WAVE_FORMAT_TONE_EVENTS 0x3000u
#define WHDR_DONE 0x1u
#define WHDR_PREPARED 0x2u
#define WOM_OPEN 0x3BB
#define WOM_CLOSE 0x3BC
#define WOM_DONE 0x3BD

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// The tone generator's format: the header and its two extra fields.
struct TONEWAVEFORMAT {
    WAVEFORMATEX wfx;
    DWORD dwUSecPerQuarterNote;
    DWORD dwTicksPerQuarterNote;
};

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

typedef void(CALLBACK* WAVECALLBACK)(HWAVEOUT out, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                                     DWORD_PTR param2);

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// Device 0 (or WAVE_MAPPER): the phone's wave volume, shared by every program; a handle:
// that output's own (starting as the phone's).
MMRESULT waveOutGetVolume(HWAVEOUT out, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT out, DWORD volume);
MMRESULT waveOutPrepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size);
// Ends what plays at once; a buffer that did not finish gets no WOM_DONE.
MMRESULT waveOutReset(HWAVEOUT out);
MMRESULT waveOutUnprepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size);
MMRESULT waveOutClose(HWAVEOUT out);
