// The table of this program's GDI objects, selection, deletion, stock objects and the
// counts that tests use to find leaks.
#include "gdi/gdi_objects.h"

#include "base/errors.h"

#include <cstdlib>
#include <unordered_map>

namespace {

// GDI handles live in a range of their own among the program's private handles.
constexpr HANDLE kFirstHandle = 0xA0000000u;
// The counter in GdiAdd wraps to kFirstHandle after this value.
constexpr HANDLE kLastHandle = 0xBFFFFFF0u;
// The stock brushes end at 0x9FFFFE14, below GDI_DEFAULT_BITMAP and kFirstHandle, so the three
// kinds of handle cannot collide.
constexpr HGDIOBJ kStockBase = 0x9FFFFE00u; // + 4 × the stock index

// Callers keep GdiObject pointers while they hold the lock. An unordered_map leaves its elements
// in place when it grows, so adding an object does not invalidate them; removing that object does.
struct Table {
    std::unordered_map<HANDLE, GdiObject> objects;
    HANDLE next = kFirstHandle;
};

// Made on first use (the screen's dpi is read during static initialisation) and never
// destroyed: global objects of the programs release their GDI objects at exit.
Table& T() {
    static Table* t = new Table;
    return *t;
}

struct StockBrushes {
    GdiObject brushes[NULL_BRUSH + 1];
    StockBrushes() {
        static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                           RGB(128, 128, 128), RGB(64, 64, 64),
                                           RGB(0, 0, 0),       RGB(0, 0, 0)};
        for (int i = 0; i <= NULL_BRUSH; i++) {
            brushes[i].kind = GK_BRUSH;
            brushes[i].brush.colour = colours[i];
            brushes[i].brush.stock = true;
        }
    }
};

// Turns a stock handle into its brush by position: 0x9FFFFE10 is 16 past the base and gives index
// 4. Handles out of range or between multiples of 4 yield null, which lets GdiFindAny try this
// first on any handle.
GdiObject* StockBrush(HGDIOBJ object) {
    static StockBrushes* stock_brushes = new StockBrushes;
    StockBrushes& stock = *stock_brushes;
    if (object < kStockBase || object > kStockBase + 4 * NULL_BRUSH) return nullptr;
    if ((object - kStockBase) % 4) return nullptr;
    return &stock.brushes[(object - kStockBase) / 4];
}

void Destroy(GdiObject& o) {
    // The pixels are released with free, so whoever fills in bits must allocate them with malloc
    // or its relatives.
    if (o.kind == GK_BITMAP || o.kind == GK_SECTION) free(o.bitmap.bits);
    if (o.destroy_other) o.destroy_other(o.other);
}

} // namespace

// A std::mutex cannot be locked twice by one thread. The public calls take it, and the Gdi helpers
// for finding, adding and removing expect it to be held already, so a public call that locks must
// not be made from inside another.
std::mutex& GdiLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

bool GdiIsStock(HGDIOBJ object) {
    return object == GDI_DEFAULT_BITMAP || StockBrush(object) != nullptr;
}

// GDI_DEFAULT_BITMAP has no object behind it and yields null here; callers that accept it test for
// it first.
GdiObject* GdiFindAny(HANDLE handle) {
    if (GdiObject* stock = StockBrush(handle)) return stock;
    auto it = T().objects.find(handle);
    return it == T().objects.end() ? nullptr : &it->second;
}

GdiObject* GdiFind(HANDLE handle, GdiKind kind) {
    GdiObject* o = GdiFindAny(handle);
    return o && o->kind == kind ? o : nullptr;
}

HANDLE GdiAdd(GdiObject&& object) {
    Table& t = T();
    for (;;) {
        // After the counter wraps, handles still in use are skipped, so a long-lived object keeps
        // its handle to itself. The object is moved once a free handle is found.
        HANDLE h = t.next;
        t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 4;
        if (!t.objects.count(h)) {
            t.objects.emplace(h, std::move(object));
            return h;
        }
    }
}

// Unknown and stock handles are ignored, as neither is in the table.
void GdiRemove(HANDLE handle) {
    auto it = T().objects.find(handle);
    if (it == T().objects.end()) return;
    Destroy(it->second);
    T().objects.erase(it);
}

HGDIOBJ GetStockObject(int which) {
    if (which < 0 || which > NULL_BRUSH) return 0;
    // Takes no lock, which allows SelectObject to call it while holding GdiLock().
    return kStockBase + 4 * (HGDIOBJ)which;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiObject* d = GdiFind(dc, GK_DC);
    // A null o stands for the default bitmap or for an unknown handle; the next test tells them
    // apart.
    GdiObject* o = object == GDI_DEFAULT_BITMAP ? nullptr : GdiFindAny(object);
    if (!d || (!o && object != GDI_DEFAULT_BITMAP)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    GdiDc& c = d->dc;
    if (object == GDI_DEFAULT_BITMAP || o->kind == GK_BITMAP || o->kind == GK_SECTION) {
        // Only memory DCs hold bitmaps, and a bitmap is in one DC at a time.
        if (c.type != DC_MEMORY) return 0;
        if (o && o->bitmap.selected_into && o->bitmap.selected_into != dc) return 0;
        HGDIOBJ previous = c.bitmap ? c.bitmap : GDI_DEFAULT_BITMAP;
        // The old bitmap is released before the new one is marked. When the same bitmap is
        // selected again, the mark is cleared here and set again below; the other order would
        // leave it unmarked while in use.
        if (GdiObject* p = c.bitmap ? GdiFindAny(c.bitmap) : nullptr) p->bitmap.selected_into = 0;
        c.bitmap = object == GDI_DEFAULT_BITMAP ? 0 : object;
        if (o) o->bitmap.selected_into = dc;
        return previous;
    }
    if (o->kind == GK_BRUSH) {
        // A DC that never had a brush selected reports the white one, a handle that can be
        // selected back.
        HGDIOBJ previous = c.brush ? c.brush : GetStockObject(WHITE_BRUSH);
        c.brush = object;
        return previous;
    }
    if (o->kind == GK_FONT) {
        HGDIOBJ previous = c.font;
        c.font = object;
        return previous;
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> hold(GdiLock());
    if (GdiIsStock(object)) return TRUE; // stock objects are never deleted
    GdiObject* o = GdiFindAny(object);
    // DCs are refused because DeleteDC must also release their bitmap.
    if (!o || o->kind == GK_DC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A bitmap still selected into a DC stays.
    if ((o->kind == GK_BITMAP || o->kind == GK_SECTION) && o->bitmap.selected_into) return FALSE;
    GdiRemove(object);
    return TRUE;
}

GdiCounts GdiLiveObjects() {
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiCounts n{};
    for (auto& [h, o] : T().objects) {
        switch (o.kind) {
        case GK_DC:
            // Screen DCs count as window_dcs too; both come from GetDC.
            if (o.dc.type == DC_MEMORY)
                n.dcs++;
            else
                n.window_dcs++;
            break;
        case GK_BITMAP:
            n.bitmaps++;
            break;
        case GK_SECTION:
            n.sections++;
            break;
        case GK_BRUSH:
            n.brushes++;
            break;
        case GK_FONT:
            n.fonts++;
            break;
        default:
            n.others++;
            break;
        }
    }
    return n;
}
