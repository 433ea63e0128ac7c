// The page through which the device publishes its clock to every program.
// The device is the only writer; readers retry while seq is odd or changed.
#pragma once

#include <atomic>
#include <cstdint>

struct ClockPage {
    uint32_t magic;
    std::atomic<uint32_t> seq;
    uint32_t frozen;
    uint32_t reserved;
    uint64_t tick_base_ms; // the tick at host_base_ns
    int64_t host_base_ns;  // CLOCK_MONOTONIC when tick_base_ms was taken
    int64_t utc_base_ms;   // UTC (ms since 1970) at tick_base_ms
    int64_t local_offset_ms;
};

constexpr uint32_t CLOCK_PAGE_MAGIC = 0x4B4C4356; // "VCLK"
constexpr const char* CLOCK_PAGE_FILE = "run/clock";

struct ClockSnapshot {
    bool frozen;
    uint64_t tick_base_ms;
    int64_t host_base_ns;
    int64_t utc_base_ms;
    int64_t local_offset_ms;
};

int64_t ClockHostNowNs();
ClockSnapshot ClockPageRead(const ClockPage* page);
// Tick of a snapshot at host time now_ns.
uint64_t ClockSnapshotTick(const ClockSnapshot& s, int64_t now_ns);
// Universal time of a snapshot at host time now_ns.
int64_t ClockSnapshotUtc(const ClockSnapshot& s, int64_t now_ns);
