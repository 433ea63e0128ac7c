/*
 * Draws the value controls, labels and selection bar over a settings page's rows, and decides
 * which rows are disabled. The value controls share one path: a value of 0 shows the left half of
 * the control picture, another value the right half with a label, and the pressed part goes on
 * top. Items are looked up in the current category at each call, so a changed value shows at the
 * next draw. Pictures and half widths come from g_settings, so LoadPageGraphics has to run first.
 */
#include "row_controls.h"

#include "settings_globals.h"

#include "common/draw.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "text/wprintf.h"

#include <algorithm>

namespace {

constexpr COLORREF NUMBER_KEY = 0xDC8246;
constexpr BYTE SELECTION_ALPHA_MAX = 15;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

// Returns null for a category or row outside the table; ValueOf turns that into 0, so such an item
// draws as off. The pointer leads into the live table, not to a copy.
SettingsItem* ItemAt(int item) {
    SettingsGlobals& g = g_settings;
    BYTE c = g.ui.CurrentCategory;
    if (c >= CATEGORY_COUNT || item < 0 || item >= ITEMS_PER_CATEGORY) return nullptr;
    return &g.table.items[c][item];
}

int32_t ValueOf(int item) {
    SettingsItem* it = ItemAt(item);
    return it ? it->value : 0;
}

// True once the whole row has left the top: with a RowHeight of 45, y = -45 is skipped and y = -44
// is still drawn. The lower edge of the screen is not tested here.
bool AboveScreen(LONG y) {
    return y + g_settings.ui.RowHeight < 1;
}

void DrawHalf(LONG x, LONG y, bool right, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    LONG half = g.ui.ControlHalfWidth;
    DrawImageRect(g.images.ValueControlImage, g.display, x, y, half, 0, right ? half : 0, 0,
                  BlitCopy, alpha);
}

// Centres the label on one half of the control: a half of 100 and a label of 40 leave 30 on each
// side. An empty label draws nothing.
void DrawHalfLabel(const Image& label, LONG x, LONG y, LONG h, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    SIZE size = GetImageSize(label);
    if (size.cx <= 0) return;
    DrawImageRect(label, g.display, x + (g.ui.ControlHalfWidth - size.cx) / 2,
                  y + (h - size.cy) / 2, 0, 0, 0, 0, BlitColorKey, alpha);
}

// The active half with its label, then the pressed part.
void DrawActive(int item, LONG x, LONG y, LONG h, const Image& label, BYTE alpha) {
    // Back to front: the half is copied over whatever is there, so drawn later it would cover the
    // label and the pressed part.
    DrawHalf(x, y, true, alpha);
    DrawHalfLabel(label, x, y, h, alpha);
    DrawPressedPart(item, x, y);
}

} // namespace

bool IsItemDisabled(int item) {
    SettingsItem* it = ItemAt(item);
    if (!it) return false;
    BYTE d = it->dependsOn;
    if (d == ALWAYS_ENABLED) return false;
    if (d == ALWAYS_DISABLED) return true;
    // dependsOn counts rows from 1, so a 3 means item 2. A parent outside the table leaves the row
    // enabled.
    SettingsItem* parent = ItemAt(d - 1);
    if (!parent) return false;
    BYTE grand = parent->dependsOn;
    // The grandparent counts only when the parent names a real row. If item 4 depends on item 3
    // and that on item 1, item 1 at 0 disables item 4 even while item 3 is on. A parent marked
    // ALWAYS_DISABLED passes nothing down by that mark; just its value is looked at.
    if (grand != ALWAYS_ENABLED && grand != ALWAYS_DISABLED) {
        SettingsItem* grandparent = ItemAt(grand - 1);
        if (grandparent && grandparent->value == 0) return true;
    }
    return parent->value == 0;
}

void DrawSelectionBar(BYTE row, LONG x, LONG y, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    if (g.ui.HighlightedRow != row) return;
    // The cap keeps the row readable under the bar, and a fainter page still wins: alpha 200 draws
    // at 15, alpha 8 at 8.
    SelectBrush(g.display, &g.brushes.SelectionBrush);
    FillDisplayRect(g.display, x + s(6), y, x + g.ui.ScreenWidth - s(6), y + g.ui.RowHeight,
                    std::min<BYTE>(alpha, SELECTION_ALPHA_MAX));
}

