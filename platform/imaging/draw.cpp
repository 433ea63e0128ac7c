// IImage::Draw: the picture scaled by averaging into a rectangle of the pixels a DC draws
// on, blended by its alpha over what is there.
#include "imaging/objects.h"

#include "gdi/gdi_objects.h"
#include "screen/screen.h"

#include <algorithm>

namespace {

inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) {
    return (s * a + d * (255 - a) + 127) / 255;
}

} // namespace

HRESULT SourceDraw(RasterSource& source, HDC dc, const RECT* dest, const RECT* src) {
    if (!dest) return E_POINTER;
    LONG dw = dest->right - dest->left, dh = dest->bottom - dest->top;
    if (dw <= 0 || dh <= 0 || !PictureSizeAllowed((UINT)dw, (UINT)dh)) return E_INVALIDARG;
    UINT sw = source.SourceWidth(), sh = source.SourceHeight();
    RECT part = src ? *src : RECT{0, 0, (LONG)sw, (LONG)sh};
    if (part.left < 0 || part.top < 0 || part.right > (LONG)sw || part.bottom > (LONG)sh ||
        part.right <= part.left || part.bottom <= part.top)
        return E_INVALIDARG;

    // A codec may decode smaller than the full size; the part is taken in its units.
    UINT want_w = (UINT)((uint64_t)dw * sw / (UINT)(part.right - part.left));
    UINT want_h = (UINT)((uint64_t)dh * sh / (UINT)(part.bottom - part.top));
    Raster decoded;
    if (!source.SourceRaster(std::max(want_w, 1u), std::max(want_h, 1u), &decoded)) return E_FAIL;
    RECT scaled_part = part;
    if (decoded.width != sw || decoded.height != sh) {
        scaled_part.left = (LONG)((uint64_t)part.left * decoded.width / sw);
        scaled_part.right =
            std::max<LONG>((LONG)((uint64_t)part.right * decoded.width / sw), scaled_part.left + 1);
        scaled_part.top = (LONG)((uint64_t)part.top * decoded.height / sh);
        scaled_part.bottom = std::max<LONG>((LONG)((uint64_t)part.bottom * decoded.height / sh),
                                            scaled_part.top + 1);
    }
    Raster pixels;
    if ((LONG)decoded.width == dw && (LONG)decoded.height == dh && !src) {
        pixels = std::move(decoded);
    } else if (!ScaleRaster(decoded, scaled_part, (UINT)dw, (UINT)dh, InterpolationHintAveraging,
                            &pixels)) {
        return E_FAIL;
    }

    std::lock_guard<std::mutex> hold(GdiLock());
    GdiView view;
    if (!GdiViewOf(dc, &view)) return E_INVALIDARG;
    if (view.hidden) return S_OK;
    LONG x0 = std::max(dest->left, view.clip.left), x1 = std::min(dest->right, view.clip.right);
    LONG y0 = std::max(dest->top, view.clip.top), y1 = std::min(dest->bottom, view.clip.bottom);
    for (LONG y = y0; y < y1; y++) {
        const uint32_t* row = &pixels.argb[(size_t)(y - dest->top) * dw];
        uint8_t* out = view.origin + y * view.y_step;
        for (LONG x = x0; x < x1; x++) {
            uint32_t c = row[x - dest->left];
            uint32_t a = c >> 24;
            if (a == 0) continue;
            uint8_t* p = out + x * view.x_step;
            uint32_t rgb = c & 0xFFFFFF;
            if (a < 255) {
                uint32_t d = GdiConvert(GdiReadPixel(p, view.layout), view.layout, GL_888);
                rgb = Mix((c >> 16) & 0xFF, (d >> 16) & 0xFF, a) << 16 |
                      Mix((c >> 8) & 0xFF, (d >> 8) & 0xFF, a) << 8 | Mix(c & 0xFF, d & 0xFF, a);
            }
            GdiWritePixel(p, view.layout, GdiConvert(rgb, GL_888, view.layout));
        }
    }
    if (view.screen) ScreenCount(CNT_FRAMES_PRESENTED);
    return S_OK;
}
