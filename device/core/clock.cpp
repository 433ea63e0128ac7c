// The device writes the clock page that every program reads.
#include "core/device.h"

#include "ipc/clock_page.h"

#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Keeps the phone's time as one snapshot: a base tick and a base UTC time tied to a host instant,
// plus a local offset and a frozen flag. Reads take the snapshot and work out the time from the
// host clock; changes go through Rebased, Write and then DeviceKick, so that parked requests are
// asked again. DeviceClockInit must run first to give the page its values.
ClockPage* g_page = nullptr;
ClockPage g_fallback; // when the page cannot be mapped (unit tests without a folder)

ClockPage* Page() {
    return g_page ? g_page : &g_fallback;
}

// A sequence lock: seq moves before and after the fields change, so a reader that sees it move
// knows its copy may mix old and new values.
void Write(const ClockSnapshot& s) {
    ClockPage* p = Page();
    p->seq.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_thread_fence(std::memory_order_release);
    p->frozen = s.frozen;
    p->tick_base_ms = s.tick_base_ms;
    p->host_base_ns = s.host_base_ns;
    p->utc_base_ms = s.utc_base_ms;
    p->local_offset_ms = s.local_offset_ms;
    std::atomic_thread_fence(std::memory_order_release);
    p->seq.fetch_add(1, std::memory_order_acq_rel);
}

ClockSnapshot Now() {
    return ClockPageRead(Page());
}

// Re-bases the clock at this instant so that changes apply from now on.
ClockSnapshot Rebased() {
    ClockSnapshot s = Now();
    int64_t now = ClockHostNowNs();
    uint64_t tick = ClockSnapshotTick(s, now);
    // Must come before tick_base_ms is replaced, as it needs the old base. With base tick 1000,
    // base UTC 50000 and current tick 1600, UTC becomes 50600.
    s.utc_base_ms += (int64_t)(tick - s.tick_base_ms);
    s.tick_base_ms = tick;
    s.host_base_ns = now;
    return s;
}
} // namespace

void DeviceClockInit(uint64_t booted_ms) {
    if (!g_device.folder.empty()) {
        std::string path = g_device.folder + "/" + CLOCK_PAGE_FILE;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0 && ftruncate(fd, 4096) == 0) {
            void* m = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (m != MAP_FAILED) g_page = (ClockPage*)m;
        }
        // The mapping stays valid after the descriptor is closed.
        if (fd >= 0) close(fd);
    }
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t t = ts.tv_sec;
    tm local;
    localtime_r(&t, &local);
    ClockSnapshot s;
    s.frozen = false;
    s.tick_base_ms = booted_ms;
    s.host_base_ns = ClockHostNowNs();
    s.utc_base_ms = (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
    s.local_offset_ms = (int64_t)local.tm_gmtoff * 1000;
    // A profile may fix the time zone so that screenshots compare.
    std::string tz = ProfileValue(g_device.profile, "clock.utc_offset_minutes", "");
    if (!tz.empty()) s.local_offset_ms = (int64_t)atoi(tz.c_str()) * 60000;
    Write(s);
    // Set last, so the magic never appears before the first snapshot is in place.
    Page()->magic = CLOCK_PAGE_MAGIC;
}

uint64_t DeviceTick() {
    return ClockSnapshotTick(Now(), ClockHostNowNs());
}

int64_t DeviceUtcMs() {
    return ClockSnapshotUtc(Now(), ClockHostNowNs());
}

int64_t DeviceLocalOffsetMs() {
    return Now().local_offset_ms;
}
bool DeviceClockFrozen() {
    return Now().frozen;
}

void DeviceClockFreeze(bool frozen) {
    ClockSnapshot s = Rebased();
    s.frozen = frozen;
    Write(s);
    DeviceKick();
}

void DeviceClockAdvance(uint64_t ms) {
    ClockSnapshot s = Rebased();
    s.tick_base_ms += ms;
    s.utc_base_ms += (int64_t)ms;
    Write(s);
    DeviceKick();
}

void DeviceClockSetLocal(int64_t local_ms) {
    ClockSnapshot s = Rebased();
    // Only wall time moves; ticks, and so deadlines, do not. At an offset of +2 hours, local 10:00
    // is stored as 08:00 UTC.
    s.utc_base_ms = local_ms - s.local_offset_ms;
    Write(s);
    DeviceKick();
}
