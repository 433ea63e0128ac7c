/*
 * Keeps a scrolling list of texts and draws it from a small ring of row pictures instead of one
 * picture per item. Init comes first, then SetRect, and Layout after each change of the items;
 * Layout builds the ring, which Draw refills through RenderRows as the list scrolls. The caller
 * keeps the scroll offset, 0 at the top and negative further down, and passes it to Draw, PenDown
 * and PenMove. The pen methods set selected_row, which Draw highlights and GetSelectedText reads.
 */
#include "text_list.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "text/wstring.h"
#include "time/time.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr BYTE SELECTION_ALPHA = 18;
constexpr BYTE THUMB_ALPHA_MAX = 16;
// The thumb appears in 4 drawings, 4 at a time up to 16, and fades by 1 in each later drawing, so
// it takes 16 to go.
constexpr BYTE THUMB_ALPHA_STEP = 4;
constexpr DWORD TAP_MIN_MS = 150;
constexpr LONG ROW_FONT_WEIGHT = 500;

WORD PixelOf(const Display& display, COLORREF c) {
    return RgbToPixel(display, GetRValue(c), GetGValue(c), GetBValue(c));
}

// Cuts the text to fit and always ends it with a 0: "abcdef" into a buffer of 4 gives "abc". A
// null buffer or a size of 0 is left alone.
void CopyOut(const std::u16string& text, WCHAR* buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t n = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + (ptrdiff_t)n, buffer);
    buffer[n] = 0;
}

bool EqualIgnoringCase(const std::u16string& a, LPCWSTR b) {
    // The lengths are compared first, because _wcsnicmp over a.size() characters alone would also
    // accept a longer b that begins with a.
    return a.size() == wcslen(b) && _wcsnicmp(a.c_str(), b, a.size()) == 0;
}

