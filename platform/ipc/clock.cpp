/*
 * Tells the phone's time by adding elapsed host time to bases published in a shared page. A getter
 * first copies the bases into a snapshot and derives its value from that copy, so one call never
 * mixes two states of the clock. The page is mapped on first use and again when the link's
 * generation changes; without a page, bases taken from the host stand in.
 */
#include "ipc/clock.h"

#include "ipc/clock_page.h"
#include "ipc/link.h"

#include <ctime>
#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

int64_t ClockHostNowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

ClockSnapshot ClockPageRead(const ClockPage* page) {
    ClockSnapshot s;
    for (;;) {
        uint32_t a = page->seq.load(std::memory_order_acquire);
        if (a & 1) continue;
        s.frozen = page->frozen != 0;
        s.tick_base_ms = page->tick_base_ms;
        s.host_base_ns = page->host_base_ns;
        s.utc_base_ms = page->utc_base_ms;
        s.local_offset_ms = page->local_offset_ms;
        // The fence keeps the field reads ahead of the second load of seq; the same even value
        // then means no write overlapped the copy.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (page->seq.load(std::memory_order_relaxed) == a) return s;
    }
}

// Only whole milliseconds count: base tick 5000 with 2,500,000 ns elapsed gives 5002. A host time
// at or before the base yields the base itself.
uint64_t ClockSnapshotTick(const ClockSnapshot& s, int64_t now_ns) {
    if (s.frozen || now_ns <= s.host_base_ns) return s.tick_base_ms;
    return s.tick_base_ms + (uint64_t)((now_ns - s.host_base_ns) / 1000000);
}

int64_t ClockSnapshotUtc(const ClockSnapshot& s, int64_t now_ns) {
    return s.utc_base_ms + (int64_t)(ClockSnapshotTick(s, now_ns) - s.tick_base_ms);
}

namespace {

std::mutex g_map_lock;
// Starts at 0 while the link's counter starts at 1, so the first snapshot maps.
std::atomic<uint32_t> g_mapped_generation{0};
const ClockPage* g_page = nullptr;
ClockSnapshot g_local; // without a phone: a clock of this process alone

void MapPage() {
    if (g_page) munmap((void*)g_page, sizeof(ClockPage));
    g_page = nullptr;
    std::string folder = LinkDeviceFolder();
    if (!folder.empty()) {
        int fd = open((folder + "/" + CLOCK_PAGE_FILE).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            void* p = mmap(nullptr, sizeof(ClockPage), PROT_READ, MAP_SHARED, fd, 0);
            close(fd);
            if (p != MAP_FAILED && ((const ClockPage*)p)->magic == CLOCK_PAGE_MAGIC)
                g_page = (const ClockPage*)p;
        }
    }
    // UTC is read from the host once and then advances with the monotonic clock, so later changes
    // of the host's wall clock do not show.
    if (!g_page) {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        time_t now = ts.tv_sec;
        tm local;
        localtime_r(&now, &local);
        g_local.frozen = false;
        g_local.tick_base_ms = 0;
        g_local.host_base_ns = ClockHostNowNs();
        g_local.utc_base_ms = (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
        g_local.local_offset_ms = (int64_t)local.tm_gmtoff * 1000;
    }
}

ClockSnapshot Snapshot() {
    uint32_t generation = LinkGeneration();
    if (g_mapped_generation.load(std::memory_order_acquire) != generation) {
        std::lock_guard<std::mutex> lock(g_map_lock);
        // Checked again under the lock, since another thread may have mapped while this one
        // waited.
        if (g_mapped_generation.load() != generation) {
            MapPage();
            g_mapped_generation.store(generation, std::memory_order_release);
        }
    }
    return g_page ? ClockPageRead(g_page) : g_local;
}

} // namespace

uint64_t ClockTickMs() {
    return ClockSnapshotTick(Snapshot(), ClockHostNowNs());
}

int64_t ClockUtcMs() {
    return ClockSnapshotUtc(Snapshot(), ClockHostNowNs());
}

int64_t ClockLocalOffsetMs() {
    return Snapshot().local_offset_ms;
}

bool ClockFrozen() {
    return Snapshot().frozen;
}
