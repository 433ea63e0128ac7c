// DirectDraw over the phone's screen: the primary surface's description in every
// orientation, lost surfaces after a turn, the failure switches and reference counts.
#include "ddraw/ddraw.h"
#include "process/modules.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a phone of its own, so switches set and turns made in one test do not reach the
// next.
struct DirectDrawOnPhone : ::testing::Test {
    ScopedTestPhone phone;
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* surface = nullptr;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        // DirectDrawCreate fails while the screen memory is not mapped, so the set-up waits for
        // it.
        ASSERT_TRUE(WaitFor([] { return ScreenMap() != nullptr; }));
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    }
    // Runs after every test and so checks each for leaks. A test that releases dd or surface
    // itself must set the pointer to null, or it would be released twice.
    void TearDown() override {
        if (surface) surface->Release();
        if (dd) dd->Release();
        EXPECT_EQ(DirectDrawLiveObjects(), 0);
    }
    // Fills in the least that CreateSurface accepts: the size, the caps flag, the primary bit and
    // one kind of memory.
    HRESULT Create() {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
        return dd->CreateSurface(&desc, &surface, nullptr);
    }
};

// A plain TEST without the fixture, so no phone is started. The out pointer must be null after the
// failure.
TEST(DirectDraw, NothingWithoutAPhone) {
    IDirectDraw* dd = nullptr;
    EXPECT_NE(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    EXPECT_EQ(dd, nullptr);
}

TEST_F(DirectDrawOnPhone, TheLibraryExportsItsFactory) {
    HMODULE m = LoadLibraryW(u"ddraw.dll");
    ASSERT_NE(m, 0u);
    EXPECT_EQ((void*)GetProcAddressW(m, u"DirectDrawCreate"), (void*)&DirectDrawCreate);
    FreeLibrary(m);
}

TEST_F(DirectDrawOnPhone, CapsAndTheirSwitches) {
    DDCAPS drv{}, hel{};
    drv.dwSize = hel.dwSize = sizeof(DDCAPS);
    ASSERT_EQ(dd->GetCaps(&drv, &hel), DD_OK);
    // Primary, system memory and video memory together: 0x40 + 0x80 + 0x100 = 0x1C0.
    EXPECT_EQ(drv.ddsCaps.dwCaps, 0x1C0u);
    EXPECT_EQ(drv.dwVidMemFree, 8u << 20);
    // The switches are read at each GetCaps, so they change the answers of an object that already
    // exists.
    ScreenSetSwitch(SW_DDRAW_CAPS, 0x80);
    ScreenSetSwitch(SW_DDRAW_VIDMEM_FREE, 1000);
    ASSERT_EQ(dd->GetCaps(&drv, &hel), DD_OK);
    EXPECT_EQ(drv.ddsCaps.dwCaps, 0x80u);
    EXPECT_EQ(drv.dwVidMemFree, 1000u);
    // Smaller than DDCAPS, whose five 4-byte fields take 20 bytes, so the call is refused.
    drv.dwSize = 4;
    EXPECT_NE(dd->GetCaps(&drv, nullptr), DD_OK);

    ScreenSetSwitch(SW_DDRAW_COOP_FAIL, 1);
    EXPECT_NE(dd->SetCooperativeLevel(0, 0), DD_OK);
    ScreenSetSwitch(SW_DDRAW_SURFACE_FAIL, 1);
    EXPECT_NE(Create(), DD_OK);
    // CreateSurface clears its out pointer before it checks the switch, so TearDown finds nothing
    // to release.
    EXPECT_EQ(surface, nullptr);
    ScreenSetSwitch(SW_DDRAW_CREATE_FAIL, 1);
    IDirectDraw* other = nullptr;
    EXPECT_NE(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);
}

// The description at each orientation addresses the one native memory, user view first.
TEST_F(DirectDrawOnPhone, LockDescribesTheUserViewOfTheSameMemory) {
    ASSERT_EQ(Create(), DD_OK);
    ScreenPage* page = ScreenMap();
    BYTE* base = (BYTE*)ScreenPagePixels(page);
    const LONG W = 480, H = 800;
    // What Lock should report per orientation, with offset in bytes from the start of the memory.
    // For 1, the user's first pixel starts the last native row, 799 * 960 = 767040; a step right
    // goes one native row back, -960, and a step down one pixel on, 2. For 2 it is the very last
    // pixel, 767040 + 958 = 767998.
    struct Case {
        uint32_t o;
        ptrdiff_t offset;
        LONG xpitch, pitch;
        DWORD w, h;
    } cases[] = {
        {0, 0, 2, 2 * W, W, H},
        {1, (H - 1) * 2 * W, -2 * W, 2, H, W},
        {2, (H - 1) * 2 * W + 2 * (W - 1), -2, -2 * W, W, H},
        {4, 2 * (W - 1), 2 * W, -2, H, W},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ScreenRotate(c.o));
        // The first case expects the orientation the phone started in, so the surface must not be
        // lost there; each later case is a real turn.
        if (c.o != 0) {
            DDSURFACEDESC lost{};
            lost.dwSize = sizeof lost;
            EXPECT_EQ(surface->Lock(nullptr, &lost, DDLOCK_WAITNOTBUSY, 0), DDERR_SURFACELOST);
            EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
            ASSERT_EQ(dd->RestoreAllSurfaces(), DD_OK);
        }
        EXPECT_EQ(surface->IsLost(), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        // Counters are compared with a value read just before, since they keep growing from case
        // to case.
        uint32_t locks = ScreenCounterValue(CNT_DDRAW_LOCKS);
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAITNOTBUSY, 0), DD_OK) << c.o;
        EXPECT_EQ(ScreenCounterValue(CNT_DDRAW_LOCKS), locks + 1);
        EXPECT_EQ((BYTE*)desc.lpSurface - base, c.offset) << c.o;
        EXPECT_EQ(desc.lXPitch, c.xpitch) << c.o;
        EXPECT_EQ(desc.lPitch, c.pitch) << c.o;
        EXPECT_EQ(desc.dwWidth, c.w) << c.o;
        EXPECT_EQ(desc.dwHeight, c.h) << c.o;
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
        EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x07E0u);
        // The first lock is still held, so a second one must be refused.
        EXPECT_EQ(surface->Lock(nullptr, &desc, 0, 0), DDERR_SURFACEBUSY);
        // The frame is on the screen at the unlock, once.
        uint32_t frames = ScreenCounterValue(CNT_FRAMES_PRESENTED);
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
        // This refused Unlock must not count as a frame; the check below expects exactly one more.
        EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
        EXPECT_EQ(ScreenCounterValue(CNT_FRAMES_PRESENTED), frames + 1) << c.o;
    }
    ScreenRotate(0);
}

