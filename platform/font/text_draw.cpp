// Fonts as GDI objects, the DCs' text colours and background modes, and the text calls.
#include "font/font.h"
#include "font/font_engine.h"
#include "font/text_layout.h"

#include "base/errors.h"
#include "gdi/gdi_objects.h"
#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// The text attributes of the DCs that set any, guarded by the GDI lock. Entries of DCs
// that are gone are dropped when the table grows.
struct DcText {
    // These defaults are also what StateOf hands out for a DC with no entry in the table, so an
    // untouched DC draws black text on a filled white background.
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int mode = OPAQUE;
};

std::unordered_map<HDC, DcText>& Attributes() {
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static auto* table = new std::unordered_map<HDC, DcText>;
    return *table;
}

// Caller holds GdiLock and has checked dc.
DcText& AttributesOfLocked(HDC dc) {
    auto& table = Attributes();
    // Pruning runs only when a new DC is about to be added to a table of 64 or more entries, so
    // changing a known DC costs one lookup. If all the entries belong to live DCs nothing is
    // erased and the table grows past 64.
    if (table.size() >= 64 && !table.count(dc)) {
        for (auto it = table.begin(); it != table.end();)
            it = GdiFind(it->first, GK_DC) ? std::next(it) : table.erase(it);
    }
    // A DC seen for the first time gets a default DcText here. The reference points into the
    // shared table, so use it only while the lock is held.
    return table[dc];
}

void DestroyFont(void* p) {
    // Drops only the reference held by the GDI object. A DcState that copied the pointer keeps the
    // FontData alive until its drawing or measuring ends.
    delete (std::shared_ptr<FontData>*)p;
}

// What drawing on a DC needs, taken under the lock.
struct DcState {
    DcText attributes;
    std::shared_ptr<FontData> font;
};

// Takes a snapshot of the DC's attributes and font, so that callers can lay out text and fetch
// glyphs without the lock. It locks GdiLock itself, and a std::mutex is not recursive, so the
// caller must not hold it. On false the last error is set.
bool StateOf(HDC dc, DcState* state) {
    std::shared_ptr<FontData> fallback;
    {
        std::lock_guard<std::mutex> hold(GdiLock());
        GdiObject* d = GdiFind(dc, GK_DC);
        if (!d) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        auto& table = Attributes();
        // Looks up without inserting, so measuring or drawing never adds a table entry; only the
        // setters do.
        auto it = table.find(dc);
        state->attributes = it == table.end() ? DcText{} : it->second;
        // A DC whose font was deleted, or that never had one, draws with the default.
        if (GdiObject* f = GdiFind(d->dc.font, GK_FONT))
            state->font = *(std::shared_ptr<FontData>*)f->other;
    }
    if (!state->font) state->font = FontDefault();
    if (!state->font) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

std::u16string TextOf(LPCWSTR text, int count) {
    if (!text) return {};
    // A negative count means the text ends at its terminating zero; otherwise exactly count units
    // are taken, zeros included.
    size_t n = count < 0 ? std::char_traits<char16_t>::length(text) : (size_t)count;
    return std::u16string(text, n);
}

// Measures through the same glyphs that are later drawn, so layout widths and pen movement agree.
std::vector<int> Advances(FontData& font, std::u16string_view s) {
    auto glyphs = FontGlyphs(font, s.data(), s.size());
    std::vector<int> adv(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); i++)
        adv[i] = glyphs[i]->advance;
    return adv;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void FillLocked(const GdiView& v, RECT r, uint32_t pixel) {
    // Clipping to the view comes first because the loops write straight to pixel memory with no
    // further check. Rectangles that do not overlap give right <= left or bottom <= top, and the
    // loops then write nothing.
    r = Intersect(r, v.clip);
    for (LONG y = r.top; y < r.bottom; y++)
        for (LONG x = r.left; x < r.right; x++)
            GdiWritePixel(v.origin + y * v.y_step + x * v.x_step, v.layout, pixel);
}

// One line of text with its top-left at (x, top); dx gives the advances when set.
struct Run {
    const std::u16string* text;
    int x, top;
    const int* dx = nullptr;
    // An index into the run's glyphs. The default of -1 matches none of them.
    int underline = -1;
};

void DrawRunLocked(const GdiView& v, FontData& font, const DcState& s, const Run& run,
                   const std::vector<std::shared_ptr<const Glyph>>& glyphs, const RECT& clip) {
    const FontMetrics& m = FontMetricsOf(font);
    uint32_t ink = GdiColourTo(s.attributes.text, v.layout);
    // The full width is needed before any glyph is drawn: the background is filled once for the
    // whole run, so a glyph that reaches into its neighbour's cell is not erased by the
    // neighbour's background.
    int width = 0;
    for (size_t i = 0; i < glyphs.size(); i++)
        width += run.dx ? run.dx[i] : glyphs[i]->advance;
    if (s.attributes.mode == OPAQUE)
        FillLocked(v, Intersect(RECT{run.x, run.top, run.x + width, run.top + m.height}, clip),
                   GdiColourTo(s.attributes.back, v.layout));
    // The glyph loop writes pixels directly, so it must test against both the caller's clip and
    // the view's.
    RECT limit = Intersect(clip, v.clip);
    int baseline = run.top + m.ascent;
    int pen = run.x;
    for (size_t i = 0; i < glyphs.size(); i++) {
        const Glyph& g = *glyphs[i];
        for (int gy = 0; gy < g.height; gy++) {
            // A glyph's top is its height above the baseline. With run.top 10 and ascent 12 the
            // baseline is 22, and a glyph with top 9 starts at row 13.
            int y = baseline - g.top + gy;
            if (y < limit.top || y >= limit.bottom) continue;
            for (int gx = 0; gx < g.width; gx++) {
                // The glyph's left offset shifts only its pixels; the pen moves by the advance, so
                // the two may differ. Units of g.bits that are zero leave the background as it is.
                int x = pen + g.left + gx;
                if (x < limit.left || x >= limit.right || !g.bits[(size_t)gy * g.width + gx])
                    continue;
                GdiWritePixel(v.origin + y * v.y_step + x * v.x_step, v.layout, ink);
            }
        }
        int advance = run.dx ? run.dx[i] : g.advance;
        // A font with the underline attribute underlines each glyph, while run.underline picks a
        // single one. The line is one pixel high, just below the baseline, and spans the advance
        // rather than the glyph's bitmap, so neighbouring pieces join up.
        bool underline = m.underline || (int)i == run.underline;
        if (underline)
            FillLocked(v, Intersect(RECT{pen, baseline + 1, pen + advance, baseline + 2}, limit),
                       ink);
        pen += advance;
    }
}

// Far wider than any view, so intersecting with it leaves the view's own clip as the only limit.
const RECT kNoClip{-0x40000000, -0x40000000, 0x40000000, 0x40000000};

} // namespace

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::shared_ptr<FontData> font = FontCreate(*lf);
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    GdiObject o{};
    o.kind = GK_FONT;
    // The object owns a heap-allocated shared_ptr, not the FontData itself. Code that reads
    // o.other must cast it to that pointer type, and destroy_other must match it.
    o.other = new std::shared_ptr<FontData>(std::move(font));
    o.destroy_other = DestroyFont;
    std::lock_guard<std::mutex> hold(GdiLock());
    return GdiAdd(std::move(o));
}

