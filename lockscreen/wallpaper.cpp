// The still wallpaper: one picture per orientation, prepared once as a screen-sized image
// (the picture centred on black) so a frame costs one full-screen copy.
#include "lock_screen_draw.h"

#include "common/draw.h"
#include "common/file_kinds.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/log.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "text/wprintf.h"
#include "text/wstring.h"

static bool IsPictureName(LPCWSTR name) {
    return HasBmpExtension(name) || HasJpgExtension(name) || HasPngExtension(name) ||
           HasGifExtension(name);
}

// An empty setting becomes the theme's default picture; a path that does not fit stays
// empty, which draws black.
static void DefaultWallpaper(const LockGlobals& g, WCHAR* setting, LPCWSTR file) {
    if (setting[0]) return;
    if (swprintf(setting, WALLPAPER_PATH_CHARS, u"%s\\gfx\\%s", g.InstallDir, file) < 0)
        setting[0] = 0;
}

void UpdateWallpaper(LockGlobals& g) {
    LockSettings& s = g.settings;
    if (s.DebugOn) WriteLog(u"UpdateWallpaper %s(%s)", s.Wallpaper, s.WallpaperL);
    g.gfx.SlideShowPortrait = 0;
    g.gfx.SlideShowLandscape = 0;
    // A setting that names no picture file is a slide-show folder; with no slide open it
    // names no file and draws black.
    DefaultWallpaper(g, s.Wallpaper, u"wallpaper.jpg");
    DefaultWallpaper(g, s.WallpaperL, u"wallpaperL.jpg");
    if (s.DebugOn && !IsPictureName(s.Wallpaper))
        WriteLog(u"P Directory:%s %d", g.gfx.CurrentSlidePortrait, g.gfx.SlideShowPortrait);
    if (s.DebugOn && !IsPictureName(s.WallpaperL))
        WriteLog(u"L Directory:%s %d", g.gfx.CurrentSlideLandscape, g.gfx.SlideShowLandscape);
}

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
            if (LoadAnimatedGif(x.WallpaperImage, g.display, path, &frames))
                x.WallpaperFrameCount = frames;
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
