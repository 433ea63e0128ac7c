// BitBlt with SRCCOPY (the only raster operation the suite uses), solid brushes and
// FillRect. Source rectangles are clipped to the source, destinations to the destination.
#include "gdi/gdi_objects.h"

#include "base/errors.h"
#include "screen/screen.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies and fills rectangles of pixels through GdiView, so that bitmaps, a caller's DIB and the
// screen share one path. BitBlt and SetDIBitsToDevice each obtain two views and hand them to
// ClippedCopy, which cuts the rectangle and passes what is left to CopyRect; FillRect clips and
// writes by itself. The drawing functions hold GdiLock() from the DC lookup to the last pixel,
// because a view points into memory that DeleteObject could otherwise free meanwhile. CopyRect
// checks no bounds and relies on the clipping done before it.
void CopyRect(const GdiView& d, const GdiView& s, LONG x0, LONG y0, LONG x1, LONG y1, LONG ox,
              LONG oy) {
    // Source pixel of destination (x, y) is (x + ox, y + oy).
    const bool rows =
        d.layout == s.layout && d.x_step == s.x_step && (d.x_step == 2 || d.x_step == 3);
    // Rows packed in memory on both sides, and apart, convert as whole rows.
    const bool packed = d.x_step == (d.layout == GL_888 ? 3 : 2) &&
                        s.x_step == (s.layout == GL_888 ? 3 : 2) && d.origin != s.origin;
    const size_t n = (size_t)(x1 - x0);
    for (LONG y = y0; y < y1; y++) {
        uint8_t* dp = d.origin + x0 * d.x_step + y * d.y_step;
        const uint8_t* sp = s.origin + (x0 + ox) * s.x_step + (y + oy) * s.y_step;
        if (rows) {
            // memmove, not memcpy: both views may be of the same surface, and the two stretches of
            // a row may then overlap.
            memmove(dp, sp, n * (size_t)d.x_step);
            continue;
        }
        // GdiConvertRow must not be given overlapping rows, so the byte ranges are compared for
        // each row; one that overlaps falls through to the pixel loop.
        if (packed && (dp + n * d.x_step <= sp || sp + n * s.x_step <= dp)) {
            GdiConvertRow(dp, d.layout, sp, s.layout, n);
            continue;
        }
        // Also the path for a turned screen, where x_step is negative or a whole native row and
        // neighbouring pixels are not neighbours in memory.
        for (LONG x = x0; x < x1; x++) {
            GdiWritePixel(dp, d.layout, GdiConvert(GdiReadPixel(sp, s.layout), s.layout, d.layout));
            dp += d.x_step;
            sp += s.x_step;
        }
    }
}

// The destination rectangle, cut to the destination's clip and to where the source has
// pixels (its own clip, moved into destination coordinates), copied.
void ClippedCopy(const GdiView& d, const GdiView& s, int x, int y, int width, int height,
                 int source_x, int source_y) {
    if (d.hidden || width <= 0 || height <= 0) return;
    const LONG ox = source_x - x, oy = source_y - y;
    // Example: 5 x 3 pixels from source (1, 1) of a 7 x 5 picture to (2, 1) of a 6 x 4 one give ox
    // = -1 and oy = 0, so x runs from max(2, 0, 1) = 2 to min(7, 6, 8) = 6 and y from 1 to 4.
    LONG x0 = std::max<LONG>({x, d.clip.left, s.clip.left - ox});
    LONG y0 = std::max<LONG>({y, d.clip.top, s.clip.top - oy});
    LONG x1 = std::min<LONG>({(LONG)x + width, d.clip.right, s.clip.right - ox});
    LONG y1 = std::min<LONG>({(LONG)y + height, d.clip.bottom, s.clip.bottom - oy});
    if (x0 < x1 && y0 < y1) {
        CopyRect(d, s, x0, y0, x1, y1, ox, oy);
        // Counted after the copy and not for an empty rectangle, so a waiter on the counter finds
        // the pixels in place.
        if (d.screen) {
            ScreenCount(CNT_GDI_SCREEN_BLITS);
            ScreenCount(CNT_FRAMES_PRESENTED);
        }
    }
}

