// Opening the display: the device table, the three set-ups with their fallbacks, the
// back buffer, the keys, and closing it all again.
#include "common/display.h"
#include "common/display_surface.h"
#include "common/host.h"
#include "common/log.h"

#include "base/errors.h"
#include "gdi/gdi.h"
#include "screen/input.h"
#include "process/modules.h"
#include "system/system.h"

#include <cstdlib>
#include <cstring>

namespace {

// The two spread fields belong together: the mask's low half 0xF81F covers red and blue, and its
// high half is green_mask shifted left by spread_shift. Change one and the other must follow.
void TakeRgb565(Display& d) {
    d.spread_shift = 16;
    d.red_shift = 11;
    d.green_input_shift = 2;
    d.spread_mask = 0x07E0F81F;
    d.green_mask = 0x7E0;
    d.format_flag = 0x80;
    d.imaging_format = 0x21006;
}

// The spread shift is 15 here, and 0x3E0 << 15 gives the 0x01F00000 part of the mask. Green has
// five bits, so RgbToPixel drops three bits of an 8-bit green instead of two.
void TakeRgb555(Display& d) {
    d.spread_shift = 15;
    d.red_shift = 10;
    d.green_input_shift = 3;
    d.spread_mask = 0x01F07C1F;
    d.green_mask = 0x3E0;
    d.format_flag = 0x40;
    d.imaging_format = 0x21005;
}

// The surface is released before the DirectDraw object that created it. Both pointers are cleared,
// so the failure paths and the closing functions can call this repeatedly.
void ReleaseDirectDraw(Display& d) {
    if (d.primary) d.primary->Release();
    d.primary = nullptr;
    if (d.ddraw) d.ddraw->Release();
    d.ddraw = nullptr;
}

// Call this after ReleaseDirectDraw, since the objects' code lives in the module. Clearing the
// entry point makes SetupDirectDrawMode look it up again after a new load.
void FreeDirectDrawModule(Display& d) {
    if (d.ddraw_module) FreeLibrary(d.ddraw_module);
    d.ddraw_module = 0;
    d.direct_draw_create = nullptr;
}

bool SystemScreenSize(LONG& w, LONG& h) {
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
    return w > 0 && h > 0;
}

// The device's OEM text, always terminated. The call takes the buffer's size in bytes.
void ReadOemText(WCHAR* text, size_t count) {
    text[0] = 0;
    if (!SystemParametersInfoW(SPI_GETOEMINFO, (UINT)(count * sizeof(WCHAR)), text, 0)) text[0] = 0;
    text[count - 1] = 0;
}

} // namespace

bool SetupGdiMode(Display& d) {
    if (!SystemScreenSize(d.screen_width, d.screen_height)) return false;
    d.frame_x_stride = 2;
    d.frame_y_stride = 2 * d.screen_width;
    d.bits_per_pixel = 16;
    // A display opened again still holds the bitmap of the last set-up, which is deleted before
    // its handle is overwritten.
    if (d.gdi_bitmap) DeleteObject(d.gdi_bitmap);
    d.gdi_bitmap = CreateBitmap(d.screen_width, d.screen_height, 1, 16, nullptr);
    TakeRgb565(d);
    return d.gdi_bitmap != 0;
}

// The Display is written to only after every check has passed, so a failure here leaves it
// unchanged for the DirectDraw attempt that may follow.
bool SetupRawBufferMode(Display& d, HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return false;
    RawFrameBufferInfo info{};
    int result = ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, (LPSTR)&info);
    ReleaseDC(window, dc);
    if (result <= 0) return false;
    // The frame is compared with these by pixel count, not side by side, so a 240 by 320 frame
    // still matches a system turned to 320 by 240.
    LONG w, h;
    if (!SystemScreenSize(w, h)) return false;
    // The back buffer is copied to the frame in one block: only a packed 16-bit layout of
    // the screen's size is taken; padded rows would have the copy run past the memory.
    if (info.wBPP != 16 || info.cxStride != 2 || info.cyStride != 2 * info.cxPixels ||
        (int64_t)info.cxPixels * info.cyPixels != (int64_t)w * h || !info.pFramePointer)
        return false;
    if (info.wFormat == FORMAT_565)
        TakeRgb565(d);
    else if (info.wFormat == FORMAT_555)
        TakeRgb555(d);
    else
        return false;
    d.screen_width = w;
    d.screen_height = h;
    d.frame_x_stride = info.cxStride;
    d.frame_y_stride = info.cyStride;
    d.bits_per_pixel = info.wBPP;
    d.frame_buffer = (BYTE*)info.pFramePointer;
    return true;
}

