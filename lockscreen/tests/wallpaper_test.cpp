// The still wallpaper: the defaults for empty settings, the picture centred on black in a
// screen-sized image for each orientation, and black for a missing file.
#include "common/display.h"
#include "common/image_load.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "registry/registry.h"
#include "registry/state.h"

#include <string>
#include <vector>

namespace {

// An alias gives the tests a suite name of their own while the fixture stays as it is.
typedef PhoneTheme Wallpaper;

// Makes a string of the text, so that EXPECT_EQ compares the characters and not two addresses.
std::u16string T(const WCHAR* text) {
    return text;
}

TEST_F(Wallpaper, EmptySettingsTakeTheThemesPictures) {
    LockGlobals& g = Start();
    // The 21 characters include the final null. Only the landscape setting is filled, so one call
    // shows both an empty setting taking its default and a set one being kept.
    std::copy_n(u"\\My Pictures\\sea.png", 21, g.settings.WallpaperL);
    UpdateWallpaper(g);
    EXPECT_EQ(T(g.settings.Wallpaper), u"\\Program Files\\Veyra\\gfx\\wallpaper.jpg");
    EXPECT_EQ(T(g.settings.WallpaperL), u"\\My Pictures\\sea.png");
    EXPECT_EQ(g.gfx.SlideShowPortrait, 0);
}

TEST_F(Wallpaper, PictureCentredOnBlackForEachOrientation) {
    struct Row {
        LONG w, h;
        BYTE orientation;
        const WCHAR* file;
    } rows[] = {{480, 800, 0, u"\\Program Files\\Veyra\\gfx\\wallpaper.jpg"},
                {800, 480, 1, u"\\Program Files\\Veyra\\gfx\\wallpaperL.jpg"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.w);
        LockGlobals& g = Start(r.w, r.h);
        g.DrawOrientation = r.orientation;
        UpdateWallpaper(g);
        LoadWallpaper(g);
        Image picture;
        // The same file is loaded apart from the wallpaper, fitted to the screen, to learn the
        // picture's size and to have pixels to compare with.
        ASSERT_TRUE(LoadImageFile(picture, g.display, r.file, FitLongSide, 0, 0, FALSE));
        const Image& wall = g.gfx.WallpaperImage;
        ASSERT_EQ(wall.width * wall.height, r.w * r.h) << "always screen-sized";
        EXPECT_EQ(g.gfx.WallpaperFrameCount, 0u);
        // The margins that centre the picture. One 480 by 360 on a 480 by 800 screen would have y0
        // = 220, so screen row 400 is row 180 of the picture.
        const LONG x0 = (r.w - picture.width) / 2, y0 = (r.h - picture.height) / 2;
        auto at = [&](LONG x, LONG y) { return wall.pixels[y * r.w + x]; };
        EXPECT_EQ(at(r.w / 2, r.h / 2),
                  picture.pixels[(r.h / 2 - y0) * picture.width + r.w / 2 - x0]);
        // A picture as high as the screen leaves no black rows, and y0 - 1 would then lie before
        // the first row.
        if (y0 > 0) {
            EXPECT_EQ(at(r.w / 2, y0 - 1), 0) << "black above the picture";
            EXPECT_EQ(at(r.w / 2, r.h - 1), 0) << "and below it";
        }
        // At 32 the wallpaper is drawn in full, so the back buffer must equal the image byte for
        // byte.
        EXPECT_TRUE(DrawWallpaper(g, 32));
        EXPECT_EQ(0, memcmp(g.display.back_buffer, wall.pixels, wall.pixel_bytes));
    }
}

TEST_F(Wallpaper, MissingPictureIsBlack) {
    LockGlobals& g = Start();
    std::copy_n(u"\\nothing.jpg", 13, g.settings.Wallpaper);
    LoadWallpaper(g);
    EXPECT_EQ(g.gfx.WallpaperImage.width, 0);
    // The buffer is filled with white first, so the black pixel in the middle has to come from
    // DrawWallpaper. The missing file leaves an image of width 0, and drawing has to cope with
    // that.
    std::fill(g.display.back_buffer, g.display.back_buffer + 480 * 800, 0xFFFF);
    DrawWallpaper(g, 32);
    EXPECT_EQ(g.display.back_buffer[400 * 480 + 240], 0);
}

TEST_F(Wallpaper, ReloadTakesTheAlbumArtWhileItIsShown) {
    LockGlobals& g = Start();
    g.layout.BottomBarY = 680;
    UpdateWallpaper(g);
    // The theme's own picture stands in as the album art, a file the other tests load too.
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo", u"CurrentAlbum",
                                u"\\Program Files\\Veyra\\gfx\\wallpaper.jpg"),
              S_OK);
    g.gfx.AlbumShown = 1;
    ReloadWallpaper(g);
    EXPECT_EQ(g.gfx.AlbumShown, 1);
    EXPECT_EQ(g.gfx.WallpaperImage.pixels[100 * 480 + 240], 0) << "black above the album";
    // The registry still names the album here, so it is the flag alone that brings back the plain
    // wallpaper.
    g.gfx.AlbumShown = 0;
    ReloadWallpaper(g);
    EXPECT_EQ(g.gfx.AlbumShown, 0);
    // Copied, because the next load replaces the pixels of the same image. A pixel takes two
    // bytes, hence the size times 2 in the comparison.
    std::vector<WORD> reloaded(g.gfx.WallpaperImage.pixels,
                               g.gfx.WallpaperImage.pixels + 480 * 800);
    LoadStillWallpaper(g, g.settings.Wallpaper);
    EXPECT_EQ(0, memcmp(reloaded.data(), g.gfx.WallpaperImage.pixels, reloaded.size() * 2))
        << "the plain wallpaper again";
    // Removed so that no later test finds an album.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo");
}

} // namespace
