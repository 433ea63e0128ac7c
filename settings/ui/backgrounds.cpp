/*
 * Builds two tall images, one for the menu and one for the open settings page, by stretching a
 * picture and stamping the title and rows onto it from top to bottom. Each builder first sets the
 * scroll state, because the height it gets back sizes the image, and then walks its rows with a
 * running y. All text passes through the shared ScratchImage, so each piece must be stamped before
 * the next is rendered. The kind of an item decides both its share in PageContentHeight and what
 * BuildPageBackground draws for it, so a new kind concerns both.
 */
#include "backgrounds.h"

#include "layout.h"
#include "settings_globals.h"
#include "settings_paths.h"

#include "device_queries.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "text/wprintf.h"

namespace {

constexpr COLORREF DARK_TEXT = 0x050505;
constexpr COLORREF DARK_KEY = 0xC8C8C8;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr LPCWSTR PROGRAM_NAME = u"Veyra";
constexpr int MENU_ROWS = CATEGORY_COUNT;
// The menu's scroll height is this fixed number of rows and does not follow CATEGORY_COUNT.
constexpr int MENU_HEIGHT_ROWS = 15;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

// BlitCopy suits text on a white box; BlitColorKey is for pieces whose surround must not cover the
// picture beneath.
void Stamp(Image& target, const Image& source, LONG x, LONG y, DWORD mode) {
    DrawImageOnImage(target, g_settings.display, source, x, y, 0, 0, 0, 0, mode, AlphaOpaque);
}

// stbg.png sized into the background; false when the picture cannot be had.
bool SizeBackground(Image& background, LONG height) {
    SettingsGlobals& g = g_settings;
    Image& scratch = g.images.ScratchImage;
    WCHAR path[MAX_PATH];
    ResetImage(scratch, FALSE);
    // The chain stops at the first step that fails, and the scratch picture is released whichever
    // way it ends.
    bool ok = GfxPath(u"stbg.png", path) &&
              LoadImageFile(scratch, g.display, path, FitNone, 0, 0, FALSE) &&
              ResizeImage(background, g.display, scratch, g.ui.ScreenWidth, height);
    ResetImage(scratch, TRUE);
    if (!ok) {
        // An emptied image keeps a background of an earlier page from standing in for this one.
        ResetImage(background, FALSE);
        WriteLog(u"background %d x %d failed", (int)g.ui.ScreenWidth, (int)height);
    }
    return ok;
}

// A row label: dark on white, wrapped to width, copied without a key (the box is white
// where it lies).
void StampLabel(HFONT font, LPCWSTR text, LONG width, LONG y) {
    SettingsGlobals& g = g_settings;
    Image& scratch = g.images.ScratchImage;
    // The width can reach zero or less when the control and its margins take up the whole screen;
    // the label is then left out.
    if (!text || !text[0] || width <= 0) return;
    if (!RenderTextWithFont(scratch, g.display, font, DARK_TEXT, text, DT_WORDBREAK, width,
                            g.ui.ScreenHeight, 0, WHITE, FALSE, 0))
        return;
    // Centres the label in its row: a row of 40 and a label of 24 put it 8 pixels down. A label
    // taller than the row starts above it.
    Stamp(g.images.PageBackground, scratch, s(10), y + (g.ui.RowHeight - scratch.height) / 2,
          BlitCopy);
}

// Headers have no box, so the grey behind the letters is keyed out and the picture shows through.
// They are centred in HeaderRowHeight, not RowHeight.
void StampHeader(HFONT font, LPCWSTR text, LONG y) {
    SettingsGlobals& g = g_settings;
    Image& scratch = g.images.ScratchImage;
    if (!text || !text[0]) return;
    if (!RenderTextWithFont(scratch, g.display, font, DARK_TEXT, text, 0, 0, 0, 0, DARK_KEY, FALSE,
                            0))
        return;
    Stamp(g.images.PageBackground, scratch, s(10), y + (g.ui.HeaderRowHeight - scratch.height) / 2,
          BlitColorKey);
}

void StampArrow(Image& target, LONG x, LONG y) {
    const Image& arrow = g_settings.images.ArrowImage;
    Stamp(target, arrow, x, y + (g_settings.ui.RowHeight - arrow.height) / 2, BlitColorKey);
}

// An index outside the page counts as a header. ItemBoxFor can therefore ask for the neighbours of
// the first and last item without a check of its own. The category is not checked here.
BYTE KindOf(BYTE category, int item) {
    const SettingsCategory& c = g_settings.table.categories[category];
    if (item < 0 || item >= c.count || item >= ITEMS_PER_CATEGORY) return KindHeader;
    return g_settings.table.items[category][item].kind;
}

bool Between(BYTE kind, BYTE low, BYTE high) {
    return kind >= low && kind <= high;
}

} // namespace

