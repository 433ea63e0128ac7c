// The overlay of a theme job, drawn over every page while a job runs and faded out
// after it; its three text lines come from the store on the interface thread.
#include "settings_globals.h"
#include "special_pages.h"

#include "programs.h"
#include "store_ui.h"
#include "theme_package.h"

#include "common/draw.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"

#include <algorithm>

namespace {

constexpr COLORREF WHITE = 0xFFFFFF;
constexpr BYTE FADE_IN_STEP = 6;
constexpr BYTE FADE_OUT_STEP = 8;
constexpr BYTE START_ALPHA = 2;
// A load at this progress has swapped the theme in: it is finished whatever happens.
constexpr double LOAD_SWAPPED_PROGRESS = 90.0;

ThemePage& Page() {
    return g_settings.special.theme;
}

void Centred(const Image& image, LONG y, BYTE alpha) {
    DrawImageRect(image, g_settings.display, (g_settings.ui.ScreenWidth - image.width) / 2, y, 0, 0,
                  0, 0, BlitColorKey, alpha);
}

} // namespace

void SetThemeText(int line, LPCWSTR text) {
    SettingsGlobals& g = g_settings;
    ThemePage& p = Page();
    Image* image = line == (int)ThemeTextLine::Status ? &p.ThemeStatusImage
                   : line == (int)ThemeTextLine::File ? &p.ThemeFileImage
                                                      : &p.ThemeMessageImage;
    if (!text || !text[0]) {
        ResetImage(*image, FALSE);
        return;
    }
    const LONG width = g.images.PanelImage.width - ScaleForDpi(10);
    const LONG R = g.ui.RowHeight;
    if (line == (int)ThemeTextLine::File)
        RenderText(*image, g.display, ScaleForDpi(15), 700, WHITE, text, DT_CENTER | DT_SINGLELINE,
                   width, R, 0, 0, FALSE, 0);
    else
        RenderText(*image, g.display, ScaleForDpi(15), 400, WHITE, text, DT_CENTER | DT_WORDBREAK,
                   width, 2 * R, 0, 0, FALSE, 0);
    g.ui.RedrawPending = 1;
}

void StartThemeOverlay() {
    Page().ThemeOverlayAlpha = START_ALPHA;
    g_settings.ui.RedrawPending = 1;
}

void DrawProgressOverlay() {
    SettingsGlobals& g = g_settings;
    ThemePage& p = Page();
    const BYTE state = g_theme_job.ThemeJobState;
    BYTE a = p.ThemeOverlayAlpha;
    if (state == ThemeIdle && a == 0) return;
    Display& d = g.display;
    const Image& panel = g.images.PanelImage;
    DrawImageRect(panel, d, p.PanelX, p.PanelY, 0, 0, 0, 0, BlitCopy, a);
    LONG y = p.PanelY + ScaleForDpi(6);
    Centred(p.ThemeStatusImage, y, a);
    y += p.ThemeStatusImage.height;
    if (p.ThemeFileImage.width != 0) Centred(p.ThemeFileImage, y, a);
    y += p.ThemeFileImage.height;
    if (p.ThemeMessageImage.width != 0) {
        Centred(p.ThemeMessageImage, y, a);
    } else {
        DrawImageRect(p.ProgressOffImage, d, p.ProgressBarX, p.ProgressBarY, 0, 0, 0, 0,
                      BlitColorKey, a);
        const double progress = g_theme_job.ThemeProgress;
        const LONG columns = (LONG)(p.ProgressOnImage.width * progress / 100.0);
        if (progress != 0 && columns > 0)
            DrawImageRect(p.ProgressOnImage, d, p.ProgressBarX, p.ProgressBarY, columns, 0, 0, 0,
                          BlitColorKey, a);
    }
    if (state == ThemeSaving || state == ThemeMissingFile) {
        const Image& button = p.PanelButtonImage;
        const LONG half = p.PanelButtonHalfWidth;
        DrawImageRect(button, d, p.CancelButtonX, p.CancelButtonY, half, 0, 0, 0, BlitColorKey, a);
        const Image& text = p.CancelTextImage;
        DrawImageRect(text, d, p.CancelButtonX + (half - text.width) / 2,
                      p.CancelButtonY + (button.height - text.height) / 2, 0, 0, 0, 0, BlitColorKey,
                      a);
        if (p.CancelPressed || g_theme_job.SaveFailed)
            DrawImageRect(button, d, p.CancelButtonX, p.CancelButtonY, half, 0, half, 0,
                          BlitColorKey, a);
    }
    if (state != ThemeIdle) {
        a = (BYTE)std::min<int>(a + FADE_IN_STEP, AlphaOpaque);
    } else if (a <= FADE_OUT_STEP) {
        a = 0;
        ResetImage(p.ThemeMessageImage, FALSE);
    } else {
        a = (BYTE)(a - FADE_OUT_STEP);
    }
    p.ThemeOverlayAlpha = a;
}

void EndThemeJobs() {
    ThemeJob& job = g_theme_job;
    job.SaveFailed = 1; // a running save stops at its next check
    if (job.SaveThread) StopThemeThread(&job.SaveThread, job.SaveQuitEvent);
    job.LoadFailed = 1; // a load stops unless it has swapped the theme in
    if (job.LoadThread) StopThemeThread(&job.LoadThread, job.LoadQuitEvent);
    // A save's done step never ran: it deletes the part and theme.reg.
    if (job.ThemeJobState == ThemeSaving) SaveThemeDone();
    // A load past its swap changed the installed theme: the others must start on it.
    if (job.ThemeJobState == ThemeLoading && job.ThemeProgress >= LOAD_SWAPPED_PROGRESS)
        RestartCorvel2();
}