// The caller's pixels seen as a DIB of the given header: 16-bit X1R5G5B5 (BI_RGB) or
// RGB565 (BI_BITFIELDS with those masks), or 24-bit; rows rounded up to 4 bytes.
bool DibView(const BITMAPINFO* info, const void* bits, GdiView* v) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const LONG width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || width <= 0 || height <= 0 || h.biPlanes != 1)
        return false;
    GdiLayout layout;
    if (h.biBitCount == 24 && h.biCompression == BI_RGB) {
        layout = GL_888;
    } else if (h.biBitCount == 16 && h.biCompression == BI_RGB) {
        layout = GL_555;
    } else if (h.biBitCount == 16 && h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        // The three masks lie directly behind the header, where a palette would otherwise start.
        memcpy(masks, info->bmiColors, sizeof masks);
        if (masks[0] != 0xF800 || masks[1] != 0x07E0 || masks[2] != 0x001F) return false;
        layout = GL_565;
    } else {
        return false;
    }
    // Example: 7 pixels of 24 bits are 21 bytes and take 24; 7 of 16 bits are 14 and take 16.
    const ptrdiff_t stride = ((ptrdiff_t)width * h.biBitCount / 8 + 3) & ~(ptrdiff_t)3;
    v->x_step = h.biBitCount / 8;
    v->y_step = h.biHeight < 0 ? stride : -stride;
    // A positive height means bottom-up: the top row is the last in memory, so the origin goes
    // there and y_step is negative.
    v->origin = (uint8_t*)bits + (h.biHeight < 0 ? 0 : (height - 1) * stride);
    v->width = width;
    v->height = height;
    v->clip = RECT{0, 0, width, height};
    v->layout = layout;
    return true;
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiView d, s;
    // Either lookup can fail for a valid DC too, such as a memory DC that holds no bitmap.
    if (!GdiViewOf(dest, &d) || !GdiViewOf(source, &s)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ClippedCopy(d, s, x, y, width, height, source_x, source_y);
    return TRUE;
}

int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT start_scan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    GdiView s;
    // The order matters: s.height is meaningful once DibView has succeeded. The width and height
    // limits keep the casts to int below from turning negative.
    if (!bits || !info || usage != DIB_RGB_COLORS || !DibView(info, bits, &s) || start_scan != 0 ||
        lines != (UINT)s.height || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A bottom-up picture counts its source rows from its lower-left corner.
    const int top = info->bmiHeader.biHeight < 0 ? source_y : s.height - source_y - (int)height;
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiView d;
    if (!GdiViewOf(dest, &d)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    ClippedCopy(d, s, x, y, (int)width, (int)height, source_x, top);
    return (int)lines;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    GdiObject o{};
    o.kind = GK_BRUSH;
    // Keeps the three colour bytes and drops the top byte of the COLORREF.
    o.brush.colour = colour & 0x00FFFFFF;
    std::lock_guard<std::mutex> hold(GdiLock());
    return GdiAdd(std::move(o));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiObject* b = GdiFind(brush, GK_BRUSH);
    GdiView v;
    if (!b || !GdiViewOf(dc, &v)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Drawing to a hidden window succeeds without touching a pixel or a counter.
    if (v.hidden) return 1;
    LONG x0 = std::max(rect->left, v.clip.left), y0 = std::max(rect->top, v.clip.top);
    LONG x1 = std::min(rect->right, v.clip.right), y1 = std::min(rect->bottom, v.clip.bottom);
    // Converted once, ahead of the loops, since the whole rectangle gets the same value.
    const uint32_t value = GdiColourTo(b->brush.colour, v.layout);
    const bool packed = v.x_step == (v.layout == GL_888 ? 3 : 2);
    // Testing x0 < x1 here keeps a negative width from becoming a huge size_t in GdiFillRow.
    for (LONG y = y0; y < y1 && x0 < x1; y++) {
        uint8_t* p = v.origin + x0 * v.x_step + y * v.y_step;
        if (packed) {
            GdiFillRow(p, v.layout, value, (size_t)(x1 - x0));
            continue;
        }
        for (LONG x = x0; x < x1; x++, p += v.x_step)
            GdiWritePixel(p, v.layout, value);
    }
    if (v.screen && x0 < x1 && y0 < y1) {
        ScreenCount(CNT_GDI_SCREEN_BLITS);
        ScreenCount(CNT_FRAMES_PRESENTED);
    }
    return 1;
}