void DrawPressedPart(int item, LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    SettingsItem* it = ItemAt(item);
    if (!it) return;
    // 1 marks the left part and 2 the right one; other values draw nothing. The right part ends
    // flush with the control: a half of 100 and a part of 30 put it at x + 70, taken from column
    // 30 of the picture. Both are drawn opaque whatever the page's alpha.
    const LONG part = g.ui.PressedPartWidth;
    if (it->pressedPart == 1)
        DrawImageRect(g.images.PressedPartImage, g.display, x, y, part, 0, 0, 0, BlitCopy,
                      AlphaOpaque);
    else if (it->pressedPart == 2)
        DrawImageRect(g.images.PressedPartImage, g.display, x + g.ui.ControlHalfWidth - part, y,
                      part, 0, part, 0, BlitCopy, AlphaOpaque);
}

void DrawOffItem(int item, LONG x, LONG y, BYTE alpha) {
    if (AboveScreen(y)) return;
    DrawHalf(x, y, false, alpha);
    DrawPressedPart(item, x, y);
}

// Mind the parameter order: value2 comes before value1. Any value other than 0 and 1 shows value2.
void DrawTwoStateItem(int item, LONG x, LONG y, LONG h, const Image& value2, const Image& value1,
                      BYTE alpha) {
    // DrawActive has no such test of its own, so it is needed here although DrawOffItem repeats
    // it.
    if (AboveScreen(y)) return;
    int32_t v = ValueOf(item);
    if (v == 0)
        DrawOffItem(item, x, y, alpha);
    else
        DrawActive(item, x, y, h, v == 1 ? value1 : value2, alpha);
}

void DrawThreeStateItem(int item, LONG x, LONG y, LONG h, const Image& image1, const Image& image2,
                        const Image& image3, BYTE alpha) {
    if (AboveScreen(y)) return;
    // image3 stands for every value besides 0, 1 and 2.
    int32_t v = ValueOf(item);
    if (v == 0)
        DrawOffItem(item, x, y, alpha);
    else
        DrawActive(item, x, y, h, v == 1 ? image1 : (v == 2 ? image2 : image3), alpha);
}

void DrawValueLabelItem(int item, LONG x, LONG y, LONG h, const Image& label, BYTE alpha) {
    if (AboveScreen(y)) return;
    DrawActive(item, x, y, h, label, alpha);
}

// The item supplies only the pressed part; the number shown is the caller's own argument. The
// text, its unit and the terminator must fit 32 characters.
void DrawNumberItem(int item, LONG x, LONG y, LONG h, LPCWSTR format, int number, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    if (AboveScreen(y)) return;
    WCHAR text[32];
    _snwprintf(text, 32, format, number);
    // The scratch picture is shared, so it must be drawn before the next number is rendered into
    // it.
    Image& number_image = g.images.ScratchImage;
    RenderText(number_image, g.display, s(16), 700, 0xFFFFFF, text, DT_SINGLELINE, 0, 0, 0,
               NUMBER_KEY, g_store.TextShadowOn, g_store.ShadowOffset);
    DrawActive(item, x, y, h, number_image, alpha);
}

void DrawArrowItem(int item, LONG page_x, LONG right, LONG y, LONG h, LONG offset, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    // The text ends two arrow widths before right: with right = 470, an arrow of 10 and a text of
    // 30 it starts at 420.
    const Image& text = ValueOf(item) ? g.images.OnTextImage : g.images.OffTextImage;
    SIZE size = GetImageSize(text);
    if (size.cx > 0)
        DrawImageRect(text, g.display, right - 2 * g.images.ArrowImage.width - size.cx,
                      y + (h - size.cy) / 2, 0, 0, 0, 0, BlitCopy, alpha);
    // y is the text's position inside the row, and taking offset away gives the top the bar needs.
    DrawSelectionBar((BYTE)item, page_x, y - offset, alpha);
}

void DrawWideLabel(const Image& label, LONG page_x, LONG y, LONG h, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    SIZE size = GetImageSize(label);
    if (size.cx <= 0) return;
    const LONG W = g.ui.ScreenWidth;
    // Right-aligning keeps the end of a long label visible and cuts its start: on a 480 screen
    // with s(3) = 3, a label of 500 starts at -23 and ends 3 pixels before the edge.
    LONG x = size.cx - s(3) > W ? page_x + W - size.cx - s(3) : page_x + (W - size.cx) / 2;
    DrawImageRect(label, g.display, x, y + (h - size.cy) / 2, 0, 0, 0, 0, BlitColorKey, alpha);
}

// Unlike DrawWideLabel this stays centred at any width, so a label wider than the screen loses
// both ends.
void DrawCentredLabel(const Image& label, LONG page_x, LONG y, LONG h, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    SIZE size = GetImageSize(label);
    if (size.cx <= 0) return;
    DrawImageRect(label, g.display, page_x + (g.ui.ScreenWidth - size.cx) / 2,
                  y + (h - size.cy) / 2, 0, 0, 0, 0, BlitColorKey, alpha);
}
