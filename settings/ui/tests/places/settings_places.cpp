// settings_places FILE: where the settings program's hit code takes its touches on the
// phone it runs on, written to FILE (a host path) for the end-to-end tests. It lays the
// pages out as the program's start does (the stored values, the installed theme and
// texts, the screen's size and dpi) and asks the program's own hit tests for each box,
// so a test taps where the program looks, not where a copy of its rules says. Lines:
//   screen W H ROWHEIGHT BOTTOMBARTOP CONFIRMY SCALE
//   side SIDEMARGIN
//   drawn STATUSBAR BACKX BACKY EXITX EXITY TICKERY
//                                where the frame draws the status bar's line, the back and
//                                exit pictures and the credit line
//   menuscroll MIN               the menu's lowest offset
//   menu ROW X Y                 a menu row's centre, the menu at its top
//   menuend ROW X Y              the same, the menu scrolled to its end
//   bar INDEX X Y                a bottom-bar button: inside its image and its quarter
//   yes X Y | no X Y             the question's buttons
//   page CATEGORY SCROLLMIN      a settings page's lowest offset (0: it does not scroll)
//   row CATEGORY ITEM KIND TOP ENDTOP SETTING
//                                every row's top in the hit walk as if it were enabled, at
//                                the page's top and at its lowest offset (-1: past the walk),
//                                and the setting it edits ("-" for none)
//   item CATEGORY ITEM KIND TOP  a row that takes touches at the page's top
//   box CATEGORY ITEM NAME X Y   the centre of its switch, minus, plus, row, link or donate
#include "backgrounds.h"
#include "layout.h"
#include "press_release.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "settings_table.h"
#include "table_rows.h"

#include "store_load.h"

#include "common/image_load.h"
#include "common/scale.h"
#include "common/tests/test_display.h"
#include "text/utf.h"
#include "text/wstring.h"
#include "system/system.h"
#include "window/window.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Box {
    LONG left = 0, top = 0, right = -1, bottom = -1;
    bool found() const { return right >= left; }
    LONG cx() const { return (left + right) / 2; }
    LONG cy() const { return (top + bottom) / 2; }
};

// The bounding box of the points of a band where hit holds.
Box Scan(LONG y0, LONG y1, const std::function<bool(LONG, LONG)>& hit) {
    const PageUiState& ui = g_settings.ui;
    Box b;
    bool any = false;
    for (LONG y = y0; y < y1; y++)
        for (LONG x = 0; x < ui.ScreenWidth; x++) {
            if (!hit(x, y)) continue;
            if (!any) b = {x, y, x, y};
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            any = true;
        }
    return b;
}

void WriteBox(FILE* out, int c, int i, const char* name, const Box& b) {
    if (b.found()) fprintf(out, "box %d %d %s %ld %ld\n", c, i, name, (long)b.cx(), (long)b.cy());
}

