// The frame protocol, presentation in the three modes, suspension and lost surfaces.
#include "common/display.h"
#include "common/display_surface.h"

#include "gdi/gdi.h"

#include <cstring>

namespace {

// Locks the primary surface, taking its memory from this lock: a driver may hand out new
// memory after a restore. Null when the lock failed or the layout is no longer the
// back buffer's.
BYTE* LockFrame(Display& d, DWORD flags, HRESULT* result) {
    *result = d.primary->Lock(nullptr, &d.surface_desc, flags, 0);
    if (FAILED(*result)) return nullptr;
    SurfaceLayout layout;
    // The lock reports the user-view size; the display keeps the memory's shape.
    LONG w = (LONG)d.surface_desc.dwWidth, h = (LONG)d.surface_desc.dwHeight;
    if (!NormaliseSurface(d.surface_desc, w, h, &layout) ||
        (int64_t)layout.width * layout.height * 2 != d.back_buffer_bytes) {
        d.primary->Unlock(nullptr);
        return nullptr;
    }
    return layout.base;
}

BOOL PresentDirectDraw(Display& d) {
    if (!d.primary) return 0;
    HRESULT hr;
    BYTE* frame = LockFrame(d, DDLOCK_DISCARD, &hr);
    if (!frame && hr == DDERR_SURFACELOST) {
        if (!d.ddraw || FAILED(d.ddraw->RestoreAllSurfaces())) return 0;
        frame = LockFrame(d, DDLOCK_DISCARD, &hr);
    }
    if (!frame) return 0;
    memcpy(frame, d.back_buffer, d.back_buffer_bytes);
    d.primary->Unlock(nullptr);
    return 1;
}

// The back buffer is an RGB565 picture of the screen's rows, top down: drawn straight
// from it, the frame is copied once.
bool PresentBackBufferAsDib(Display& d, HDC window_dc) {
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = d.screen_width;
    info.header.biHeight = -d.screen_height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    const UINT rows = (UINT)d.screen_height;
    return SetDIBitsToDevice(window_dc, 0, 0, (DWORD)d.screen_width, rows, 0, 0, 0, rows,
                             d.back_buffer, (const BITMAPINFO*)&info, DIB_RGB_COLORS) == (int)rows;
}

BOOL PresentGdi(Display& d) {
    HDC window_dc = GetDC(d.window);
    if (!window_dc) return 0;
    // A DIB's rows are whole 4-byte words; an odd width goes through the bitmap.
    if (d.screen_width % 2 == 0 && d.spread_shift == 16 &&
        (int64_t)d.screen_width * d.screen_height * 2 == d.back_buffer_bytes) {
        BOOL ok = PresentBackBufferAsDib(d, window_dc) ? 1 : 0;
        ReleaseDC(d.window, window_dc);
        return ok;
    }
    HDC memory = CreateCompatibleDC(window_dc);
    BOOL ok = 0;
    if (memory) {
        SetBitmapBits(d.gdi_bitmap, d.back_buffer_bytes, d.back_buffer);
        HGDIOBJ old = SelectObject(memory, d.gdi_bitmap);
        ok = BitBlt(window_dc, 0, 0, d.screen_width, d.screen_height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(d.window, window_dc);
    return ok ? 1 : 0;
}

} // namespace

BOOL BeginFrame(Display& d) {
    if (d.suspended) {
        d.last_error = DisplayErrorSuspended;
        return 0;
    }
    return 1;
}

BOOL EndFrame(Display& d) {
    return BeginFrame(d);
}

BOOL PresentFrame(Display& d) {
    if (d.suspended) {
        d.last_error = DisplayErrorSuspended;
        return 0;
    }
    if (!d.back_buffer) return 0;
    switch (d.mode) {
    case DisplayModeDirectDraw:
        return PresentDirectDraw(d);
    case DisplayModeRawBuffer:
        if (!d.frame_buffer) return 0;
        memcpy(d.frame_buffer, d.back_buffer, d.back_buffer_bytes);
        return 1;
    case DisplayModeGdi:
        return PresentGdi(d);
    default:
        return 0;
    }
}

BOOL SuspendDisplay(Display& d) {
    GiveKeysBack(d);
    d.suspended = 1;
    return 1;
}

void RestoreLostSurface(Display& d) {
    if (d.mode != DisplayModeDirectDraw || !d.primary || !d.ddraw) return;
    if (d.primary->IsLost() == DDERR_SURFACELOST) d.ddraw->RestoreAllSurfaces();
}

BOOL ResumeDisplay(Display& d) {
    TakeKeys(d);
    RestoreLostSurface(d);
    d.suspended = 0;
    return 1;
}