// Floor division, so that a point above the first row never counts as row 0.
LONG FloorDiv(LONG a, LONG b) {
    // C++ divides towards zero: -5 / 60 is 0 with a remainder of -5, and since the signs differ
    // the result becomes -1.
    LONG q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

TextList::TextList() = default;

TextList::~TextList() {
    delete[] ring;
}

// Only the pointer to the display is kept, so the display must outlive the list. The items and the
// ring are not touched here.
void TextList::Init(Display* target, LONG row_width, LONG height, LONG clip, LONG font,
                    COLORREF text, COLORREF background, LONG x, LONG y, LONG thumb_l, LONG thumb_r,
                    COLORREF selection_colour) {
    display = target;
    width = row_width;
    // A font that failed to measure may give a height of 0: every division by it needs 1.
    row_height = std::max<LONG>(height, 1);
    clip_top = clip;
    font_height = font;
    text_colour = text;
    background_colour = background;
    x_origin = x;
    y_origin = y;
    thumb_left = thumb_l;
    thumb_right = thumb_r;
    InitBrush(thumb_brush, PixelOf(*display, RGB(82, 112, 246)));
    InitBrush(selection_brush, PixelOf(*display, selection_colour));
    separator_colour = RgbToPixel(*display, 200, 200, 200);
    selected_row = -1;
    ResetImage(icon, FALSE);
    icon_loaded = 0;
    thumb_alpha = 0;
    pressed = 0;
}

void TextList::SetRect(LONG left, LONG top, LONG right, LONG bottom) {
    rect = RECT{left, top, right, bottom};
    visible_height = bottom - top;
    // One row more than fits, since a scrolled list shows parts of two rows at its edges: 600 / 60
    // + 1 = 11. It needs the row height from Init, and Layout needs its result.
    rows_in_view = std::max<LONG>(visible_height, 0) / row_height + 1;
}

void TextList::Clear() {
    items.clear();
}

// The first text is the value that RemoveItem and GetSelectedText use, the second the one drawn
// and returned by PenUp. A null text is stored as empty.
void TextList::AddItem(LPCWSTR value_text, LPCWSTR display_text) {
    items.emplace_back(value_text ? value_text : u"", display_text ? display_text : u"");
}

bool TextList::RemoveItem(LPCWSTR text) {
    if (!text || !text[0]) return false;
    auto it = std::find_if(items.begin(), items.end(), [text](const auto& item) {
        return EqualIgnoringCase(item.first, text);
    });
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

void TextList::Layout(LONG count) {
    // -1 tells RenderRows that the new ring is empty and must be filled from item 0.
    first_ring_slot = -1;
    first_rendered_item = 0;
    item_count = std::max<LONG>(count, 0);
    ring_size = std::min(rows_in_view, item_count);
    delete[] ring;
    ring = new Image[(size_t)ring_size + 1];
    content_height = item_count * row_height;
    scrollable = item_count >= rows_in_view;
    thumb_length = 0;
    // The thumb is to the view as the view is to the content: a view of 600 over 1200 gives 300.
    // The product is taken in 64 bits so that it can't overflow a LONG.
    if (scrollable && content_height > 0)
        thumb_length = (LONG)((int64_t)visible_height * visible_height / content_height);
    RenderRows(0);
}

void TextList::RenderRow(LONG slot, LONG item, HFONT font) {
    Image& image = ring[slot];
    // Layout's count may be larger than the number of items; such a row gets an empty picture.
    if (item < 0 || item >= (LONG)items.size()) {
        ResetImage(image, FALSE);
        return;
    }
    RenderTextWithFont(image, *display, font, text_colour, items[(size_t)item].second.c_str(),
                       DT_WORD_ELLIPSIS, width, row_height, 0, background_colour, FALSE, 0);
    rendered_rows++;
}

// Item first_rendered_item is in slot first_ring_slot, and the following items are in the next
// slots, wrapping round. A short scroll renders only the rows that come into view: with 11 slots
// and 20 items, going from item 0 to 2 puts items 11 and 12 into slots 0 and 1 and moves the first
// slot to 2. A jump of a whole ring or more renders everything again.
void TextList::RenderRows(LONG s) {
    if (!ring || ring_size <= 0 || !display) return;
    LONG target = std::max<LONG>(s, 0) / row_height;
    HFONT font = CreateRowFont(font_height, ROW_FONT_WEIGHT);
    LONG last_first = std::max<LONG>(item_count - ring_size, 0);
    if (first_ring_slot < 0) {
        for (LONG k = 0; k < ring_size; k++)
            RenderRow(k, k, font);
        first_ring_slot = 0;
        first_rendered_item = 0;
    } else if (std::labs(target - first_rendered_item) >= ring_size) {
        first_rendered_item = std::clamp<LONG>(target, 0, last_first);
        for (LONG k = 0; k < ring_size && first_rendered_item + k < item_count; k++)
            RenderRow(k, first_rendered_item + k, font);
        first_ring_slot = 0;
    } else if (target > first_rendered_item) {
        while (first_rendered_item < target && first_rendered_item + ring_size < item_count) {
            RenderRow(first_ring_slot, first_rendered_item + ring_size, font);
            first_rendered_item++;
            first_ring_slot = (first_ring_slot + 1) % ring_size;
        }
    } else {
        while (first_rendered_item > target && first_rendered_item > 0) {
            first_ring_slot = (first_ring_slot + ring_size - 1) % ring_size;
            first_rendered_item--;
            RenderRow(first_ring_slot, first_rendered_item, font);
        }
    }
    if (font) DeleteObject(font);
}

void TextList::Draw(LONG a, double v) {
    if (!display) return;
    // d is the offset at which the ring holds the last items. Beyond it the ring stays and only
    // the base moves: with 20 items, 11 slots and rows of 60, d is 540, and an offset of -570 puts
    // item 9 at -30.
    LONG d = (item_count - ring_size) * row_height;
    LONG base;
    if (-a > d) {
        base = a + d;
        if (first_rendered_item < item_count - ring_size) RenderRows(d);
    } else if (a > 0) {
        base = a;
    } else {
        RenderRows(-a);
        // The remainder keeps the sign of a, so -70 with rows of 60 gives -10: item 1 is the first
        // and starts 10 above the origin.
        base = a % row_height;
    }
    base += y_origin;
    for (LONG k = 0; k < ring_size && ring; k++) {
        const Image& image = ring[(first_ring_slot + k) % ring_size];
        LONG y = base + (row_height - image.height) / 2;
        if (y > clip_top) {
            LONG text_x = x_origin;
            if (icon_loaded) {
                DrawImageRect(icon, *display, x_origin, base + (row_height - icon.height) / 2, 0, 0,
                              0, 0, BlitColorKey, AlphaOpaque);
                text_x = x_origin + row_height;
            }
            DrawImageRect(image, *display, text_x, y, 0, 0, 0, 0, BlitSrcCopy, AlphaOpaque);
        }
        base += row_height;
        if (base > clip_top)
            DrawHorizontalLine(*display, 0, base, rect.right, base, separator_colour, AlphaOpaque);
    }
    if (selected_row >= 0) {
        LONG top = a + selected_row * row_height + y_origin;
        Brush* old = SelectBrush(*display, &selection_brush);
        FillDisplayRect(*display, 0, top, rect.right, top + row_height, SELECTION_ALPHA);
        SelectBrush(*display, old);
    }
    if (!scrollable || content_height <= 0) return;
    if (thumb_alpha > 0) {
        LONG top = (LONG)((int64_t)-a * visible_height / content_height) + y_origin;
        Brush* old = SelectBrush(*display, &thumb_brush);
        FillDisplayRect(*display, thumb_left, top, thumb_right, top + thumb_length, thumb_alpha);
        SelectBrush(*display, old);
    }
    // The thumb's alpha changes after the drawing, so a press or movement shows from the next one
    // on.
    if (pressed || v != 0.0)
        thumb_alpha = (BYTE)std::min<int>(thumb_alpha + THUMB_ALPHA_STEP, THUMB_ALPHA_MAX);
    else if (thumb_alpha > 0)
        thumb_alpha--;
}

// The row under the pen is found by taking off the offset and the origin: y = 250, c = -70 and an
// origin of 100 give 220 / 60, row 3. A point inside the rectangle but on no row still returns
// true, with nothing selected.
bool TextList::PenDown(LONG x, LONG y, LONG c) {
    selected_row = -1;
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return false;
    pen_down_point = POINT{x, y};
    pen_down_tick = GetTickCount();
    LONG row = FloorDiv(y - c - y_origin, row_height);
    if (row >= 0 && row < item_count && row < (LONG)items.size()) selected_row = row;
    if (scrollable) pressed = 1;
    return true;
}

bool TextList::PenMove(LONG x, LONG y, LONG c) {
    if (selected_row < 0) return false;
    if (IsNearPenDown(x, y) && y - c > y_origin) return true;
    // Once the pen has strayed, the selection is gone for this touch, even if the pen comes back.
    selected_row = -1;
    return false;
}

bool TextList::PenUp(LONG x, LONG y, WCHAR* buffer, size_t size) {
    pressed = 0;
    if (selected_row < 0 || selected_row >= (LONG)items.size()) return false;
    if (!IsNearPenDown(x, y)) return false;
    // A touch of 150 ms or less chooses nothing. The selection stays set here, and the caller
    // drops it with ClearSelection.
    if (GetTickCount() - pen_down_tick <= TAP_MIN_MS) return false;
    CopyOut(items[(size_t)selected_row].second, buffer, size);
    return true;
}

void TextList::ClearSelection() {
    selected_row = -1;
}

bool TextList::GetSelectedText(WCHAR* buffer, size_t size) const {
    if (selected_row < 0 || selected_row >= (LONG)items.size()) return false;
    CopyOut(items[(size_t)selected_row].first, buffer, size);
    return true;
}

bool TextList::LoadRowIcon(LPCWSTR path) {
    // Cleared first, so that after a failed load the rows are drawn without an icon and without
    // the space for one.
    icon_loaded = 0;
    if (!display || !path) return false;
    icon_loaded = LoadImageFile(icon, *display, path, FitNone, 0, 0, FALSE) ? 1 : 0;
    return icon_loaded != 0;
}

bool TextList::IsNearPenDown(LONG x, LONG y) const {
    // Both distances must be under half a row: with rows of 60, 29 is near and 30 is not.
    return std::labs(pen_down_point.x - x) < row_height / 2 &&
           std::labs(pen_down_point.y - y) < row_height / 2;
}

HFONT TextList::CreateRowFont(LONG height, LONG weight) {
    return CreateTahomaFont(height, weight, FALSE);
}
