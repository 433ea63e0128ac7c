// DirectDraw over the phone's screen: the one primary surface is the shared screen
// memory, described at each lock for the current orientation. A turn of the screen (or a
// test) marks every primary surface lost until RestoreAllSurfaces.
#include "ddraw/ddraw.h"

#include "screen/screen.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// The value of COM's CLASS_E_NOAGGREGATION, returned when a caller passes an outer object.
#define CLASS_E_NOAGGREGATION_DD ((HRESULT)0x80040110)

namespace {

// Counts DirectDraw objects and surfaces together; one object with two surfaces gives 3.
std::atomic<int> g_live{0};

// Declared early because the surface points to its owner. The surface's constructor and destructor
// use the owner's members, so they are defined after both types.
struct DirectDrawObject;

struct PrimarySurface final : RefCounted<IDirectDrawSurface> {
    DirectDrawObject* owner;
    uint32_t seen_lost; // the screen's lost sequence when last restored
    bool locked = false;

    explicit PrimarySurface(DirectDrawObject* o);
    ~PrimarySurface() override;
    // Any difference from the screen's sequence means lost. A surface that saw 4 is lost once the
    // page says 5, until RestoreAllSurfaces copies the 5. Without a screen page it is lost too.
    bool Lost() const {
        ScreenPage* page = ScreenMap();
        return !page || page->lost_seq.load() != seen_lost;
    }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) override {
        // Only the whole surface can be locked, so any rectangle is refused. A description larger
        // than DDSURFACEDESC is accepted.
        if (rect || !desc || desc->dwSize < sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
        // Comes before the busy check, so a surface still locked when the screen turns reports
        // lost, not busy.
        if (Lost()) return DDERR_SURFACELOST;
        if (ScreenGetSwitch(SW_DDRAW_LOCK_FAIL)) return DDERR_GENERIC;
        if (locked) return DDERR_SURFACEBUSY;
        ScreenView view;
        if (!ScreenCurrentView(&view)) return DDERR_SURFACELOST;
        desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_XPITCH | DDSD_PIXELFORMAT |
                        DDSD_LPSURFACE | DDSD_CAPS;
        desc->dwWidth = (DWORD)view.width;
        desc->dwHeight = (DWORD)view.height;
        // The steps count 16-bit pixels and the pitches count bytes, hence the factor 2: a y_step
        // of 480 gives a pitch of 960. The signs are kept, since a turned view can run backwards
        // through memory.
        desc->lXPitch = (LONG)(view.x_step * 2);
        desc->lPitch = (LONG)(view.y_step * 2);
        desc->lpSurface = view.origin;
        desc->ddpfPixelFormat =
            DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
        desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        // Two bytes per pixel: 480 by 800 gives 768000.
        desc->dwSurfaceSize = (DWORD)(view.width * view.height * 2);
        // Set only once nothing more can fail, so a Lock that returned an error needs no Unlock.
        locked = true;
        ScreenCount(CNT_DDRAW_LOCKS);
        return DD_OK;
    }
    // Does not ask whether the surface is lost, so a lock held while the screen turned can still
    // be given back. Nothing is copied here, because the caller drew straight into the screen
    // memory.
    HRESULT Unlock(LPRECT) override {
        if (!locked) return DDERR_NOTLOCKED;
        locked = false;
        ScreenCount(CNT_DDRAW_UNLOCKS);
        ScreenCount(CNT_FRAMES_PRESENTED);
        return DD_OK;
    }
    HRESULT IsLost() override {
        ScreenCount(CNT_DDRAW_ISLOST);
        return Lost() ? DDERR_SURFACELOST : DD_OK;
    }
};

// The surfaces hold references to this object, while its list holds plain pointers to them.
// References both ways would keep them all alive for good.
struct DirectDrawObject final : RefCounted<IDirectDraw> {
    // Guards surfaces, which surfaces join and leave in their constructor and destructor while
    // RestoreAllSurfaces walks the list.
    std::mutex lock;
    std::vector<PrimarySurface*> surfaces;
    HWND window = 0;
    DWORD cooperation = 0;