void WritePage(FILE* out, int c) {
    PageUiState& ui = g_settings.ui;
    ui.CurrentCategory = (BYTE)c;
    ui.ScrollOffset = 0;
    if (!(c == AboutCategory ? BuildAboutPage(c) : BuildPageBackground(c))) return;
    ui.PageState = State_Settings;
    fprintf(out, "page %d %ld\n", c, (long)ui.ScrollMin);
    int count = 0;
    const RowDef* defs = CategoryRows(c, &count);
    // Where every row lies, a disabled one too: the walk with nothing depending.
    SettingsItem* items = g_settings.table.items[c];
    BYTE depends[ITEMS_PER_CATEGORY];
    LONG tops[2][ITEMS_PER_CATEGORY];
    const int n = g_settings.table.categories[c].count;
    for (int i = 0; i < n; i++) {
        depends[i] = items[i].dependsOn;
        items[i].dependsOn = ALWAYS_ENABLED;
    }
    for (int end = 0; end < 2; end++) {
        ui.ScrollOffset = end ? ui.ScrollMin : 0;
        for (int i = 0; i < n; i++)
            tops[end][i] = -1;
        WalkTouchRows([&](int i, LONG top) {
            tops[end][i] = top;
            return false;
        });
    }
    ui.ScrollOffset = 0;
    for (int i = 0; i < n; i++) {
        items[i].dependsOn = depends[i];
        const std::string setting =
            i < count && defs[i].setting ? Utf16ToUtf8(defs[i].setting) : "-";
        fprintf(out, "row %d %d %d %ld %ld %s\n", c, i, (int)items[i].kind, (long)tops[0][i],
                (long)tops[1][i], setting.c_str());
    }
    WalkTouchRows([&](int i, LONG top) {
        const BYTE kind = g_settings.table.items[c][i].kind;
        fprintf(out, "item %d %d %d %ld\n", c, i, (int)kind, (long)top);
        const LONG y0 = top - ScaleForDpi(40), y1 = top + 2 * ui.RowHeight + ScaleForDpi(40);
        if (kind == KindSwitch)
            WriteBox(out, c, i, "switch",
                     Scan(y0, y1, [&](LONG x, LONG y) { return HitSwitch(top, x, y); }));
        if (kind == KindPassword || kind == KindExceptions ||
            (kind >= KindWallpaper && kind <= KindUnlockRunExe))
            WriteBox(out, c, i, "row",
                     Scan(y0, y1, [&](LONG x, LONG y) { return HitRowBox(top, x, y); }));
        if (kind == KindWebLink)
            WriteBox(out, c, i, "link",
                     Scan(y0, y1, [&](LONG x, LONG y) { return HitWebLink(top, x, y); }));
        if (kind == KindDonate)
            WriteBox(out, c, i, "donate",
                     Scan(y0, y1, [&](LONG x, LONG y) { return HitDonateButton(top, x, y); }));
        if ((kind >= 2 && kind <= 8) || (kind >= 10 && kind <= 25) || (kind >= 30 && kind <= 35) ||
            (kind >= 50 && kind <= 55)) {
            WriteBox(out, c, i, "minus", Scan(y0, y1, [&](LONG x, LONG y) {
                         return HitMinusButton(ui.ControlX, top, x, y);
                     }));
            WriteBox(out, c, i, "plus", Scan(y0, y1, [&](LONG x, LONG y) {
                         return HitPlusButton(ui.ControlX, top, x, y);
                     }));
        }
        return false;
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: settings_places FILE\n");
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) return 1;
    ResetSettingsGlobals();
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    StringCchCopyW(g_store.ProgramFolder, MAX_PATH, u"\\Program Files\\Veyra");
    ui.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ui.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    MakeTestDisplay(g.display, ui.ScreenWidth, ui.ScreenHeight);
    InstallStoreUi();
    LoadStoredSettings();
    ui.HalfScreenHeight = ui.ScreenHeight >> 1;
    // The start-up's order: the pictures, the texts, the table, then the layout.
    LoadPageGraphics();
    LoadUiTexts();
    BuildSettingsTable();
    ComputeSettingsLayout();
    if (!BuildMenuBackground()) return 1;
    fprintf(out, "screen %ld %ld %ld %ld %ld %ld\n", (long)ui.ScreenWidth, (long)ui.ScreenHeight,
            (long)ui.RowHeight, (long)ui.BottomBarTop, (long)ui.ConfirmButtonY,
            (long)ScaleForDpi(1));
    fprintf(out, "side %ld\n", (long)ui.SideMargin);
    fprintf(out, "drawn %ld %ld %ld %ld %ld %ld\n", (long)ui.StatusBarHeight, (long)ui.BackButtonX,
            (long)ui.BackButtonY, (long)ui.ExitButtonX, (long)ui.ExitButtonY, (long)ui.TickerY);

    ui.PageState = State_Menu;
    ui.ScrollOffset = 0;
    fprintf(out, "menuscroll %ld\n", (long)ui.ScrollMin);
    const LONG menu_min = ui.ScrollMin;
    for (const char* name : {"menu", "menuend"}) {
        ui.ScrollOffset = name[4] ? menu_min : 0;
        for (int row = 0; row < CATEGORY_COUNT; row++) {
            Box b = Scan(0, ui.BottomBarTop, [&](LONG, LONG y) { return MenuRowAt(y) == row; });
            if (b.found())
                fprintf(out, "%s %d %ld %ld\n", name, row, (long)(ui.ScreenWidth / 2),
                        (long)b.cy());
        }
    }
    ui.ScrollOffset = 0;
    // A bar button's place must work for both releases: its image and its quarter.
    const LONG xs[4] = {ui.BackButtonX, ui.SaveButtonX, ui.DefaultButtonX, ui.ExitButtonX};
    const LONG quarter = ui.ScreenWidth / 4;
    for (int i = 0; i < 4; i++) {
        const SIZE size = GetImageSize(g.images.BarButtonImages[i]);
        Box b = Scan(ui.BottomBarTop, ui.ScreenHeight, [&](LONG x, LONG y) {
            return x >= xs[i] && x < xs[i] + size.cx && x >= 1 && x / quarter == i &&
                   y >= ui.BottomBarTop;
        });
        if (b.found()) fprintf(out, "bar %d %ld %ld\n", i, (long)b.cx(), (long)b.cy());
    }
    Box yes = Scan(0, ui.ScreenHeight, [](LONG x, LONG y) { return HitConfirmYes(x, y); });
    Box no = Scan(0, ui.ScreenHeight, [](LONG x, LONG y) { return HitConfirmNo(x, y); });
    if (yes.found()) fprintf(out, "yes %ld %ld\n", (long)yes.cx(), (long)yes.cy());
    if (no.found()) fprintf(out, "no %ld %ld\n", (long)no.cx(), (long)no.cy());

    for (int c = 0; c < CATEGORY_COUNT; c++)
        if (c != ThemeCategoryNumber - 1 && c != LanguageCategoryNumber - 1) WritePage(out, c);
    return fclose(out) == 0 ? 0 : 1;
}
