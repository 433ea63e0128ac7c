// The wave output: tone-generator buffers only. The phone logs each chord and says
// whether the output ever ends; a thread of this program waits the chord's phone time
// and then calls the program back with WOM_DONE.
#include "sound/wave_out.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "kernel/thread.h"
#include "sound/sound_ops.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One open output, shared by the map and the threads that wait for its buffers. The callback,
// instance and tempo are set before the output enters the map and do not change after, so they may
// be read without the lock; volume and generation need it.
struct Output {
    WAVECALLBACK callback = nullptr;
    DWORD_PTR instance = 0;
    DWORD us_per_quarter = 0, ticks_per_quarter = 0;
    DWORD volume = 0;
    std::mutex lock;
    uint32_t generation = 0; // a reset or close ends the buffers in flight
};

// Guards g_outputs and g_next. It is released before an Output's own lock is taken, so the two are
// not held together; keep it so to rule out a deadlock.
std::mutex g_lock;
std::map<HWAVEOUT, std::shared_ptr<Output>> g_outputs;
HWAVEOUT g_next = 0x5A000001;

// Returns a counted copy, so the output outlives a waveOutClose on another thread while the caller
// still uses it.
std::shared_ptr<Output> Find(HWAVEOUT h) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_outputs.find(h);
    return it == g_outputs.end() ? nullptr : it->second;
}

// The reply's first word is skipped; the second says whether opening is allowed and the third is
// the volume. The volume is stored even when opening is refused, but not when the link call fails.
bool WaveOpenAllowed(DWORD* device_volume) {
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SOUND_WAVE_OPEN, WireWriter{}, reply)) return false;
    WireReader r = WireReaderOf(reply);
    WireGetU32(r);
    uint32_t allowed = WireGetU32(r);
    *device_volume = WireGetU32(r);
    return r.ok && allowed;
}

// The chord of a buffer: the first two tones started and the time until they stop.
struct Chord {
    DWORD high = 0, low = 0;
    uint64_t ticks = 0;
};

// Adds up the deltas to get each event's time and measures from the first start to the first later
// stop. With starts at 0 and 0 and stops at 480 and 480, ticks is 480. Without a stop it stays 0.
// Further tones are counted but not kept.
Chord ReadChord(const WAVEHDR* h) {
    Chord c;
    const DWORD* words = (const DWORD*)h->lpData;
    // An event is two DWORDs, 8 bytes; a last incomplete event is left out.
    size_t n = h->dwBufferLength / 8;
    uint64_t now = 0, started = 0;
    int tones = 0;
    for (size_t i = 0; i < n; i++) {
        DWORD delta = words[2 * i], msg = words[2 * i + 1];
        now += delta;
        // The top byte is the command and the low 16 bits the tone: 0x207F01B8 starts 0x01B8, 440
        // hertz. The volume byte between them is not used.
        DWORD cmd = msg >> 24;
        if (cmd == 0x20) {
            if (tones == 0)
                c.high = msg & 0xFFFF, started = now;
            else if (tones == 1)
                c.low = msg & 0xFFFF;
            tones++;
        } else if (cmd == 0x30 && tones && c.ticks == 0) {
            c.ticks = now - started;
        }
    }
    return c;
}

} // namespace

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    if (!out || !format) return MMSYSERR_INVALPARAM;
    *out = 0;
    if (device != WAVE_MAPPER && device != 0) return MMSYSERR_BADDEVICEID;
    // cbSize must cover the two extra fields before the cast below may read them.
    if (format->wFormatTag != WAVE_FORMAT_TONE_EVENTS || format->cbSize < 2 * sizeof(DWORD))
        return WAVERR_BADFORMAT;
    const TONEWAVEFORMAT* tone = (const TONEWAVEFORMAT*)format;
    // waveOutWrite divides by this value, so zero is turned away here.
    if (!tone->dwTicksPerQuarterNote) return WAVERR_BADFORMAT;
    DWORD device_volume = 0;
    if (!WaveOpenAllowed(&device_volume)) return MMSYSERR_NODRIVER;
    auto o = std::make_shared<Output>();
    // The flag has two bits and both must be set. Otherwise the callback stays null and a finished
    // buffer is only marked WHDR_DONE.
    if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION) o->callback = (WAVECALLBACK)callback;
    o->instance = instance;
    o->us_per_quarter = tone->dwUSecPerQuarterNote;
    o->ticks_per_quarter = tone->dwTicksPerQuarterNote;
    o->volume = device_volume;
    std::lock_guard<std::mutex> lock(g_lock);
    *out = g_next++;
    g_outputs[*out] = o;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT out, DWORD* volume) {
    if (!volume) return MMSYSERR_INVALPARAM;
    if (out == 0 || out == (HWAVEOUT)WAVE_MAPPER) {
        DWORD v = 0;
        if (!WaveOpenAllowed(&v)) {
            // The volume is readable even while opening fails.
            std::vector<uint8_t> reply;
            if (!LinkCall(OP_SOUND_WAVE_OPEN, WireWriter{}, reply)) return MMSYSERR_NODRIVER;
            WireReader r = WireReaderOf(reply);
            WireGetU32(r);
            WireGetU32(r);
            v = WireGetU32(r);
        }
        *volume = v;
        return MMSYSERR_NOERROR;
    }
    auto o = Find(out);
    if (!o) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> lock(o->lock);
    *volume = o->volume;
    return MMSYSERR_NOERROR;
}

