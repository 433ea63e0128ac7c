// The charging screen: a large battery whose fill grows up to the level and starts again
// while the phone charges, drawn instead of the wallpaper.
#include "common/draw.h"
#include "common/scale.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "text/wprintf.h"
#include "theme_file.h"

#include <algorithm>

// The service reports 255 while the level is unknown: the battery is then drawn full.
static LONG ShownLevel(const LockGlobals& g) {
    return std::min<LONG>(g.content.BatteryPercent, 100);
}

// This stays true while ChargeFade counts down after ChargingBatteryLoaded is cleared.
// DrawChargingBattery is what lowers the fade, so the screen must go on being drawn until it
// reaches 0.
bool IsChargingBatteryShown(const LockGlobals& g) {
    const LockContent& c = g.content;
    return c.ChargingBatteryLoaded || c.ChargeFade != 0 || g.settings.ShowBattery == 2;
}

void FreeBatteryImages(LockGlobals& g) {
    ResetImage(g.gfx.BatteryLeftImage, TRUE);
    ResetImage(g.gfx.BatteryBodyImage, TRUE);
    ResetImage(g.gfx.BatteryRightImage, TRUE);
    ResetImage(g.status.BatteryFillImage, TRUE);
    ResetImage(g.status.BatteryPlugImage, TRUE);
}

void LoadBatteryImages(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    LockStatusState& st = g.status;
    if (GfxFileExists(g, u"", u"battery0.png")) { // one picture per ten percent
        // In this form one picture, kept in the left slot, is the whole battery. The other slots
        // are freed first so that pieces from an earlier load are not laid out beside it.
        FreeBatteryImages(g);
        WCHAR name[20];
        // Integer division rounds down to the ten: 47 gives battery40.png, and the unknown level
        // 255, shown as 100, gives battery100.png.
        swprintf(name, 20, u"battery%d.png", (int)(ShownLevel(g) / 10 * 10));
        LoadGfxFile(g, x.BatteryLeftImage, u"", name);
    } else {
        LoadGfxFile(g, x.BatteryLeftImage, u"", u"battery1.png");
        LoadGfxFile(g, x.BatteryBodyImage, u"", u"battery2.png");
        LoadGfxFile(g, x.BatteryRightImage, u"", u"battery3.png");
        LoadGfxFile(g, st.BatteryFillImage, u"", u"batteryg.png");
        LoadGfxFile(g, st.BatteryPlugImage, u"", u"batteryc.png");
    }
    LockLayout& l = g.layout;
    l.BatteryScreenY = (g.ScreenHeight - x.BatteryLeftImage.height) / 2;
    // The three pieces are centred as one strip. With a 480 wide screen and widths 20, 200 and 20,
    // X1 is 120, X2 is 140 and X3 is 340.
    l.BatteryScreenX1 = (g.ScreenWidth - x.BatteryLeftImage.width - x.BatteryBodyImage.width -
                         x.BatteryRightImage.width) /
                        2;
    l.BatteryScreenX2 = l.BatteryScreenX1 + x.BatteryLeftImage.width;
    l.BatteryScreenX3 = l.BatteryScreenX2 + x.BatteryBodyImage.width;
}

static void DrawBackground(LockGlobals& g, BYTE alpha) {
    const LockGraphics& x = g.gfx;
    if (!g.settings.BatteryOnTop) {
        ClearBackBuffer(g.display, 0);
    } else if (x.WallpaperFrameCount >= 2 && !x.AlbumShown) {
        DrawAnimatedWallpaper(g, alpha);
        StepAnimatedWallpaper(g);
    } else {
        DrawWallpaper(g, alpha);
    }
}

static void Copy(LockGlobals& g, const Image& image, LONG x, LONG y, BYTE alpha) {
    DrawImageRect(image, g.display, x, y, 0, 0, 0, 0, BlitCopy, alpha);
}

// Grows the fill up to the level and starts again while charging; a still fill of the
// level on battery with the screen always shown.
static void StepFill(LockGlobals& g) {
    const LONG level = ShownLevel(g), body = g.gfx.BatteryBodyImage.width;
    double& fill = g.status.BatteryFillWidth;
    if (g.content.OnAcPower || g.settings.ShowBattery != 2) {
        // The step grows with the level, so a sweep takes about the same number of draws at any
        // level. With ScaleForDpi(1) at 1 and a body of 200, level 50 moves 1 pixel up to 100 and
        // level 100 moves 2 up to 200: 100 draws each.
        fill += level * ScaleForDpi(1) / 50.0;
        // Past the limit a full battery is held at the body's width, while a lower level starts
        // again from 0.
        if (fill > level * body / 100) fill = level == 100 ? body : 0;
    } else {
        fill = level == 100 ? body : level * body / 100;
    }
}

void DrawChargingBattery(LockGlobals& g, BYTE wallpaper_alpha) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    LockContent& c = g.content;
    LockStatusState& st = g.status;
    DrawBackground(g, wallpaper_alpha);
    // In an opaque pass the battery has its own fade. Otherwise it takes the wallpaper's alpha, so
    // both fade together.
    const BYTE b = wallpaper_alpha == AlphaOpaque ? (BYTE)std::clamp<LONG>(c.ChargeFade, 0, 32)
                                                  : wallpaper_alpha;
    Copy(g, x.BatteryLeftImage, l.BatteryScreenX1, l.BatteryScreenY, b);
    Copy(g, x.BatteryBodyImage, l.BatteryScreenX2, l.BatteryScreenY, b);
    Copy(g, x.BatteryRightImage, l.BatteryScreenX3, l.BatteryScreenY, b);
    if (c.OnAcPower)
        Copy(g, st.BatteryPlugImage, l.BatteryScreenX1 - st.BatteryPlugImage.width,
             l.BatteryScreenY, b);
    const LONG fill = (LONG)st.BatteryFillWidth;
    // At 20 percent or less the offset into the fill image is one body width, which selects a
    // separate strip for a low level.
    if (fill > 0 && st.BatteryFillImage.width)
        DrawImageRect(st.BatteryFillImage, g.display, l.BatteryScreenX2, l.BatteryScreenY, fill, 0,
                      ShownLevel(g) > 20 ? 0 : x.BatteryBodyImage.width, 0, BlitCopy, b);
    StepFill(g);
    const bool wanted = c.ChargingBatteryLoaded || g.settings.ShowBattery == 2;
    // Fading out is twice as fast as fading in: 32 down to 0 takes four draws.
    c.ChargeFade = wanted ? std::min<LONG>(c.ChargeFade + 4, AlphaOpaque)
                          : std::max<LONG>(c.ChargeFade - 8, 0);
    // The images are still drawn during the fade, so they are released only once it has reached 0.
    if (!c.ChargingBatteryLoaded && c.ChargeFade == 0 && g.settings.ShowBattery == 1)
        FreeBatteryImages(g);
}