TEST_F(DirectDrawOnPhone, LockAndRestoreSwitches) {
    ASSERT_EQ(Create(), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ScreenSetSwitch(SW_DDRAW_LOCK_FAIL, 1);
    EXPECT_NE(surface->Lock(nullptr, &desc, 0, 0), DD_OK);
    ScreenSetSwitch(SW_DDRAW_LOCK_FAIL, 0);
    // Too small for DDSURFACEDESC, and refused for its size before the surface's state is looked
    // at.
    desc.dwSize = 8;
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, 0), DDERR_INVALIDPARAMS);
    ScreenMap()->lost_seq++; // the harness marks surfaces lost
    ScreenSetSwitch(SW_DDRAW_RESTORE_FAIL, 1);
    EXPECT_NE(dd->RestoreAllSurfaces(), DD_OK);
    // The failed restore must leave the surface as it was, still lost.
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    ScreenSetSwitch(SW_DDRAW_RESTORE_FAIL, 0);
    // Read after the failed restore, which was counted as well, so that only the successful one
    // adds to it.
    uint32_t restores = ScreenCounterValue(CNT_DDRAW_RESTORES);
    EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
    EXPECT_EQ(ScreenCounterValue(CNT_DDRAW_RESTORES), restores + 1);
    EXPECT_EQ(surface->IsLost(), DD_OK);
}

TEST_F(DirectDrawOnPhone, ASurfaceKeepsItsObjectAlive) {
    ASSERT_EQ(Create(), DD_OK);
    IDirectDrawSurface* second = nullptr;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(dd->CreateSurface(&desc, &second, nullptr), DD_OK);
    // The object and its two surfaces.
    EXPECT_EQ(DirectDrawLiveObjects(), 3);
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY; // not a primary surface
    IDirectDrawSurface* bad = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &bad, nullptr), DDERR_INVALIDPARAMS);
    // Release returns the references that remain, one for each surface.
    EXPECT_EQ(dd->Release(), 2u); // the surfaces still hold it
    // The test's own reference is gone, so TearDown must not release it again.
    dd = nullptr;
    EXPECT_EQ(DirectDrawLiveObjects(), 3);
    second->Release();
    // The remaining surface and the object it keeps alive. TearDown releases that surface, which
    // takes the object with it and brings the count to 0.
    EXPECT_EQ(DirectDrawLiveObjects(), 2);
}

} // namespace
