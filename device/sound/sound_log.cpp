/*
 * Keeps the sound requests in memory, oldest first, and turns them into text on demand.
 * SoundLogAdd stores every entry and also journals some kinds, while SoundLogLines later formats
 * the stored entries and asks the sound state for the wave volume at a beep's times. All of it
 * works on one vector, which is emptied at phone start or by SoundLogClear and loses its oldest
 * entry when full.
 */
#include "sound/sound_log.h"
#include "sound/sound_state.h"

#include "core/device.h"
#include "windows/windows.h"

#include <cstdio>

#include "sound/sound.h"
#include "text/utf.h"

namespace {

std::vector<SoundEntry> g_log;

// A program that plays in a loop must not grow the phone without end.
constexpr size_t kLogLimit = 10000;

void Start(uint32_t) {
    g_log.clear();
}

DEVICE_HOOK(HOOK_START, 50, Start);

} // namespace

// Tones get a "tone" journal line; cuts, refusals and beeps are stored without one; the remaining
// kinds, a stop included, get a "sound" line. Each branch trims before it appends, so a new branch
// must do the same to keep the limit.
void SoundLogAdd(const SoundEntry& e) {
    if (e.kind == SOUND_TONE) {
        char line[160];
        // A module name too long for the buffer is cut short by snprintf, and the fields after it
        // are lost from the line.
        snprintf(line, sizeof line, "tone %s %u+%u %u 0x%X%s", e.module.c_str(), e.high, e.low,
                 e.ms, e.flags, e.never_done ? " never-done" : "");
        JournalWrite(line);
        if (g_log.size() >= kLogLimit) g_log.erase(g_log.begin());
        g_log.push_back(e);
        return;
    }
    if (e.kind == SOUND_CUT || e.kind == SOUND_REFUSED || e.kind == SOUND_BEEP) {
        if (g_log.size() >= kLogLimit) g_log.erase(g_log.begin());
        g_log.push_back(e);
        return;
    }
    char head[64];
    snprintf(head, sizeof head, "sound 0x%x ", e.pid);
    char tail[32];
    snprintf(tail, sizeof tail, " 0x%x", e.flags);
    JournalWrite(head + e.module + " " + JournalQuote(e.path) + tail);
    if (g_log.size() >= kLogLimit) g_log.erase(g_log.begin());
    g_log.push_back(e);
}

// This is the live log, not a copy: a later add or clear can invalidate references and iterators
// taken from it.
const std::vector<SoundEntry>& SoundLog() {
    return g_log;
}

namespace {

std::string FlagWords(uint32_t flags) {
    // Synchronous play has no bit of its own to test, so it is the absence of SND_ASYNC. SND_ASYNC
    // with SND_LOOP gives "async loop".
    std::string words = (flags & SND_ASYNC) ? "async" : "sync";
    if (flags & SND_NODEFAULT) words += " nodefault";
    if (flags & SND_MEMORY) words += " memory";
    if (flags & SND_LOOP) words += " loop";
    if (flags & SND_NOSTOP) words += " nostop";
    return words;
}

} // namespace

// Entries of kind SOUND_DEFAULT and SOUND_MISSING give no line, so there can be fewer lines than
// entries.
std::vector<std::string> SoundLogLines() {
    std::vector<std::string> lines;
    for (const SoundEntry& e : g_log) {
        std::string head = std::to_string(e.tick) + " ";
        std::string path = "\"" + Utf16ToUtf8(e.path) + "\"";
        switch (e.kind) {
        case SOUND_PLAYED:
            lines.push_back(head + "play " + e.module + " " + path + " " + FlagWords(e.flags));
            break;
        case SOUND_REFUSED:
            lines.push_back(head + "refused " + e.module + " " + path);
            break;
        case SOUND_CUT:
            lines.push_back(head + "cut " + e.module + " " + path);
            break;
        case SOUND_STOPPED:
            lines.push_back(head + "stop " + e.module);
            break;
        case SOUND_BEEP: {
            // The wave volume at the beep's start and at its end: a beep plays on its own,
            // so a volume put back at once is the volume it sounds at.
            char wave[48];
            // For a beep at tick 1000 with ms 200, the volumes are those at ticks 1000 and 1200.
            snprintf(wave, sizeof wave, " wave 0x%08X 0x%08X", SoundWaveVolumeAt(e.tick),
                     SoundWaveVolumeAt(e.tick + e.ms));
            lines.push_back(head + "beep " + e.module + " " + std::to_string(e.flags) + wave);
            break;
        }
        case SOUND_TONE: {
            char tone[128];
            snprintf(tone, sizeof tone, "tone %s %u+%u %u 0x%X%s", e.module.c_str(), e.high, e.low,
                     e.ms, e.flags, e.never_done ? " never-done" : "");
            lines.push_back(head + tone);
            break;
        }
        default: // a missing file plays nothing
            break;
        }
    }
    return lines;
}

void SoundLogClear() {
    g_log.clear();
}
