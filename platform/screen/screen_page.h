// The phone's screen as every program and the device share it: one file, run/screen in
// the device folder, mapped by each process. A small state block (orientation, the test
// switches, counters) is followed by the native screen memory: Wn × Hn RGB565 pixels,
// row after row from the top, no padding. What is in memory is what the screen shows.
#pragma once

#include <atomic>
#include <cstdint>

// Switches for the failure paths of the display set-up; set from the profile when the
// device starts and changed by tests at any time.
enum ScreenSwitch : uint32_t {
    SW_DDRAW_ABSENT = 0,
    SW_DDRAW_CREATE_FAIL,
    SW_DDRAW_COOP_FAIL,
    SW_DDRAW_CAPS,        // the capability bits GetCaps reports
    SW_DDRAW_VIDMEM_FREE, // bytes of free video memory GetCaps reports
    SW_DDRAW_SURFACE_FAIL,
    SW_DDRAW_LOCK_FAIL,
    SW_DDRAW_RESTORE_FAIL,
    SW_RAW_UNSUPPORTED,
    SW_RAW_FORMAT, // 1 RGB565, 2 RGB555, anything else a format no program knows
    SW_RAW_PADDED, // the escape reports rows 64 bytes longer than they are
    SW_GDI_CREATEBITMAP_FAIL,
    SW_GDI_DIBSECTION_FAIL,
    SW_GDI_NO_SCREEN_DC,
    SW_GX,       // 0 absent, 1 both exports, 2 GXOpenInput only
    SW_CDS_FAIL, // the display-settings query fails
    SW_COUNT
};

// Counters for tests (never reset while the device runs).
enum ScreenCounter : uint32_t {
    CNT_DDRAW_LOCKS = 0,
    CNT_DDRAW_UNLOCKS,
    CNT_DDRAW_RESTORES,
    CNT_DDRAW_ISLOST,
    CNT_GDI_SCREEN_BLITS, // BitBlt calls that wrote to the screen
    CNT_ALLKEYS_CALLS,
    CNT_GX_OPEN_CALLS,
    CNT_GX_CLOSE_CALLS,
    // A finished write to the screen: a GDI blit, fill, text or picture drawn on it, a
    // DirectDraw primary unlock. Tests wait on it for "the frame is on the screen".
    // Writes through the raw frame buffer have no such moment and are not counted.
    CNT_FRAMES_PRESENTED,
    CNT_COUNT
};

constexpr uint32_t SCREEN_PAGE_MAGIC = 0x4E524353; // "SCRN"
constexpr uint32_t SCREEN_PAGE_VERSION = 1;
constexpr uint32_t SCREEN_HEADER_BYTES = 4096;
constexpr const char* SCREEN_PAGE_FILE = "run/screen";

struct ScreenPage {
    uint32_t magic;
    uint32_t version;
    uint32_t native_width;  // Wn
    uint32_t native_height; // Hn
    uint32_t dpi;
    std::atomic<uint32_t> orientation;  // 0, 1, 2 or 4; written by the device only
    std::atomic<uint32_t> rotation_seq; // bumped by every rotation
    std::atomic<uint32_t> lost_seq;     // bumped to mark every primary surface lost
    std::atomic<uint32_t> switches[SW_COUNT];
    std::atomic<uint32_t> counters[CNT_COUNT];
};
static_assert(sizeof(ScreenPage) <= SCREEN_HEADER_BYTES, "the state block fits its page");

inline uint16_t* ScreenPagePixels(ScreenPage* page) {
    return (uint16_t*)((uint8_t*)page + SCREEN_HEADER_BYTES);
}

inline size_t ScreenPageBytes(uint32_t width, uint32_t height) {
    return SCREEN_HEADER_BYTES + (size_t)width * height * 2;
}
