// The wallpaper of the current orientation: a still picture prepared once as a screen-sized
// image (the picture centred on black) so a frame costs one full-screen copy, or the
// frames of an animated GIF side by side.
#include "lock_screen_draw.h"

#include "common/draw.h"
#include "common/file_kinds.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/log.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "text/wprintf.h"
#include "text/wstring.h"

BOOL LoadStillWallpaper(LockGlobals& g, LPCWSTR path) {
    Image& wallpaper = g.gfx.WallpaperImage;
    LoadImageFile(wallpaper, g.display, path, FitLongSide, 0, 0, FALSE);
    ClearBackBuffer(g.display, 0);
    DrawImageRect(wallpaper, g.display, (g.ScreenWidth - wallpaper.width) / 2,
                  (g.ScreenHeight - wallpaper.height) / 2, 0, 0, 0, 0, BlitSrcCopy, AlphaOpaque);
    // The whole back buffer becomes the wallpaper: always screen-sized.
    return LoadImageFile(wallpaper, g.display, nullptr, FitNone, 0, 0, FALSE);
}

void LoadWallpaper(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    ResetImage(x.WallpaperImage, TRUE);
    x.WallpaperFrameCount = 0;
    const bool landscape = g.DrawOrientation == 1 || g.DrawOrientation == 4;
    LPCWSTR path;
    if (landscape && x.SlideShowLandscape) {
        path = x.CurrentSlideLandscape;
        if (g.settings.DebugOn) WriteLog(u"Cycle WallpaperL: %s", path);
    } else if (landscape) {
        path = g.settings.WallpaperL;
        if (g.settings.DebugOn) WriteLog(u"WallpaperL: %s", path);
    } else if (x.SlideShowPortrait) {
        path = x.CurrentSlidePortrait;
        if (g.settings.DebugOn) WriteLog(u"Cycle Wallpaper: %s", path);
    } else {
        path = g.settings.Wallpaper;
        if (g.settings.DebugOn) WriteLog(u"Wallpaper: %s", path);
    }
    if (path[0] && FileExists(path)) {
        size_t n = wcslen(path);
        if (path[n - 1] == u'F' || path[n - 1] == u'f') {
            UINT frames = 0;
            if (LoadAnimatedGif(x.WallpaperImage, g.display, path, &frames) && frames >= 2)
                x.WallpaperFrameCount = frames;
            else // one frame is a still picture, screen-sized like any other
                LoadStillWallpaper(g, path);
        } else {
            LoadStillWallpaper(g, path);
        }
    }
    x.WallpaperFrameWidth =
        x.WallpaperFrameCount ? x.WallpaperImage.width / x.WallpaperFrameCount : 0;
    if (g.settings.DebugOn) {
        WriteLog(u"WP FC=%d WD=%d CX=%d CY=%d", x.WallpaperFrameCount, x.WallpaperFrameWidth,
                 x.WallpaperImage.width, x.WallpaperImage.height);
        for (UINT i = 0; i < x.WallpaperFrameCount; i++)
            WriteLog(u"%d - %d", i, GetGifFrameDelay(x.WallpaperImage, i + 1));
    }
}

BOOL DrawWallpaper(LockGlobals& g, BYTE alpha) {
    return CopyImageToBackBuffer(g.gfx.WallpaperImage, g.display, alpha);
}

BOOL DrawAlbumWallpaper(LockGlobals& g, BYTE alpha) {
    return DrawWallpaper(g, alpha);
}

void ReloadWallpaper(LockGlobals& g) {
    if (g.gfx.AlbumShown)
        UpdateMusicAlbum(g);
    else
        LoadWallpaper(g);
}
