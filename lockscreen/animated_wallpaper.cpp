// An animated GIF wallpaper: its frames side by side, the one shown chosen by a position
// that advances by time.
#include "common/draw.h"
#include "common/image_load.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "time/time.h"

#include <algorithm>

// The frame index (from 0) of the position, never outside the strip.
static UINT ShownFrame(const LockGlobals& g) {
    const UINT count = g.gfx.WallpaperFrameCount;
    const double f = std::max(g.content.WallpaperPosition - 1.0, 0.0);
    return count ? std::min((UINT)f, count - 1) : 0;
}

void DrawAnimatedWallpaper(LockGlobals& g, BYTE wallpaper_alpha) {
    const LockGraphics& x = g.gfx;
    ClearBackBuffer(g.display, 0);
    const LONG width = (LONG)x.WallpaperFrameWidth, height = x.WallpaperImage.height;
    if (width <= 0) return;
    DrawImageRect(x.WallpaperImage, g.display, (g.ScreenWidth - width) / 2,
                  (g.ScreenHeight - height) / 2, width, height, (LONG)ShownFrame(g) * width, 0,
                  BlitCopy, wallpaper_alpha);
}

void StepAnimatedWallpaper(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    double& position = g.content.WallpaperPosition;
    const DWORD now = GetTickCount();
    const DWORD e = now - x.LastGifTick;
    const double factor = g.settings.GifSpeedFactor;
    double step;
    if (factor == 0.0) { // the picture's own delays, in hundredths of a second
        LONG d = GetGifFrameDelay(x.WallpaperImage, ShownFrame(g) + 1);
        if (d <= 0) d = 10;
        step = e < 61 ? (e / 10.0) / d : 6.0 / d;
    } else {
        step = e < 61 ? (e / 60.0) * factor : factor;
    }
    // A late frame never moves the animation by more than one 60 ms step.
    position += step;
    x.LastGifTick = now;
    const double count = x.WallpaperFrameCount;
    if (g.settings.GifEndless) {
        if (position >= count + 1.0) position = 1.0; // the last frame had its full time
    } else if (position > count) {
        position = count; // the last frame stays
    }
}
