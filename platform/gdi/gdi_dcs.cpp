// Device contexts: the screen's, a window's (its top-left is (0, 0), writes are clipped to
// the window and the screen) and memory DCs that draw into a selected bitmap.
#include "gdi/gdi_objects.h"

#include "base/errors.h"
#include "screen/screen.h"

#include <algorithm>

namespace {

// Creates and removes device contexts and turns one into a GdiView when something draws. A DC
// stores its type and a window or bitmap handle, not pixels or positions; GdiViewOf looks these up
// on each call, so a DC follows rotation and window moves. AddDc takes GdiLock() itself and must
// be called without it, while GdiViewOf expects the caller to hold it.
HDC AddDc(GdiDcType type, HWND window) {
    GdiObject o{};
    o.kind = GK_DC;
    o.dc.type = type;
    o.dc.window = window;
    std::lock_guard<std::mutex> hold(GdiLock());
    return GdiAdd(std::move(o));
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet become empty instead of inverted: a left of 500 and a right of
    // 480 end as 500 and 500.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

} // namespace

HDC GetDC(HWND window) {
    if (!window) {
        if (!ScreenMap()) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return 0;
        }
        if (ScreenGetSwitch(SW_GDI_NO_SCREEN_DC)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        return AddDc(DC_SCREEN, 0);
    }
    // Where the window is and whether it shows are asked as the DC draws.
    if (!GdiWindowExists(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return AddDc(DC_WINDOW, window);
}

int ReleaseDC(HWND, HDC dc) {
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiObject* o = GdiFind(dc, GK_DC);
    // Memory DCs are refused here and go away through DeleteDC.
    if (!o || o->dc.type == DC_MEMORY) return 0;
    GdiRemove(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    // A given DC is checked but lends nothing to the new one, which starts with the default
    // bitmap.
    if (dc) {
        std::lock_guard<std::mutex> hold(GdiLock());
        if (!GdiFind(dc, GK_DC)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    return AddDc(DC_MEMORY, 0);
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiObject* o = GdiFind(dc, GK_DC);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Frees the bitmap from its DC; DeleteObject would otherwise go on refusing it.
    if (o->dc.bitmap)
        if (GdiObject* b = GdiFindAny(o->dc.bitmap)) b->bitmap.selected_into = 0;
    GdiRemove(dc);
    return TRUE;
}

bool GdiViewOf(HDC dc, GdiView* view) {
    GdiObject* o = GdiFind(dc, GK_DC);
    if (!o) return false;
    const GdiDc& c = o->dc;
    if (c.type == DC_MEMORY) {
        // No bitmap selected means the default one, which has no pixels to view.
        GdiObject* b = c.bitmap ? GdiFindAny(c.bitmap) : nullptr;
        if (!b) return false;
        *view = GdiViewOfBitmap(b->bitmap);
        return true;
    }
    ScreenView s;
    if (!ScreenCurrentView(&s)) return false;
    GdiView v;
    v.layout = GL_565;
    v.screen = true;
    // ScreenView steps count 16-bit pixels and GdiView steps count bytes, hence the factor of 2.
    v.x_step = s.x_step * 2;
    v.y_step = s.y_step * 2;
    RECT screen{0, 0, s.width, s.height};
    if (c.type == DC_SCREEN) {
        v.origin = (uint8_t*)s.origin;
        v.width = s.width;
        v.height = s.height;
        v.clip = screen;
    } else {
        RECT r;
        bool visible;
        if (!GdiWindowOnScreen(c.window, &r, &visible)) return false;
        v.hidden = !visible;
        // May point outside the screen for a window partly off it; the clip below keeps drawing on
        // the visible part.
        v.origin = (uint8_t*)s.origin + r.left * v.x_step + r.top * v.y_step;
        v.width = r.right - r.left;
        v.height = r.bottom - r.top;
        RECT on = Intersect(r, screen);
        // Back to window coordinates: a window at x = -10, 50 wide, has 0..40 on the screen and so
        // a clip of 10..50.
        v.clip = RECT{on.left - r.left, on.top - r.top, on.right - r.left, on.bottom - r.top};
    }
    *view = v;
    return true;
}