// Setting the phone's volume leaves open outputs as they are, since each copied it when it opened.
// A handle's new volume counts from its next waveOutWrite.
MMRESULT waveOutSetVolume(HWAVEOUT out, DWORD volume) {
    if (out == 0 || out == (HWAVEOUT)WAVE_MAPPER) {
        WireWriter w;
        WirePutU32(w, volume);
        std::vector<uint8_t> reply;
        return LinkCall(OP_SOUND_WAVE_VOLUME, w, reply) ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
    }
    auto o = Find(out);
    if (!o) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> lock(o->lock);
    o->volume = volume;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size) {
    if (!Find(out)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // Clearing WHDR_DONE lets a header that has already played be used again.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size) {
    auto o = Find(out);
    if (!o) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    Chord c = ReadChord(header);
    uint32_t generation;
    DWORD volume;
    {
        // The generation is read before the phone is called, so a reset that comes during the call
        // already ends this buffer. The lock is not held over the link call.
        std::lock_guard<std::mutex> lock(o->lock);
        generation = o->generation;
        volume = o->volume;
    }
    // Multiplied first, in 64 bits, to keep precision: 480 ticks at 500000 us and 480 ticks a
    // quarter last 500 ms.
    DWORD ms = (DWORD)(c.ticks * o->us_per_quarter / o->ticks_per_quarter / 1000);
    WireWriter w;
    WirePutU32(w, c.high);
    WirePutU32(w, c.low);
    WirePutU32(w, ms);
    WirePutU32(w, volume);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SOUND_TONE, w, reply)) return MMSYSERR_NODRIVER;
    WireReader r = WireReaderOf(reply);
    WireGetU32(r);
    bool done = WireGetU32(r) != 0;
    if (!r.ok) return MMSYSERR_ERROR;
    // The phone says this output never ends: the write succeeds, but no WHDR_DONE or WOM_DONE
    // follows.
    if (!done) return MMSYSERR_NOERROR;
    // The thread keeps the output alive through o but holds header as a bare pointer, so the
    // program must keep the header until WOM_DONE or until a reset or close has returned.
    std::thread([o, out, header, generation, ms] {
        Sleep(ms);
        std::unique_lock<std::mutex> lock(o->lock);
        if (o->generation != generation) return;
        header->dwFlags |= WHDR_DONE;
        WAVECALLBACK cb = o->callback;
        DWORD_PTR instance = o->instance;
        // The callback may call waveOutWrite or waveOutReset on this output, which take the same
        // lock; holding it here would deadlock.
        lock.unlock();
        if (cb) cb(out, WOM_DONE, instance, (DWORD_PTR)header, 0);
    }).detach();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT out) {
    auto o = Find(out);
    if (!o) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> lock(o->lock);
    // A buffer written at generation 0 wakes, finds 1 and leaves without touching its header.
    o->generation++;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size) {
    if (!Find(out)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT out) {
    std::shared_ptr<Output> o;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_outputs.find(out);
        if (it == g_outputs.end()) return MMSYSERR_INVALHANDLE;
        o = it->second;
        g_outputs.erase(it);
    }
    // The output has left the map, so no new write finds it; the new generation silences the
    // threads still waiting.
    std::lock_guard<std::mutex> lock(o->lock);
    o->generation++;
    return MMSYSERR_NOERROR;
}