    DirectDrawObject() { g_live++; }
    ~DirectDrawObject() override { g_live--; }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT SetCooperativeLevel(HWND w, DWORD flags) override {
        if (ScreenGetSwitch(SW_DDRAW_COOP_FAIL)) return DDERR_GENERIC;
        window = w;
        cooperation = flags;
        return DD_OK;
    }
    HRESULT GetCaps(LPDDCAPS driver, LPDDCAPS emulation) override {
        // Either description may be null, but not both. Both sizes are checked before anything is
        // written, so a refused call changes neither.
        if ((!driver && !emulation) || (driver && driver->dwSize < sizeof(DDCAPS)) ||
            (emulation && emulation->dwSize < sizeof(DDCAPS)))
            return DDERR_INVALIDPARAMS;
        if (driver) {
            *driver = DDCAPS{sizeof(DDCAPS),
                             0,
                             {ScreenGetSwitch(SW_DDRAW_CAPS)},
                             8u << 20,
                             ScreenGetSwitch(SW_DDRAW_VIDMEM_FREE)};
        }
        if (emulation) *emulation = DDCAPS{sizeof(DDCAPS), 0, {0}, 0, 0};
        return DD_OK;
    }
    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out,
                          IUnknown* outer) override {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION_DD;
        const DWORD memory = DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY;
        // The caller must ask for a primary surface and name at least one kind of memory; either
        // kind, or both, will do.
        if (!desc || desc->dwSize < sizeof(DDSURFACEDESC) || !(desc->dwFlags & DDSD_CAPS) ||
            !(desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) || !(desc->ddsCaps.dwCaps & memory))
            return DDERR_INVALIDPARAMS;
        if (!ScreenMap()) return DDERR_GENERIC;
        if (ScreenGetSwitch(SW_DDRAW_SURFACE_FAIL)) return DDERR_OUTOFMEMORY;
        *out = new PrimarySurface(this);
        return DD_OK;
    }
    HRESULT RestoreAllSurfaces() override {
        // Counted before the checks, so failed attempts are included.
        ScreenCount(CNT_DDRAW_RESTORES);
        // Returns before any seen_lost is updated, so the surfaces stay lost after a failed
        // restore.
        if (ScreenGetSwitch(SW_DDRAW_RESTORE_FAIL)) return DDERR_GENERIC;
        ScreenPage* page = ScreenMap();
        if (!page) return DDERR_GENERIC;
        std::lock_guard<std::mutex> hold(lock);
        for (PrimarySurface* s : surfaces)
            s->seen_lost = page->lost_seq.load();
        return DD_OK;
    }
};

// A surface keeps its DirectDraw object alive and is restored through it.
PrimarySurface::PrimarySurface(DirectDrawObject* o) : owner(o) {
    ScreenPage* page = ScreenMap();
    // Starting from the current sequence makes a new surface usable at once, however many turns
    // came before it.
    seen_lost = page ? page->lost_seq.load() : 0;
    owner->AddRef();
    {
        std::lock_guard<std::mutex> hold(owner->lock);
        owner->surfaces.push_back(this);
    }
    g_live++;
}

PrimarySurface::~PrimarySurface() {
    {
        // The inner block lets go of the mutex before Release below, which may delete the owner
        // and the mutex with it.
        std::lock_guard<std::mutex> hold(owner->lock);
        auto& v = owner->surfaces;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Gives back the reference taken in the constructor; if the program has already released the
    // object, this destroys it.
    owner->Release();
    g_live--;
}

} // namespace

HRESULT DirectDrawCreate(LPGUID guid, LPDIRECTDRAW* out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (guid) return DDERR_INVALIDPARAMS; // only the display's own driver
    if (outer) return CLASS_E_NOAGGREGATION_DD;
    // Without screen memory there is nothing to draw on, so creation fails here and not at the
    // first lock.
    if (!ScreenMap() || ScreenGetSwitch(SW_DDRAW_CREATE_FAIL)) return DDERR_GENERIC;
    *out = new DirectDrawObject;
    return DD_OK;
}

int DirectDrawLiveObjects() {
    return g_live.load();
}