// Each failure after the object is created releases the COM objects but keeps the module and its
// entry point for a later attempt. ShutdownDisplay frees the module in any mode.
bool SetupDirectDrawMode(Display& d, HWND window) {
    ReleaseDirectDraw(d); // a display opened again keeps no object of the first time
    LONG w, h;
    if (!SystemScreenSize(w, h)) return false;
    if (!d.ddraw_module) d.ddraw_module = LoadLibraryW(u"ddraw.dll");
    if (!d.ddraw_module) return false;
    if (!d.direct_draw_create)
        d.direct_draw_create =
            (LPDIRECTDRAWCREATE)(void*)GetProcAddressW(d.ddraw_module, u"DirectDrawCreate");
    if (!d.direct_draw_create) return false;
    if (FAILED(d.direct_draw_create(nullptr, &d.ddraw, nullptr)) || !d.ddraw) {
        d.ddraw = nullptr;
        return false;
    }
    if (FAILED(d.ddraw->SetCooperativeLevel(window, 0))) {
        ReleaseDirectDraw(d);
        return false;
    }
    DDCAPS driver{}, emulation{};
    // DirectDraw requires dwSize to be filled in before GetCaps is called.
    driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
    if (FAILED(d.ddraw->GetCaps(&driver, &emulation))) {
        ReleaseDirectDraw(d);
        return false;
    }
    const DWORD caps = driver.ddsCaps.dwCaps;
    DWORD memory;
    // The screen needs two bytes a pixel, so 240 by 320 asks for 153600 free bytes of video
    // memory. With less, system memory is taken if the driver offers it.
    if ((caps & DDSCAPS_VIDEOMEMORY) && driver.dwVidMemFree >= (DWORD)(w * h * 2))
        memory = DDSCAPS_VIDEOMEMORY;
    else if (caps & DDSCAPS_SYSTEMMEMORY)
        memory = DDSCAPS_SYSTEMMEMORY;
    else
        memory = 0;
    if (!memory || !(caps & DDSCAPS_PRIMARYSURFACE)) {
        ReleaseDirectDraw(d);
        return false;
    }
    memset(&d.surface_desc, 0, sizeof d.surface_desc);
    d.surface_desc.dwSize = sizeof d.surface_desc;
    d.surface_desc.dwFlags = DDSD_CAPS;
    d.surface_desc.ddsCaps.dwCaps = memory | DDSCAPS_PRIMARYSURFACE;
    if (FAILED(d.ddraw->CreateSurface(&d.surface_desc, &d.primary, nullptr)) || !d.primary) {
        d.primary = nullptr;
        ReleaseDirectDraw(d);
        return false;
    }
    // Nothing is drawn under this lock. It is taken because the lock fills surface_desc with the
    // address, the pitches and the pixel format checked below.
    if (FAILED(d.primary->Lock(nullptr, &d.surface_desc, DDLOCK_WAITNOTBUSY, 0))) {
        ReleaseDirectDraw(d);
        return false;
    }
    SurfaceLayout layout;
    bool packed = NormaliseSurface(d.surface_desc, w, h, &layout);
    const DDPIXELFORMAT& pf = d.surface_desc.ddpfPixelFormat;
    // Unlocking ahead of the checks means no exit leaves the surface locked. The reference pf
    // stays usable because it points into the Display's own copy of the description.
    d.primary->Unlock(nullptr);
    if (!packed || pf.dwRGBBitCount != 16) {
        ReleaseDirectDraw(d);
        return false;
    }
    // The colours are taken as RGB565 whatever the surface says; the known devices with
    // another format are sent to the raw buffer by the device table.
    if (pf.dwRBitMask != 0xF800 || pf.dwGBitMask != 0x07E0 || pf.dwBBitMask != 0x001F)
        if (HostDebugOn())
            WriteLog(u"DirectDraw masks %X %X %X are not RGB565", pf.dwRBitMask, pf.dwGBitMask,
                     pf.dwBBitMask);
    TakeRgb565(d);
    // These are the memory's dimensions, which can be the system's swapped: a 320 by 240 view over
    // column-wise memory is stored as 240 by 320.
    d.screen_width = layout.width;
    d.screen_height = layout.height;
    d.frame_x_stride = layout.x_step;
    d.frame_y_stride = layout.y_step;
    d.bits_per_pixel = pf.dwRGBBitCount;
    d.frame_buffer = layout.base;
    return true;
}

