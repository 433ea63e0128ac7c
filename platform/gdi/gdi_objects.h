// Inside GDI: the table of this program's objects and the pixel views that BitBlt and
// FillRect work on. Every access holds GdiLock().
#pragma once

#include "gdi/gdi.h"

#include <cstdint>
#include <mutex>

enum GdiKind : uint32_t { GK_DC = 1, GK_BITMAP, GK_SECTION, GK_BRUSH, GK_FONT, GK_OTHER };

enum GdiLayout : uint32_t {
    GL_565, // 16 bits: red 15..11, green 10..5, blue 4..0
    GL_555, // 16 bits: red 14..10, green 9..5, blue 4..0
    GL_888, // 3 bytes: blue, green, red
};

enum GdiDcType : uint32_t { DC_MEMORY, DC_SCREEN, DC_WINDOW };

struct GdiBitmap {
    int width = 0, height = 0;
    GdiLayout layout = GL_565;
    int stride = 0;         // bytes per row
    bool bottom_up = false; // row 0 of the picture is the last row in memory
    uint8_t* bits = nullptr;
    HDC selected_into = 0;
};

struct GdiBrush {
    COLORREF colour = 0;
    bool stock = false;
};

struct GdiDc {
    GdiDcType type = DC_MEMORY;
    HWND window = 0;
    HBITMAP bitmap = 0; // memory DCs: the selected bitmap or section (0: the default one)
    HBRUSH brush = 0;
    HGDIOBJ font = 0;
};

struct GdiObject {
    GdiKind kind;
    GdiBitmap bitmap; // GK_BITMAP, GK_SECTION
    GdiBrush brush;   // GK_BRUSH
    GdiDc dc;         // GK_DC
    void* other = nullptr;
    void (*destroy_other)(void*) = nullptr; // GK_FONT, GK_OTHER: how it goes away
};

std::mutex& GdiLock();
// Lookup under the lock; null when handle is not of kind.
GdiObject* GdiFind(HANDLE handle, GdiKind kind);
GdiObject* GdiFindAny(HANDLE handle);
HANDLE GdiAdd(GdiObject&& object);
void GdiRemove(HANDLE handle);
// The object a memory DC starts with and returns on a first SelectObject.
constexpr HGDIOBJ GDI_DEFAULT_BITMAP = 0x9FFFFF00u;
bool GdiIsStock(HGDIOBJ object);

// A rectangle of pixels: pixel (x, y) is at origin + x * x_step + y * y_step (bytes).
struct GdiView {
    uint8_t* origin = nullptr;
    ptrdiff_t x_step = 0, y_step = 0;
    int width = 0, height = 0; // the DC's coordinate space
    RECT clip{};               // where writes may land, in the DC's coordinates
    GdiLayout layout = GL_565;
    bool screen = false; // writes reach the phone's screen
    bool hidden = false; // a hidden window's DC: writes are dropped, as on the phone
};

// Where a window lies on the screen (user-view coordinates) and whether it is shown;
// false when there is no such window.
bool GdiWindowOnScreen(HWND window, RECT* rect, bool* visible);
// Whether there is such a window: one question to the phone where the above asks two.
bool GdiWindowExists(HWND window);

// The pixels a DC draws on; false when it has none (a memory DC with the default bitmap,
// a window that is gone, no phone).
bool GdiViewOf(HDC dc, GdiView* view);
GdiView GdiViewOfBitmap(const GdiBitmap& b);

// Colours and conversions between the layouts.
uint32_t GdiReadPixel(const uint8_t* p, GdiLayout layout);
void GdiWritePixel(uint8_t* p, GdiLayout layout, uint32_t value);
uint32_t GdiConvert(uint32_t value, GdiLayout from, GdiLayout to);
// A row of count pixels converted (the two must not overlap), and a row set to one value.
void GdiConvertRow(uint8_t* dst, GdiLayout to, const uint8_t* src, GdiLayout from, size_t count);
void GdiFillRow(uint8_t* p, GdiLayout layout, uint32_t value, size_t count);
uint32_t GdiColourTo(COLORREF colour, GdiLayout layout);