// Copies the path of the font's file, with its terminating zero, into path. On false the buffer is
// left untouched.
bool FontFaceFile(HFONT font, char* path, size_t size) {
    std::shared_ptr<FontData> data;
    {
        std::lock_guard<std::mutex> hold(GdiLock());
        GdiObject* f = GdiFind(font, GK_FONT);
        if (!f) return false;
        data = *(std::shared_ptr<FontData>*)f->other;
    }
    std::string file = FontFileOf(*data);
    // The terminating zero needs room too: a name of 5 characters fits a buffer of 6 but not one
    // of 5.
    if (!size || file.size() >= size) return false;
    memcpy(path, file.c_str(), file.size() + 1);
    return true;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    std::lock_guard<std::mutex> hold(GdiLock());
    if (!GdiFind(dc, GK_DC)) return CLR_INVALID;
    DcText& t = AttributesOfLocked(dc);
    COLORREF previous = t.text;
    // Only the three colour bytes are kept, so 0x02FF0000 is stored as 0xFF0000 and a later call
    // returns it in that form.
    t.text = colour & 0xFFFFFF;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    std::lock_guard<std::mutex> hold(GdiLock());
    if (!GdiFind(dc, GK_DC)) return CLR_INVALID;
    DcText& t = AttributesOfLocked(dc);
    COLORREF previous = t.back;
    t.back = colour & 0xFFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    std::lock_guard<std::mutex> hold(GdiLock());
    // The mode is checked before AttributesOfLocked is called, so a refused call neither changes
    // nor creates an entry. The 0 returned then is the failure value, not a mode.
    if (!GdiFind(dc, GK_DC) || (mode != TRANSPARENT && mode != OPAQUE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DcText& t = AttributesOfLocked(dc);
    int previous = t.mode;
    t.mode = mode;
    return previous;
}

// Lays the text out, then either reports its size (DT_CALCRECT) or draws it line by line. The
// result is the distance from the rectangle's top to the bottom of the last line, or 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    if (!rect || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DcState s;
    if (!StateOf(dc, &s)) return 0;
    FontData& font = *s.font;
    int line_height = FontMetricsOf(font).height;
    std::u16string whole = TextOf(text, count);
    int box_width = rect->right - rect->left;
    std::vector<LayoutLine> lines = LayoutText(
        whole, format, box_width, [&](std::u16string_view t) { return Advances(font, t); });
    bool single = (format & DT_SINGLELINE) != 0;
    int top = rect->top;
    // Vertical placement applies to single lines only. In a box 40 high, a line of 16 starts 12
    // below the top when centred, and the result is 12 + 16 = 28.
    if (single && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect->bottom - line_height;
    int height = (top - rect->top) + (int)lines.size() * line_height;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const LayoutLine& l : lines)
            widest = std::max(widest, l.width);
        // Wrapped text keeps the box's width unless some line is wider than the box. Other text
        // takes the width of its widest line: in a box of 100, lines of at most 80 move the right
        // edge in to 80.
        if (!(format & DT_WORDBREAK) || single || widest > box_width)
            rect->right = rect->left + widest;
        rect->bottom = rect->top + (int)lines.size() * line_height;
        return height;
    }

    // Glyphs are fetched before the lock is taken, and the shared pointers keep them alive while
    // the lines are drawn.
    std::vector<std::vector<std::shared_ptr<const Glyph>>> glyphs;
    for (const LayoutLine& l : lines)
        glyphs.push_back(FontGlyphs(font, l.text.data(), l.text.size()));
    RECT clip = (format & DT_NOCLIP) ? kNoClip : *rect;
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiView v;
    if (!GdiViewOf(dc, &v)) return height; // nothing to draw on: the layout still holds
    if (v.hidden) return height;
    for (size_t i = 0; i < lines.size(); i++) {
        const LayoutLine& l = lines[i];
        // A line wider than the box gets a negative offset when centred: 120 in a box of 100
        // starts 10 to the left. Unless DT_NOCLIP is set, the clip cuts off both ends.
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (box_width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        Run run{&l.text, x, top + (int)i * line_height, nullptr, l.underline};
        DrawRunLocked(v, font, s, run, glyphs[i], clip);
    }
    if (v.screen) ScreenCount(CNT_FRAMES_PRESENTED);
    return height;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    // Both options read the rectangle, so it may be null only when neither is set.
    if ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!text && count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState s;
    if (!StateOf(dc, &s)) return FALSE;
    std::u16string line = TextOf(text, (int)count);
    auto glyphs = FontGlyphs(*s.font, line.data(), line.size());
    // Without ETO_CLIPPED the rectangle bounds only the opaque fill, and the text may run past it.
    RECT clip = (options & ETO_CLIPPED) ? *rect : kNoClip;
    std::lock_guard<std::mutex> hold(GdiLock());
    GdiView v;
    if (!GdiViewOf(dc, &v)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (v.hidden) return TRUE;
    // The fill comes before the text and does not depend on the background mode. With a count of 0
    // this is all that is drawn.
    if (options & ETO_OPAQUE) FillLocked(v, *rect, GdiColourTo(s.attributes.back, v.layout));
    // When dx is given it replaces the glyphs' own advances, so it must hold one entry for each
    // glyph of the line.
    Run run{&line, x, y, dx, -1};
    DrawRunLocked(v, *s.font, s, run, glyphs, clip);
    if (v.screen) ScreenCount(CNT_FRAMES_PRESENTED);
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, int* fit, int* dx,
                           SIZE* size) {
    if (!size || count < 0 || (!text && count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState s;
    if (!StateOf(dc, &s)) return FALSE;
    std::vector<int> adv = Advances(*s.font, std::u16string_view(text ? text : u"", count));
    // Advances 5, 6 and 7 with max_extent 12 give running totals 5, 11 and 18, so fits ends at 2.
    // The loop still goes on to the end: dx and size cover the whole text, not just the part that
    // fits.
    int total = 0, fits = 0;
    for (int i = 0; i < count; i++) {
        total += adv[i];
        if (dx) dx[i] = total;
        if (max_extent < 0 || total <= max_extent) fits = i + 1;
    }
    if (fit) *fit = fits;
    size->cx = total;
    size->cy = FontMetricsOf(*s.font).height;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    // The extent of -1 means no limit.
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
    if (!tm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState s;
    if (!StateOf(dc, &s)) return FALSE;
    const FontMetrics& m = FontMetricsOf(*s.font);
    *tm = TEXTMETRICW{};
    // The structure was cleared just before, so fields not set below read as zero.
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internal_leading;
    tm->tmAveCharWidth = m.ave_width;
    tm->tmMaxCharWidth = m.max_width;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = m.italic;
    tm->tmUnderlined = m.underline;
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}
