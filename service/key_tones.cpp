// The emergency dialer's key tones: the key's DTMF pair through the wave output's tone
// generator. The main thread waits for the tone, but never longer than a second: an
// output that never reports the end must not stop the service.
#include "key_tones.h"

#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "sound/wave_out.h"

namespace {

constexpr DWORD kToneWaitMs = 1000;

struct TonePair {
    WPARAM code;
    DWORD low, high;
};

// The low tone follows the key's row and the high tone its column: '5' is in the second row and
// middle column, giving 770 and 1336 Hz.
constexpr TonePair kTones[] = {
    {'1', 697, 1209}, {'2', 697, 1336}, {'3', 697, 1477}, {'4', 770, 1209},
    {'5', 770, 1336}, {'6', 770, 1477}, {'7', 852, 1209}, {'8', 852, 1336},
    {'9', 852, 1477}, {'w', 941, 1209}, {'0', 941, 1336}, {'x', 941, 1477},
};

} // namespace

// For an unknown code both outputs are left as they were.
bool DtmfPair(WPARAM code, DWORD* high, DWORD* low) {
    for (const TonePair& t : kTones)
        if (t.code == code) {
            *high = t.high;
            *low = t.low;
            return true;
        }
    return false;
}

void CALLBACK DtmfWaveCallback(HWAVEOUT, UINT msg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (msg == WOM_DONE && g_service.KeyToneEvent) SetEvent(g_service.KeyToneEvent);
}

int PlayTonePair(DWORD high, DWORD low) {
    ServiceGlobals& g = g_service;
    TONEWAVEFORMAT format{};
    format.wfx.wFormatTag = WAVE_FORMAT_TONE_EVENTS;
    format.wfx.nChannels = 1;
    format.wfx.nBlockAlign = 8;
    format.wfx.cbSize = 10;
    // 100000 microseconds divided by 10 ticks makes one tick 10 ms, the unit of the delays in the
    // event list.
    format.dwUSecPerQuarterNote = 100000;
    format.dwTicksPerQuarterNote = 10;
    HWAVEOUT out = 0;
    if (waveOutOpen(&out, WAVE_MAPPER, &format.wfx, (DWORD_PTR)DtmfWaveCallback, 0,
                    CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return -1;
    DWORD volume = 0;
    waveOutGetVolume(0, &volume);
    // Halves the left channel's volume and uses it for both sides: 0x8000 becomes 0x40004000.
    DWORD half = (volume & 0xFFFF) >> 1;
    waveOutSetVolume(out, half | (half << 16));
    // Pairs of delay and event: both tones start at once and both stop after 5 ticks, 50 ms later.
    // The frequency fills the low 16 bits, so 697 Hz starts as 0x207F02B9.
    DWORD events[8] = {
        0, 0x207F0000u | high, 0, 0x207F0000u | low, 5, 0x307F0000u | high, 0, 0x307F0000u | low,
    };
    WAVEHDR header{};
    header.lpData = (LPSTR)events;
    header.dwBufferLength = sizeof events;
    // A signal left from an earlier tone would end the wait below at once.
    if (g.KeyToneEvent) ResetEvent(g.KeyToneEvent);
    waveOutPrepareHeader(out, &header, sizeof header);
    if (waveOutWrite(out, &header, sizeof header) == MMSYSERR_NOERROR) {
        if (!g.KeyToneEvent || WaitForSingleObject(g.KeyToneEvent, kToneWaitMs) != WAIT_OBJECT_0) {
            DebugLog(u"Key tone not done");
            // The header and events live on this stack frame, so the output must give them back
            // before the function returns. The reset also reports the buffer as done, hence the
            // ResetEvent afterwards.
            waveOutReset(out);
        }
    }
    if (g.KeyToneEvent) ResetEvent(g.KeyToneEvent);
    waveOutUnprepareHeader(out, &header, sizeof header);
    waveOutClose(out);
    return 0;
}

void PlayDtmfTone(WPARAM code) {
    DWORD high = 0, low = 0;
    if (DtmfPair(code, &high, &low)) PlayTonePair(high, low);
}
