// The shared screen: run/screen is made when the phone starts, its state block filled
// from the profile (size, dpi, orientation, the switches), the memory black.
#include "core/device.h"
#include "screen/screen_device.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Creates the shared screen file when the phone starts and reports its size afterwards. Start
// checks the profile's size, maps a new file, and has Fill copy the profile into the state block.
// g_page stays null until the mapping succeeds, so callers of DeviceScreenPage must test for null.
// From then on the orientation is read from the page, because a turn changes the page and not the
// profile.
ScreenPage* g_page = nullptr;

// Accepts a code or degrees: 90 and 1 both give 1, 270 and 4 both give 4. Any other value, 3
// included, gives 0.
uint32_t OrientationCode(int value) {
    switch (value) {
    case 1:
    case 90:
        return 1;
    case 2:
    case 180:
        return 2;
    case 4:
    case 270:
        return 4;
    default:
        return 0;
    }
}

uint32_t Flag(const char* key, uint32_t fallback = 0) {
    return ProfileBool(g_device.profile, key, fallback != 0) ? 1 : 0;
}

uint32_t Number(const char* key, uint32_t fallback) {
    return (uint32_t)ProfileInt(g_device.profile, key, (int)fallback);
}

// "GX.dll = 0 | 1 | open-only" in [modules].
uint32_t GxMode() {
    // An unknown word such as "true" counts as 0.
    std::string v = ProfileValue(g_device.profile, "modules.GX.dll", "0");
    if (v == "open-only") return 2;
    if (v == "1" || v == "full" || v == "yes") return 1;
    return 0;
}

void Fill(ScreenPage* p) {
    const PhoneProfile& prof = g_device.profile;
    p->native_width = (uint32_t)prof.screen_width;
    p->native_height = (uint32_t)prof.screen_height;
    p->dpi = (uint32_t)prof.dpi;
    p->orientation = OrientationCode(prof.orientation);
    p->rotation_seq = 0;
    p->lost_seq = 0;
    auto& s = p->switches;
    // Either setting hides DirectDraw. The module entry falls back to 1, so a profile that names
    // neither key leaves it present.
    s[SW_DDRAW_ABSENT] = Flag("ddraw.absent") || !Flag("modules.ddraw.dll", 1);
    s[SW_DDRAW_CREATE_FAIL] = Flag("ddraw.create_fail");
    s[SW_DDRAW_COOP_FAIL] = Flag("ddraw.coop_fail");
    s[SW_DDRAW_CAPS] = Number("ddraw.caps", 0x100 | 0x80 | 0x40);
    s[SW_DDRAW_VIDMEM_FREE] = Number("ddraw.vidmem_free", 8u << 20);
    s[SW_DDRAW_SURFACE_FAIL] = Flag("ddraw.surface_fail");
    s[SW_DDRAW_LOCK_FAIL] = Flag("ddraw.lock_fail");
    s[SW_DDRAW_RESTORE_FAIL] = Flag("ddraw.restore_fail");
    s[SW_RAW_UNSUPPORTED] = Flag("raw.unsupported");
    s[SW_RAW_FORMAT] = Number("raw.format", 1);
    s[SW_RAW_PADDED] = Flag("raw.padded");
    s[SW_GDI_CREATEBITMAP_FAIL] = Flag("gdi.createbitmap_fail");
    s[SW_GDI_DIBSECTION_FAIL] = Flag("gdi.dibsection_fail");
    s[SW_GDI_NO_SCREEN_DC] = Flag("gdi.no_screen_dc");
    s[SW_GX] = GxMode();
    s[SW_CDS_FAIL] = Flag("cds.fail");
    // Version and magic go in after the other fields; the new file holds zeros here until then.
    p->version = SCREEN_PAGE_VERSION;
    p->magic = SCREEN_PAGE_MAGIC;
}

void Start(uint32_t) {
    const PhoneProfile& prof = g_device.profile;
    if (prof.screen_width <= 0 || prof.screen_height <= 0 || prof.screen_width > 4096 ||
        prof.screen_height > 4096) {
        DeviceLog("screen: the profile's size %dx%d is not usable", prof.screen_width,
                  prof.screen_height);
        return;
    }
    std::string path = g_device.folder + "/" + SCREEN_PAGE_FILE;
    size_t bytes = ScreenPageBytes((uint32_t)prof.screen_width, (uint32_t)prof.screen_height);
    // A new file each start: a program still mapping the old one keeps its own memory.
    unlink(path.c_str());
    // O_EXCL makes this fail if the unlink left the old file in place, rather than resize memory
    // another program may have mapped.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Growing the empty file fills it with zero bytes, which is the black picture.
    if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) {
        DeviceLog("screen: cannot create %s", path.c_str());
        if (fd >= 0) close(fd);
        return;
    }
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    if (m == MAP_FAILED) {
        DeviceLog("screen: cannot map %s", path.c_str());
        return;
    }
    g_page = (ScreenPage*)m;
    Fill(g_page);
    DeviceLog("screen %ux%u, orientation %u", g_page->native_width, g_page->native_height,
              g_page->orientation.load());
}

std::string Status() {
    if (!g_page) return "screen none\n";
    int32_t w, h;
    DeviceScreenUserSize(w, h);
    return "orientation " + std::to_string(g_page->orientation.load()) + " (" + std::to_string(w) +
           "x" + std::to_string(h) + ")\n" + "frames " +
           std::to_string(g_page->counters[CNT_FRAMES_PRESENTED].load()) + "\n";
}

DEVICE_HOOK(HOOK_START, 20, Start);
DEVICE_STATUS(Status);

} // namespace

ScreenPage* DeviceScreenPage() {
    return g_page;
}

// The size as the user sees it: a 240x320 profile gives 320x240 at orientation 1 or 4, and 240x320
// at 0 or 2. ScreenDeviceRotate calls this before and after storing the new orientation to get
// both sizes. Without a page the profile's size is returned unturned.
void DeviceScreenUserSize(int32_t& width, int32_t& height) {
    width = g_device.profile.screen_width;
    height = g_device.profile.screen_height;
    if (!g_page) return;
    uint32_t o = g_page->orientation.load();
    if (o == 1 || o == 4) {
        width = g_device.profile.screen_height;
        height = g_device.profile.screen_width;
    }
}
