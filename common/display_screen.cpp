// Whole-screen operations: clearing, capturing what the screen shows, copying a capture
// back at a brightness, the fade to black, dimming and the grey picture.
#include "common/blend.h"
#include "common/blend_fields.h"
#include "common/display.h"
#include "common/display_surface.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "time/time.h"

#include <algorithm>
#include <cstring>

namespace {

PixelFormat FormatOf(const Display& d) {
    return PixelFormat{d.spread_shift, d.spread_mask};
}

// The __restrict pointers promise that to and from don't overlap, which is what lets the loop be
// vectorised. DimPixels keeps that promise by sending the in-place case elsewhere.
template <class F>
void DimRow(F f, WORD* __restrict to, const WORD* __restrict from, size_t count, uint16_t level) {
    for (size_t i = 0; i < count; i++)
        to[i] = f.Dim(from[i], level);
}

// to is from itself for the fade and the dimming, another buffer for the copy.
template <class F> void DimPixels(F f, WORD* to, const WORD* from, size_t count, uint16_t level) {
    // The same buffer on both sides would break DimRow's __restrict promise, so the in-place case
    // gets its own loop that goes through to alone.
    if (to != from) {
        DimRow(f, to, from, count, level);
        return;
    }
    for (size_t i = 0; i < count; i++)
        to[i] = f.Dim(to[i], level);
}

void Dim(WORD* to, const WORD* from, size_t count, uint32_t level, PixelFormat f) {
    // Levels up to 32 take the template route, where narrowing to uint16_t loses nothing. A larger
    // level goes pixel by pixel through DimPixel, which takes the full 32-bit value.
    if (level > 32) {
        for (size_t i = 0; i < count; i++)
            to[i] = DimPixel(from[i], level, f);
    } else {
        WithFieldFormat(f,
                        [&](auto format) { DimPixels(format, to, from, count, (uint16_t)level); });
    }
}

void DimInPlace(WORD* p, size_t count, uint32_t level, PixelFormat f) {
    Dim(p, p, count, level, f);
}

bool CaptureDirect(Image& image, Display& d) {
    RestoreLostSurface(d);
    if (d.mode == DisplayModeRawBuffer) {
        if (!d.frame_buffer) return false;
        // One block copy is enough because SetupRawBufferMode accepts only a packed 16-bit frame
        // with as many pixels as the screen. CaptureScreen has already reserved back_buffer_bytes
        // in the Image.
        memcpy(image.pixels, d.frame_buffer, d.back_buffer_bytes);
        return true;
    }
    // Read inside a lock, from the memory this lock hands out.
    if (!d.primary) return false;
    if (FAILED(d.primary->Lock(nullptr, &d.surface_desc, DDLOCK_WAITNOTBUSY, 0))) return false;
    SurfaceLayout layout;
    // The surface's own size is passed as the view. The copy goes ahead only if the normalised
    // layout holds exactly back_buffer_bytes, so neither the Image nor the surface is overrun.
    // Either way the surface is unlocked afterwards.
    bool ok = NormaliseSurface(d.surface_desc, (LONG)d.surface_desc.dwWidth,
                               (LONG)d.surface_desc.dwHeight, &layout) &&
              (int64_t)layout.width * layout.height * 2 == d.back_buffer_bytes;
    if (ok) memcpy(image.pixels, layout.base, d.back_buffer_bytes);
    d.primary->Unlock(nullptr);
    return ok;
}

bool CaptureGdi(Image& image, Display& d) {
    const LONG w = d.screen_width, h = d.screen_height;
    HDC screen = GetDC(0);
    if (!screen) return false;
    bool ok = false;
    HDC memory = CreateCompatibleDC(screen);
    if (memory) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 16;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, 0, 0);
        if (section && bits) {
            HGDIOBJ old = SelectObject(memory, section);
            BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
            // The section holds RGB555 from the bottom row up.
            const size_t stride = ((size_t)w * 2 + 3) & ~(size_t)3;
            for (LONG i = 0; i < h; i++) {
                // Source row h - 1 - i feeds output row i, so the Image comes out top row first
                // and without the padding.
                const WORD* row = (const WORD*)((const BYTE*)bits + (size_t)(h - 1 - i) * stride);
                WORD* out = image.pixels + (size_t)i * w;
                for (LONG j = 0; j < w; j++) {
                    WORD p = row[j];
                    // Blue keeps its five low bits, while red and green move up one bit to leave
                    // room for the sixth green bit, which stays 0. White 0x7FFF becomes 0x1F |
                    // 0xFFC0 = 0xFFDF.
                    out[j] = (WORD)((p & 0x1F) | ((p >> 5) << 6));
                }
            }
            // A bitmap can't be deleted while it is selected into a device context, so the old one
            // goes back first.
            SelectObject(memory, old);
            ok = true;
        }
        if (section) DeleteObject(section);
        DeleteDC(memory);
    }
    ReleaseDC(0, screen);
    return ok;
}

} // namespace