// The mode goes in as a request and comes back as the one in use; a null pointer requests 0. An
// early return undoes nothing, so what was already acquired stays in the Display until
// ShutdownDisplay releases it.
int InitDisplay(Display& d, HWND window, BYTE* mode) {
    d.window = window;
    BYTE request = mode ? *mode : 0;
    // A request for GDI is kept as it is; any other may be replaced according to the device's OEM
    // text.
    if (request != DisplayModeGdi) {
        WCHAR oem[256];
        ReadOemText(oem, 256);
        request = OverrideDisplayMode(oem, request);
    }
    bool ok = false;
    BYTE used = request;
    if (used == DisplayModeGdi) {
        ok = SetupGdiMode(d);
        // Changing used sends a failed GDI set-up into the next block, so GDI falls back to the
        // raw buffer and then to DirectDraw. The other two fall back to each other and never to
        // GDI.
        if (!ok) used = DisplayModeRawBuffer;
    }
    if (!ok && used == DisplayModeRawBuffer) {
        ok = SetupRawBufferMode(d, window);
        if (!ok && SetupDirectDrawMode(d, window)) {
            ok = true;
            used = DisplayModeDirectDraw;
        }
    } else if (!ok && used == DisplayModeDirectDraw) {
        ok = SetupDirectDrawMode(d, window);
        if (!ok && SetupRawBufferMode(d, window)) {
            ok = true;
            used = DisplayModeRawBuffer;
        }
    }
    // A request that is none of the three modes also ends here, since no set-up was tried.
    if (!ok) {
        d.last_error = DisplayErrorNoMode;
        // An error code left by a failing call is kept, and the general one is set only when there
        // is none.
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        return InitDisplayNoMode;
    }
    if (mode) *mode = used;

    uint64_t pixels = (uint64_t)d.screen_width * (uint64_t)d.screen_height;
    free(d.back_buffer);
    // The size limit keeps the byte count within the DWORD fields set below. calloc makes the
    // first picture black.
    d.back_buffer = pixels * 2 <= 0x7FFFFFFFu ? (WORD*)calloc(pixels, 2) : nullptr;
    if (!d.back_buffer) {
        d.last_error = DisplayErrorNoMemory;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return InitDisplayNoMemory;
    }
    d.pixel_count = (DWORD)pixels;
    d.back_buffer_bytes = (DWORD)(pixels * 2);
    d.mode = used;
    d.x_step = d.frame_x_stride;
    d.y_step = d.frame_y_stride;

    // The module is loaded once and kept when the display is opened again. This must come before
    // TakeKeys, which uses the entry points found here.
    if (!d.gx_module) {
        d.gx_module = LoadLibraryW(u"GX.dll");
        if (d.gx_module) {
            d.gx_open_input = (GxInputProc)GetProcAddressW(d.gx_module, u"?GXOpenInput@@YAHXZ");
            d.gx_close_input = (GxInputProc)GetProcAddressW(d.gx_module, u"?GXCloseInput@@YAHXZ");
        }
    }
    TakeKeys(d);

    if (g_display_take_imaging_factory && !g_display_take_imaging_factory(d))
        return InitDisplayNoFactory;

    d.start_orientation = GetDisplayOrientation();
    if (d.mode == DisplayModeRawBuffer) {
        // The raw buffer does not turn with the system: lay the back buffer out as the
        // unturned screen memory.
        BYTE o = d.start_orientation;
        // A turned 320 by 240 screen becomes 240 by 320, with a y_step of 480 bytes. The product
        // is the same, so pixel_count and the allocation still hold.
        if (o == 1 || o == 4) {
            LONG t = d.screen_width;
            d.screen_width = d.screen_height;
            d.screen_height = t;
        }
        if (o == 1 || o == 2 || o == 4) {
            d.x_step = 2;
            d.y_step = 2 * d.screen_width;
        }
    }
    ComputeDisplayOrigins(d);
    SetDisplayRotation(d, d.start_orientation);
    return InitDisplayOk;
}

void TakeKeys(Display& d) {
    // The entry point is tested, not the module: a GX.dll may lack one of them.
    if (d.gx_open_input)
        d.gx_open_input();
    else
        AllKeys(TRUE);
}

void GiveKeysBack(Display& d) {
    if (d.gx_close_input)
        d.gx_close_input();
    else
        AllKeys(FALSE);
}

// This gives back the keys and, in DirectDraw mode, the surface and module. The back buffer, the
// GDI bitmap and GX.dll stay until ShutdownDisplay.
BOOL CloseDisplay(Display& d) {
    GiveKeysBack(d);
    if (d.mode == DisplayModeDirectDraw) {
        ReleaseDirectDraw(d);
        FreeDirectDrawModule(d);
    }
    return 1;
}

// The keys are not given back here, so CloseDisplay has to run first, while gx_close_input still
// points into a loaded module.
void ShutdownDisplay(Display& d) {
    // Every field is cleared as it is released, so this is safe after CloseDisplay and
    // when run twice.
    ReleaseDirectDraw(d);
    FreeDirectDrawModule(d);
    free(d.back_buffer);
    d.back_buffer = nullptr;
    // CanDraw tests current_origin, so with it null the drawing functions do nothing instead of
    // writing to the freed buffer.
    d.current_origin = d.origin0 = d.origin1 = d.origin2 = d.origin4 = nullptr;
    d.frame_buffer = nullptr;
    if (d.gdi_bitmap) DeleteObject(d.gdi_bitmap);
    d.gdi_bitmap = 0;
    if (d.gx_module) FreeLibrary(d.gx_module);
    d.gx_module = 0;
    d.gx_open_input = d.gx_close_input = nullptr;
}
