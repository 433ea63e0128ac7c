// The phone's log of sounds: every sound request of every program since the phone
// started, in order. The sound area's files add kinds and read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SoundKind : uint32_t {
    SOUND_PLAYED = 0,  // a file (or a wave image) played
    SOUND_DEFAULT = 1, // the file is missing: the default sound played
    SOUND_MISSING = 2, // the file is missing and SND_NODEFAULT: nothing played
    SOUND_STOPPED = 3, // a NULL argument stopped what played
    SOUND_REFUSED = 4, // SND_NOSTOP while another sound played: nothing played
    SOUND_CUT = 5,     // the sound that played was cut by a new one
    SOUND_BEEP = 6,    // MessageBeep; flags holds its type
    SOUND_TONE = 7,    // a tone pair: high, low, ms, flags the volume; never_done set when it hangs
};

struct SoundEntry {
    uint64_t tick = 0;
    uint32_t pid = 0;
    std::string module; // kept, as the program may be gone when the log is read
    SoundKind kind = SOUND_PLAYED;
    std::u16string path; // phone path; empty for a stop or a wave image
    uint32_t flags = 0;  // SND_* as the program gave them
    uint32_t high = 0, low = 0, ms = 0;
    bool never_done = false;
};

// Appends the entry and writes its journal line.
void SoundLogAdd(const SoundEntry& e);
const std::vector<SoundEntry>& SoundLog();
// Its lines as `devicectl sounds` prints them (play, refused, cut, stop, beep), and
// emptying it.
std::vector<std::string> SoundLogLines();
void SoundLogClear();
