#include "sound/sound_log.h"

#include "core/device.h"
#include "windows/windows.h"

#include <cstdio>

namespace {

std::vector<SoundEntry> g_log;

// A program that plays in a loop must not grow the phone without end.
constexpr size_t kLogLimit = 10000;

void Start(uint32_t) {
    g_log.clear();
}

DEVICE_HOOK(HOOK_START, 50, Start);

} // namespace

void SoundLogAdd(const SoundEntry& e) {
    char head[64];
    snprintf(head, sizeof head, "sound 0x%x ", e.pid);
    char tail[32];
    snprintf(tail, sizeof tail, " 0x%x", e.flags);
    JournalWrite(head + e.module + " " + JournalQuote(e.path) + tail);
    if (g_log.size() >= kLogLimit) g_log.erase(g_log.begin());
    g_log.push_back(e);
}

const std::vector<SoundEntry>& SoundLog() {
    return g_log;
}