// Headers split a page into groups, and the box depends on the place in the group. For header,
// switch, switch, header, the first switch has a header before it and gets FirstBoxImage; the
// second has one after it and gets LastBoxImage. A one-row item alone between two headers gets
// FirstBoxImage. Part 1 never gets the last box and part 2 never the first, so the two rows of one
// item join up.
const Image* ItemBoxFor(BYTE category, int item, int part) {
    PageImages& im = g_settings.images;
    const int n = g_settings.table.categories[category].count;
    if (item == 0 && part != 2) return &im.FirstBoxImage;
    if (item + 1 == n && part != 1) return &im.LastBoxImage;
    if (part == 2 || KindOf(category, item - 1) != KindHeader)
        return (part == 1 || KindOf(category, item + 1) != KindHeader) ? &im.BoxImage
                                                                       : &im.LastBoxImage;
    return &im.FirstBoxImage;
}

// The category is unsigned, so the upper bound is the whole check.
void DrawItemBox(BYTE category, int item, LONG x, LONG y, int part) {
    if (category >= CATEGORY_COUNT) return;
    Stamp(g_settings.images.PageBackground, *ItemBoxFor(category, item, part), x, y, BlitColorKey);
}

void DrawMenuBox(int row, LONG x, LONG y, int part) {
    PageImages& im = g_settings.images;
    const Image* box = &im.BoxImage;
    if (row == 0 && part != 2)
        box = &im.FirstBoxImage;
    else if (row == MENU_ROWS - 1 && part != 1)
        box = &im.LastBoxImage;
    Stamp(im.MenuBackground, *box, x, y, BlitColorKey);
}

// Leaves ScratchImage reset after a full run, so a caller must not expect its own picture to
// survive there.
void StampTitle(Image& target, LPCWSTR text, LONG font_height, LONG top, bool menu) {
    SettingsGlobals& g = g_settings;
    Image& scratch = g.images.ScratchImage;
    const LONG W = g.ui.ScreenWidth;
    if (!text || !text[0]) return;
    if (g_store.TextShadowOn) {
        if (!RenderText(scratch, g.display, font_height, 700, WHITE, text, 0, 0, 0, 0, 0, TRUE, 2))
            return;
        Stamp(target, scratch, (W - scratch.width) / 2, top + s(19), BlitColorKey);
    } else {
        if (!RenderText(scratch, g.display, font_height, 700, DARK_TEXT, text, 0, 0, 0, 0, DARK_KEY,
                        FALSE, 0))
            return;
        // Kept in a variable because rendering the white copy replaces the scratch image whose
        // width it came from.
        const LONG x = (W - scratch.width) / 2;
        // The emboss is two dark copies, at x and x + 2, with a white one between them at x + 1,
        // so a dark edge shows on both sides of the white letters.
        Stamp(target, scratch, x, top + s(18), BlitColorKey);
        Stamp(target, scratch, x + 2, top + (menu ? s(20) : s(19)), BlitColorKey);
        if (RenderText(scratch, g.display, font_height, 700, WHITE, text, 0, 0, 0, 0, 0, FALSE, 0))
            Stamp(target, scratch, x + 1, top + s(19), BlitColorKey);
    }
    ResetImage(scratch, TRUE);
}

// A page of six items, two of them of kind 30, counts eight rows; with a row height of 40 that is
// 320. Headers count as full rows here although they are drawn with HeaderRowHeight.
LONG PageContentHeight(int category) {
    const SettingsCategory& c = g_settings.table.categories[category];
    LONG rows = c.count;
    for (int i = 0; i < c.count && i < ITEMS_PER_CATEGORY; i++) {
        BYTE kind = g_settings.table.items[category][i].kind;
        if (kind == KindPassword || kind > KindExceptions) rows++;
    }
    return rows * g_settings.ui.RowHeight;
}

