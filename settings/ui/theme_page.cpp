// The Theme page: its two buttons, Save Theme starting the save job and Load Theme
// asking the browser for a package.
#include "backgrounds.h"
#include "layout.h"
#include "settings_globals.h"
#include "special_pages.h"

#include "device_queries.h"
#include "programs.h"
#include "settings_log.h"
#include "theme_package.h"

#include "common/draw.h"
#include "common/file_kinds.h"
#include "common/image_load.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"

namespace {

constexpr COLORREF DARK_TEXT = 0x050505;
constexpr COLORREF BUTTON_BACK = 0xC8C8C8;
constexpr COLORREF WHITE = 0xFFFFFF;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

ThemePage& Page() {
    return g_settings.special.theme;
}

void Blit(const Image& image, LONG x, LONG y) {
    DrawImageRect(image, g_settings.display, x, y, 0, 0, 0, 0, BlitColorKey, AlphaOpaque);
}

void DrawButton(LONG x, LONG y, bool pressed, const Image& text, LONG text_x, LONG text_y) {
    const Image& button = Page().ThemeButtonImage;
    const LONG half = g_settings.ui.ButtonHalfWidth;
    DrawImageRect(button, g_settings.display, x, y, half, 0, 0, 0, BlitColorKey, AlphaOpaque);
    Blit(text, text_x, text_y);
    if (pressed)
        DrawImageRect(button, g_settings.display, x, y, half, 0, half, 0, BlitColorKey,
                      AlphaOpaque);
}

bool InButton(LONG x, LONG y, LONG bx, LONG by) {
    return x >= bx && x < bx + g_settings.ui.ButtonHalfWidth && y >= by &&
           y < by + Page().ThemeButtonImage.height;
}

bool InCancelButton(LONG x, LONG y) {
    const ThemePage& p = Page();
    return x >= p.CancelButtonX && x < p.CancelButtonX + p.PanelButtonHalfWidth &&
           y >= p.CancelButtonY && y < p.CancelButtonY + p.PanelButtonImage.height;
}

bool CancelShown() {
    const BYTE state = g_theme_job.ThemeJobState;
    return state == ThemeSaving || state == ThemeMissingFile;
}

void ComputeThemePositions() {
    SettingsGlobals& g = g_settings;
    const PageUiState& ui = g.ui;
    ThemePage& p = Page();
    const LONG W = ui.ScreenWidth, H = ui.ScreenHeight, R = ui.RowHeight;
    const Image& panel = g.images.PanelImage;
    p.PanelX = (W - panel.width) / 2;
    p.PanelY = (H - panel.height) / 2;
    p.CancelButtonX = (W - p.PanelButtonHalfWidth) / 2;
    p.CancelButtonY = p.PanelY + panel.height - s(6) - ui.ButtonHeight;
    const LONG button_height = p.ThemeButtonImage.height;
    p.SaveThemeButtonX = (W - ui.ButtonHalfWidth) / 2;
    p.SaveThemeButtonY = R + R / 2;
    p.SaveThemeTextX = (W - p.SaveThemeTextImage.width) / 2;
    p.SaveThemeTextY = (button_height - p.SaveThemeTextImage.height) / 2 + p.SaveThemeButtonY;
    p.ProgressBarX = (W - p.ProgressOffImage.width) / 2;
    p.ProgressBarY = p.PanelY + s(30) + R / 2;
    p.LoadThemeButtonX = p.SaveThemeButtonX;
    p.LoadThemeButtonY = R + p.SaveThemeButtonY + R / 2;
    p.LoadThemeTextX = (W - p.LoadThemeTextImage.width) / 2;
    p.LoadThemeTextY = (button_height - p.LoadThemeTextImage.height) / 2 + p.LoadThemeButtonY;
}

} // namespace

