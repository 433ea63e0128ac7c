// The music player's album art as the wallpaper, with its reflection under it.
#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "registry/state.h"

#include <algorithm>

// The album picture fitted into an s × s box over its reflection, on black, as one
// screen-sized image; false when the picture does not load.
static bool PrepareAlbum(LockGlobals& g, LPCWSTR path) {
    LockGraphics& x = g.gfx;
    Image& album = x.WallpaperImage;
    const LONG s = std::min(g.ScreenWidth, g.ScreenHeight);
    ResetImage(album, FALSE);
    x.WallpaperFrameCount = 0;
    x.WallpaperFrameWidth = 0;
    if (!LoadImageFile(album, g.display, path, FitBox, s, s, FALSE)) return false;
    MakeReflection(x.ScratchImage, album, 0);
    const LONG y = std::max<LONG>(g.layout.BottomBarY - album.height, 0);
    ClearBackBuffer(g.display, 0);
    DrawImageRect(album, g.display, (g.ScreenWidth - album.width) / 2, y, 0, 0, 0, 0, BlitSrcCopy,
                  AlphaOpaque);
    // The reflection's own alpha plane dims it over the black.
    DrawImageRect(x.ScratchImage, g.display, (g.ScreenWidth - x.ScratchImage.width) / 2,
                  y + album.height, 0, 0, 0, 0, BlitCopy, AlphaOpaque);
    LoadImageFile(album, g.display, nullptr, FitNone, 0, 0, FALSE);
    ResetImage(x.ScratchImage, TRUE);
    return true;
}

void UpdateMusicAlbum(LockGlobals& g) {
    WCHAR path[MAX_PATH] = u"";
    RegistryGetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo", u"CurrentAlbum", path,
                      MAX_PATH);
    if (path[0] && g.settings.PavoAlbum && PrepareAlbum(g, path)) {
        g.gfx.AlbumShown = 1;
    } else { // no album, or a picture that does not load: the wallpaper
        LoadWallpaper(g);
        g.gfx.AlbumShown = 0;
    }
    WriteLog(u"UpdateMusicAlbum");
    RequestScreenTimer(g, 0);
}
