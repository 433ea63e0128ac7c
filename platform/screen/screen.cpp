#include "screen/screen.h"

#include "ipc/link.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Mapping {
    std::mutex lock;
    uint32_t generation = 0;
    ScreenPage* page = nullptr;
};

// Made on first use (the layer may be asked for the screen during static initialisation)
// and never destroyed (global objects may still present at exit).
Mapping& State() {
    static Mapping* m = new Mapping;
    return *m;
}

ScreenPage* MapFolder(const std::string& folder) {
    if (folder.empty()) return nullptr;
    std::string path = folder + "/" + SCREEN_PAGE_FILE;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    ScreenPage* page = nullptr;
    struct stat st;
    if (fstat(fd, &st) == 0 && (size_t)st.st_size >= SCREEN_HEADER_BYTES) {
        void* m = mmap(nullptr, (size_t)st.st_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (m != MAP_FAILED) {
            page = (ScreenPage*)m;
            bool fits =
                ScreenPageBytes(page->native_width, page->native_height) <= (size_t)st.st_size;
            if (page->magic != SCREEN_PAGE_MAGIC || page->version != SCREEN_PAGE_VERSION || !fits) {
                munmap(m, (size_t)st.st_size);
                page = nullptr;
            }
        }
    }
    close(fd);
    return page;
}

// The phone's folder. Until a folder is set it is $VEYRA_DEVICE, read here directly: the
// screen is asked for during static initialisation (the dpi), when the link's own state
// may not be constructed yet.
std::string Folder(uint32_t generation) {
    if (generation == 1) {
        const char* env = getenv("VEYRA_DEVICE");
        return env ? env : "";
    }
    return LinkDeviceFolder();
}

} // namespace

ScreenPage* ScreenMap() {
    Mapping& m = State();
    std::lock_guard<std::mutex> hold(m.lock);
    uint32_t generation = LinkGeneration();
    // A folder that had no screen yet is looked at again: the device may have started since.
    if (m.generation != generation || !m.page) {
        m.page = MapFolder(Folder(generation));
        m.generation = generation;
    }
    return m.page;
}

ScreenView ScreenViewOf(uint16_t* native, int wn, int hn, uint32_t orientation) {
    const ptrdiff_t W = wn, H = hn;
    switch (orientation) {
    case 1: // native column = uy, row = Hn - 1 - ux
        return ScreenView{native + (H - 1) * W, -W, 1, hn, wn};
    case 2: // column = Wn - 1 - ux, row = Hn - 1 - uy
        return ScreenView{native + (H - 1) * W + (W - 1), -1, -W, wn, hn};
    case 4: // column = Wn - 1 - uy, row = ux
        return ScreenView{native + (W - 1), W, -1, hn, wn};
    default:
        return ScreenView{native, 1, W, wn, hn};
    }
}

bool ScreenCurrentView(ScreenView* view) {
    ScreenPage* page = ScreenMap();
    if (!page) return false;
    *view = ScreenViewOf(ScreenPagePixels(page), (int)page->native_width, (int)page->native_height,
                         page->orientation.load());
    return true;
}

bool ScreenUserViewSize(int* width, int* height) {
    ScreenView v;
    if (!ScreenCurrentView(&v)) return false;
    if (width) *width = v.width;
    if (height) *height = v.height;
    return true;
}

uint32_t ScreenOrientation() {
    ScreenPage* page = ScreenMap();
    return page ? page->orientation.load() : 0;
}

int ScreenDpi() {
    ScreenPage* page = ScreenMap();
    return page ? (int)page->dpi : -1;
}

uint32_t ScreenGetSwitch(ScreenSwitch which) {
    ScreenPage* page = ScreenMap();
    return page && which < SW_COUNT ? page->switches[which].load() : 0;
}

void ScreenSetSwitch(ScreenSwitch which, uint32_t value) {
    ScreenPage* page = ScreenMap();
    if (page && which < SW_COUNT) page->switches[which] = value;
}

void ScreenCount(ScreenCounter which) {
    ScreenPage* page = ScreenMap();
    if (page && which < CNT_COUNT) page->counters[which]++;
}

uint32_t ScreenCounterValue(ScreenCounter which) {
    ScreenPage* page = ScreenMap();
    return page && which < CNT_COUNT ? page->counters[which].load() : 0;
}