int LoadThemePageGraphics() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ThemePage& p = Page();
    if (!MakeSpecialPageBackground()) return 0;
    StampTitle(g.images.SpecialPageImage, g.table.categories[ThemeCategoryNumber - 1].title, s(16),
               0, false);

    LoadPageGfx(p.ThemeButtonImage, u"buttonG.png");
    ui.ButtonHalfWidth = p.ThemeButtonImage.width / 2;
    LoadPageGfx(p.ProgressOnImage, u"tbaron.png");
    LoadPageGfx(p.ProgressOffImage, u"tbaroff.png");
    LoadPageGfx(g.images.PanelImage, u"ptbox.png");

    HFONT font = CreateUiFont(s(16), 700);
    RenderTextWithFont(p.SaveThemeTextImage, g.display, font, DARK_TEXT, g.texts.SaveThemeText,
                       DT_SINGLELINE, 0, 0, 0, BUTTON_BACK, FALSE, 0);
    RenderTextWithFont(p.LoadThemeTextImage, g.display, font, DARK_TEXT, g.texts.LoadThemeText,
                       DT_SINGLELINE, 0, 0, 0, BUTTON_BACK, FALSE, 0);
    DeleteObject(font);
    RenderText(p.CancelTextImage, g.display, s(15), 700, WHITE, g.texts.CancelText, DT_SINGLELINE,
               0, 0, 0, 0, FALSE, 0);

    if (!LoadPageGfx(p.PanelButtonImage, u"ptbuttonL.png"))
        LoadPageGfx(p.PanelButtonImage, u"ptbutton.png");
    p.PanelButtonHalfWidth = p.PanelButtonImage.width / 2;

    const LONG lowest = ui.RowHeight + ui.ButtonHeight + s(40);
    if (g.images.PanelImage.height < lowest) StretchPanelBox(lowest);
    ComputeThemePositions();

    CopyImageToBackBuffer(g.images.SpecialPageImage, g.display, AlphaOpaque);
    FlattenSpecialPage();
    return 1;
}

void UnloadThemePageGraphics() {
    SettingsGlobals& g = g_settings;
    ThemePage& p = Page();
    ResetImage(g.images.SpecialPageImage, TRUE);
    ResetImage(g.images.PanelImage, TRUE);
    ResetImage(p.SaveThemeTextImage, TRUE);
    ResetImage(p.LoadThemeTextImage, TRUE);
    p.SaveThemePressed = p.LoadThemePressed = 0;
    if (DebugLog()) WriteLog(u"Theme Unloading gfx");
}

void DrawThemePage() {
    SettingsGlobals& g = g_settings;
    const ThemePage& p = Page();
    CopyImageToBackBuffer(g.images.SpecialPageImage, g.display, AlphaOpaque);
    DrawButton(p.SaveThemeButtonX, p.SaveThemeButtonY, p.SaveThemePressed, p.SaveThemeTextImage,
               p.SaveThemeTextX, p.SaveThemeTextY);
    DrawButton(p.LoadThemeButtonX, p.LoadThemeButtonY,
               p.LoadThemePressed || g_store.BrowserLaunched, p.LoadThemeTextImage,
               p.LoadThemeTextX, p.LoadThemeTextY);
}

void ThemePagePenDown(LONG x, LONG y) {
    PageUiState& ui = g_settings.ui;
    ThemePage& p = Page();
    if (y >= ui.BottomBarTop) return;
    p.SaveThemePressed = p.LoadThemePressed = p.CancelPressed = 0;
    if (g_theme_job.ThemeJobState != ThemeIdle) {
        if (CancelShown() && InCancelButton(x, y))
            p.CancelPressed = 1;
        else
            ui.HighlightedRow = NO_ROW;
    } else if (InButton(x, y, p.SaveThemeButtonX, p.SaveThemeButtonY)) {
        p.SaveThemePressed = 1;
    } else if (InButton(x, y, p.LoadThemeButtonX, p.LoadThemeButtonY) && !g_store.BrowserLaunched) {
        p.LoadThemePressed = 1;
    } else {
        ui.HighlightedRow = NO_ROW;
    }
    ui.RedrawPending = 1;
}

void ThemePagePenUp(LONG x, LONG y) {
    ThemePage& p = Page();
    if (p.CancelPressed && InCancelButton(x, y) && CancelShown()) {
        CancelThemeJob();
    } else if (p.SaveThemePressed && InButton(x, y, p.SaveThemeButtonX, p.SaveThemeButtonY)) {
        RequestThemeSave();
    } else if (p.LoadThemePressed && InButton(x, y, p.LoadThemeButtonX, p.LoadThemeButtonY) &&
               !g_store.BrowserLaunched) {
        // The request empties LoadTheme before the browser is asked.
        RequestBrowser(RequestTheme);
    }
    p.SaveThemePressed = p.LoadThemePressed = p.CancelPressed = 0;
    g_settings.ui.RedrawPending = 1;
}

void ClearSpecialPagePresses() {
    SpecialPages& pages = g_settings.special;
    pages.sleep.StartPressed = 0;
    pages.theme.SaveThemePressed = pages.theme.LoadThemePressed = pages.theme.CancelPressed = 0;
}
