// Device-dependent bitmaps (16-bit RGB565, top down) and DIB sections (16-bit X1R5G5B5 or
// 24-bit B, G, R, with rows rounded up to 4 bytes).
#include "gdi/gdi_objects.h"

#include "base/errors.h"
#include "screen/screen.h"

#include <cstdlib>
#include <cstring>

namespace {

// Larger sides than any screen or picture the suite makes: refused rather than allocated.
constexpr int kMaxSide = 16384;

HBITMAP Add(int width, int height, GdiLayout layout, int stride, bool bottom_up, GdiKind kind) {
    size_t bytes = (size_t)stride * (size_t)height;
    // calloc gives the zero-filled pixels that a new section promises.
    uint8_t* bits = (uint8_t*)calloc(bytes ? bytes : 1, 1);
    if (!bits) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    GdiObject o{};
    o.kind = kind;
    o.bitmap.width = width;
    o.bitmap.height = height;
    o.bitmap.layout = layout;
    o.bitmap.stride = stride;
    o.bitmap.bottom_up = bottom_up;
    // From here the object holds the pixel memory. GdiLock is taken only for the final GdiAdd, so
    // callers must not already hold it.
    o.bitmap.bits = bits;
    std::lock_guard<std::mutex> hold(GdiLock());
    return GdiAdd(std::move(o));
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || planes != 1 ||
        bits_per_pixel != 16) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The switch makes the call fail with the same error as a real lack of memory. Bad arguments
    // are still reported first.
    if (ScreenGetSwitch(SW_GDI_CREATEBITMAP_FAIL)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    HBITMAP h = Add(width, height, GL_565, width * 2, false, GK_BITMAP);
    // SetBitmapBits locks for itself, which works because Add has released the lock by now.
    if (h && bits) SetBitmapBits(h, (DWORD)(width * height * 2), bits);
    return h;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits) {
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiObject* o = GdiFind(bitmap, GK_BITMAP);
    if (!o || !bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t size = (size_t)o->bitmap.stride * o->bitmap.height;
    // Extra bytes are ignored, and a short buffer changes only the start of the bitmap. The result
    // is the number of bytes copied.
    size_t n = bytes < size ? bytes : size;
    memcpy(o->bitmap.bits, bits, n);
    return (LONG)n;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // Cleared before any check, so the caller sees a null pointer on each failure path.
    if (bits) *bits = nullptr;
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS ||
        section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int width = h.biWidth;
    // The sign of biHeight gives only the row order, which is passed to Add as bottom_up; the size
    // uses the absolute value.
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || h.biPlanes != 1 ||
        h.biCompression != BI_RGB || (h.biBitCount != 16 && h.biBitCount != 24)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (ScreenGetSwitch(SW_GDI_DIBSECTION_FAIL)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and get a stride of 16, and 3
    // pixels of 16 bits take 6 and get 8.
    int stride = (width * h.biBitCount / 8 + 3) & ~3;
    GdiLayout layout = h.biBitCount == 24 ? GL_888 : GL_555;
    HBITMAP b = Add(width, height, layout, stride, h.biHeight > 0, GK_SECTION);
    if (b && bits) {
        // The caller receives the object's own pixel memory, not a copy, so what it writes there
        // is what the section holds.
        std::lock_guard<std::mutex> hold(GdiLock());
        *bits = GdiFind(b, GK_SECTION)->bitmap.bits;
    }
    return b;
}