// The value fills bytes, not pixels: 0x12 makes each pixel 0x1212. Without a back buffer it does
// nothing and still returns 1.
BOOL ClearBackBuffer(Display& d, BYTE value) {
    if (d.back_buffer) memset(d.back_buffer, value, d.back_buffer_bytes);
    return 1;
}

BOOL CaptureScreen(Image& image, Display& d) {
    if (!d.back_buffer || !d.back_buffer_bytes) return 0;
    // The reservation comes before the Image's size fields are set, so a failure here returns
    // without describing pixels that aren't there.
    if (!ReserveImagePixels(image, d.back_buffer_bytes)) return 0;
    image.width = d.screen_width;
    image.height = d.screen_height;
    image.pixel_bytes = d.back_buffer_bytes;
    image.alpha_bytes = 0;
    bool ok = d.mode == DisplayModeGdi ? CaptureGdi(image, d) : CaptureDirect(image, d);
    // A failed capture is black rather than whatever the buffer held before.
    if (!ok) memset(image.pixels, 0, image.pixel_bytes);
    return ok ? 1 : 0;
}

BOOL CopyImageToBackBuffer(const Image& image, Display& d, BYTE brightness) {
    if (!d.back_buffer) return 0;
    if (!image.pixels || !image.pixel_bytes) {
        memset(d.back_buffer, 0, d.back_buffer_bytes);
        return 0;
    }
    // Never more than the back buffer holds nor more than the Image has; the rest black.
    size_t bytes = std::min<size_t>(image.pixel_bytes, d.back_buffer_bytes) & ~(size_t)1;
    if (brightness >= AlphaOpaque) {
        memcpy(d.back_buffer, image.pixels, bytes);
    } else {
        Dim(d.back_buffer, image.pixels, bytes / 2, brightness, FormatOf(d));
    }
    memset((BYTE*)d.back_buffer + bytes, 0, d.back_buffer_bytes - bytes);
    return 1;
}

// Each pass dims the picture left by the pass before, so the darkening builds up. A step of 10
// runs at levels 31, 21 and 11, then stops because 1 is below 5. A step of 0 counts as 1, or the
// level would never fall.
void FadeOutDisplay(Display& d, BYTE step) {
    const int s = step ? step : 1;
    BeginFrame(d);
    if (d.back_buffer) {
        const PixelFormat f = FormatOf(d);
        // A signed level: a byte would wrap below zero with a large step and keep fading.
        int level = 31;
        do {
            DWORD start = GetTickCount();
            DimInPlace(d.back_buffer, d.pixel_count, (uint32_t)level, f);
            PresentFrame(d);
            // Leaving before the wait puts the black frame up straight after the last dimmed one.
            if (level - s < 5) break;
            DWORD spent = GetTickCount() - start;
            // Each pass is stretched to about 50 ms: one that took 20 ms sleeps 30. The test keeps
            // the unsigned subtraction from wrapping to a huge wait after a slow frame.
            if (spent < 50) Sleep(50 - spent);
            level -= s;
        } while (level > 5);
    }
    ClearBackBuffer(d, 0);
    PresentFrame(d);
    EndFrame(d);
}

void DimBackBuffer(Display& d, BYTE level) {
    if (!d.back_buffer) return;
    DimInPlace(d.back_buffer, d.pixel_count, std::min<uint32_t>(level, AlphaOpaque), FormatOf(d));
}

void GreyBackBuffer(Display& d) {
    if (!d.back_buffer) return;
    // This shift is 6 for RGB565 and 5 for RGB555, so green is read as five bits in both and has
    // the same range as red and blue.
    const uint32_t gshift = d.spread_shift - 10u;
    for (DWORD i = 0; i < d.pixel_count; i++) {
        uint32_t p = d.back_buffer[i];
        uint32_t r = p >> d.red_shift;
        uint32_t g = (p & d.green_mask) >> gshift;
        uint32_t b = p & 0x1F;
        // The plain average goes back into all three fields. In RGB565 pure red 0xF800 gives (31 +
        // 0 + 0) / 3 = 10, stored as 0x528A.
        uint32_t v = (r + g + b) / 3;
        d.back_buffer[i] = (WORD)((v << d.red_shift) | (v << gshift) | v);
    }
}