// Returns 0 for a category out of range or when the background cannot be made, and 1 once the rows
// are stamped. Both fonts are freed in either of the last two cases.
int BuildPageBackground(int category) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    if (category < 0 || category >= CATEGORY_COUNT) return 0;
    const LONG W = ui.ScreenWidth, H = ui.ScreenHeight;
    HFONT label_font = CreateUiFont(ui.ItemFontHeight, 500);
    HFONT header_font = CreateUiFont(ui.ItemFontHeight, 700);
    // Narrow labels leave room for the minus and plus control, wide ones for the smaller space of
    // a switch or arrow. A screen of 480, a control of 120 and margins of 10 leave 340.
    const LONG narrow = W - (ui.ControlHalfWidth + 2 * ui.SideMargin);
    const LONG wide = W - (ui.OnOffHalfWidth + 2 * ui.SideMargin);
    // Must come before the rows, since DrawItemBox stamps the box images as they are.
    StretchBoxImage(W - ui.SideMargin);

    LONG page = SetPageScrollState(PageContentHeight(category), ui.ButtonBarTop - s(40), s(50));
    int result = 0;
    if (SizeBackground(g.images.PageBackground, page + H)) {
        if (DebugLog()) WriteLog(u"BG height %d", (int)page);
        StampTitle(g.images.PageBackground, g.table.categories[category].title, s(16),
                   ui.HalfScreenHeight, false);
        const LONG arrow_x = W - 2 * g.images.ArrowImage.width;
        const LONG box_x = ui.SideMargin / 2;
        LONG y = ui.HalfScreenHeight + s(40);
        const BYTE c = (BYTE)category;
        // The second bound keeps the walk inside the items array even if count is larger. A kind
        // that matches no branch draws nothing and takes up no height.
        for (int i = 0; i < g.table.categories[category].count && i < ITEMS_PER_CATEGORY; i++) {
            const SettingsItem& item = g.table.items[category][i];
            const BYTE kind = item.kind;
            if (kind == KindHeader) {
                StampHeader(header_font, item.label, y);
                y += ui.HeaderRowHeight;
            } else if (kind == KindSwitch) {
                DrawItemBox(c, i, box_x, y, 0);
                StampLabel(label_font, item.label, wide, y);
                y += ui.RowHeight;
            } else if (Between(kind, 2, 8) || Between(kind, 10, 25)) {
                DrawItemBox(c, i, box_x, y, 0);
                StampLabel(label_font, item.label, narrow, y);
                y += ui.RowHeight;
            } else if (kind == KindPassword || kind == KindExceptions) {
                DrawItemBox(c, i, box_x, y, 0);
                StampLabel(label_font, item.label, wide, y);
                StampArrow(g.images.PageBackground, arrow_x, y);
                y += ui.RowHeight;
            } else if (Between(kind, 30, 35) || Between(kind, 50, 55)) {
                // A two-row item has its label in the upper box; the lower box is left empty here.
                // Parts 1 and 2 let ItemBoxFor pick boxes that meet.
                DrawItemBox(c, i, box_x, y, 1);
                StampLabel(label_font, item.label, narrow, y);
                y += ui.RowHeight;
                DrawItemBox(c, i, box_x, y, 2);
                y += ui.RowHeight;
            } else if (Between(kind, 61, 66)) {
                DrawItemBox(c, i, box_x, y, 1);
                StampLabel(label_font, item.label, wide, y);
                StampArrow(g.images.PageBackground, arrow_x, y);
                y += ui.RowHeight;
                DrawItemBox(c, i, box_x, y, 2);
                y += ui.RowHeight;
            }
        }
        ResetImage(g.images.ScratchImage, TRUE);
        result = 1;
    }
    DeleteObject(label_font);
    DeleteObject(header_font);
    return result;
}

int BuildMenuBackground() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    const LONG W = ui.ScreenWidth, H = ui.ScreenHeight;
    StretchBoxImage(W - ui.SideMargin);
    LONG menu = SetPageScrollState(MENU_HEIGHT_ROWS * ui.RowHeight, ui.ButtonBarTop, 0);
    // Copied at once, because building a settings page overwrites the live values.
    // RestoreMenuRange puts these copies back on the way to the menu.
    ui.MenuScrollMin = ui.ScrollMin;
    ui.MenuOverscrollMargin = ui.OverscrollMargin;
    ui.MenuScrollBarRange = ui.ScrollBarRange;
    // Nothing has to be freed here, as the font is created further down.
    if (!SizeBackground(g.images.MenuBackground, menu + H)) return 0;
    if (DebugLog())
        WriteLog(u"Main BG height %d CH=%d MCY=%d RMCY=%d sbH=%d", (int)menu, (int)ui.RowHeight,
                 (int)ui.ScrollMin, (int)ui.ScrollBarRange, (int)ui.ScrollBarLength);
    WCHAR title[128];
    _snwprintf(title, 128, u"%s %s", PROGRAM_NAME, g.texts.SettingsText);
    StampTitle(g.images.MenuBackground, title, s(18), ui.HalfScreenHeight, true);

    HFONT font = CreateUiFont(s(15), 500);
    Image& scratch = g.images.ScratchImage;
    const Image& arrow = g.images.ArrowImage;
    LONG y = ui.HalfScreenHeight + s(40);
    for (int i = 0; i < MENU_ROWS; i++) {
        DrawMenuBox(i, ui.SideMargin / 2, y, 0);
        // A title that cannot be rendered leaves its box and arrow in place, so the rows below
        // keep their positions.
        if (RenderTextWithFont(scratch, g.display, font, DARK_TEXT, g.table.categories[i].title, 0,
                               0, 0, 0, WHITE, FALSE, 0))
            Stamp(g.images.MenuBackground, scratch, s(16), y + (ui.RowHeight - scratch.height) / 2,
                  BlitCopy);
        StampArrow(g.images.MenuBackground, W - s(16) - arrow.width, y);
        y += ui.RowHeight;
    }
    ResetImage(scratch, TRUE);
    DeleteObject(font);
    return 1;
}
