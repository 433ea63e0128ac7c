// The slide show over a folder of JPEG files, the animated GIF wallpaper and its timing,
// the album art and the charging screen, on the phone's frozen clock.
#include "common/draw.h"
#include "common/image_load.h"
#include "lock_content.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "picture_files.h"
#include "registry/state.h"
#include "time/time.h"

#include <cstdlib>
#include <string>

namespace {

// Pure colours, one channel each, so that Channel can name a slide or frame from a single pixel
// even after JPEG compression and the reduction to 16 bits.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Writes pictures into the phone's file system, points the Wallpaper setting at them and reads the
// prepared image or the display back as colours. UpdateWallpaper works out what the setting names
// and LoadWallpaper prepares the image; NextSlide and StepAnimatedWallpaper then move it on. The
// clock stays frozen, so random choices and animation steps can be calculated beforehand.
struct ContentWallpaper : PhoneTheme {
    // The host path of a file on the phone; the same file is named with backslashes from the root
    // in the settings.
    static std::string Fs(const std::string& path) { return phone->phone.folder + "/fs/" + path; }
    static void SetUpTestSuite() {
        // Has to run first, as Fs needs the phone it sets up.
        PhoneTheme::SetUpTestSuite();
        std::filesystem::create_directories(Fs("My Documents/Slides"));
        std::filesystem::create_directories(Fs("My Documents/NoJpegs"));
        const std::pair<const char*, uint32_t> slides[] = {
            {"a.jpg", kRed}, {"b.jpg", kGreen}, {"c.jpg", kBlue}};
        for (auto [name, colour] : slides)
            WriteBytes(Fs(std::string("My Documents/Slides/") + name),
                       JpegBytes(SolidPicture(64, 64, colour)));
        WriteBytes(Fs("My Documents/NoJpegs/x.png"), PngBytes(SolidPicture(8, 8, kRed), false));
        std::vector<GifFrameSpec> three;
        for (uint32_t c : {kRed, kGreen, kBlue})
            three.push_back({SolidPicture(120, 120, c), 10});
        WriteBytes(Fs("My Documents/anim.gif"), GifBytes(120, 120, three));
        WriteBytes(Fs("My Documents/ANIM2.GIF"), GifBytes(120, 120, three));
        WriteBytes(Fs("My Documents/one.gif"),
                   GifBytes(120, 120, {{SolidPicture(120, 120, kRed), 10}}));
        std::vector<GifFrameSpec> two = {{SolidPicture(10, 10, kRed), 10},
                                         {SolidPicture(10, 10, kGreen), 10}};
        WriteBytes(Fs("My Documents/two.gif"), GifBytes(10, 10, two));
        WriteBytes(Fs("My Documents/cover.png"), PngBytes(SolidPicture(300, 300, kGreen), false));
        TestPhoneCtl(phone->phone, {"clock", "freeze"});
    }

    // Only stores the setting. Nothing is picked or loaded until the test calls UpdateWallpaper or
    // LoadWallpaper.
    LockGlobals& WithWallpaper(const char16_t* setting) {
        LockGlobals& g = Start();
        std::u16string s = setting;
        std::copy(s.begin(), s.end() + 1, g.settings.Wallpaper);
        return g;
    }
    static std::u16string T(const WCHAR* t) { return t; }
};

// The strongest channel of a pixel: 'r', 'g' or 'b' (0 for black).
char Channel(WORD p) {
    // Red and blue have 5 bits and green 6, so the first two are doubled to compare on one scale:
    // full red is 62 against full green 63. Values below 8 in all three count as black.
    const int r = (p >> 11) << 1, gr = (p >> 5) & 63, b = (p & 31) << 1;
    if (r < 8 && gr < 8 && b < 8) return 0;
    return r >= gr && r >= b ? 'r' : gr >= b ? 'g' : 'b';
}

char Centre(const LockGlobals& g) {
    const Image& w = g.gfx.WallpaperImage;
    // No image gives the same 0 as a black pixel.
    if (!w.pixels) return 0;
    return Channel(w.pixels[(w.height / 2) * w.width + w.width / 2]);
}

TEST_F(ContentWallpaper, SlideShowStepsThroughTheFolderAndWraps) {
    LockGlobals& g = WithWallpaper(u"\\My Documents\\Slides");
    UpdateWallpaper(g);
    ASSERT_EQ(g.gfx.SlideShowPortrait, 1);
    EXPECT_EQ(T(g.gfx.CurrentSlidePortrait), u"\\My Documents\\Slides\\a.jpg");
    LoadWallpaper(g);
    std::string seen(1, Centre(g));
    for (int i = 0; i < 3; i++) {
        // Picks and loads in one call, so the centre can be read straight away. Three steps from a
        // go to b, c and back to a.
        NextSlide(g);
        seen += Centre(g);
    }
    EXPECT_EQ(seen, "rgbr");
}

TEST_F(ContentWallpaper, RandomFirstSlideFromTheSeed) {
    LockGlobals& g = WithWallpaper(u"\\My Documents\\Slides\\");
    g.settings.WallpaperRandom = 1;
    // With the clock frozen the code under test sees this same tick, so seeding with it here gives
    // the same rand() value.
    const DWORD tick = GetTickCount(); // frozen
    srand(tick);
    // The & is a bit mask and not a remainder: tick & 10 is 0, 2, 8 or 10. n ends up between 0 and
    // 9.
    const int n = (rand() + (int)(tick & 10)) % 10;
    UpdateWallpaper(g);
    const char16_t* names[] = {u"a.jpg", u"b.jpg", u"c.jpg"};
    const int first = n >= 1 && n <= 2 ? n : 0; // fewer pictures than n: the first
    EXPECT_EQ(T(g.gfx.CurrentSlidePortrait),
              std::u16string(u"\\My Documents\\Slides\\") + names[first])
        << "n " << n;
}

TEST_F(ContentWallpaper, RandomStepPastTheEndStartsAgainFromTheFirst) {
    LockGlobals& g = WithWallpaper(u"\\My Documents\\Slides");
    UpdateWallpaper(g);
    NextSlide(g);
    NextSlide(g); // on c, the last
    // Switched on only now, so that the two steps before are certain to end on c.
    g.settings.WallpaperRandom = 1;
    const DWORD tick = GetTickCount(); // frozen
    srand(tick);
    const int k = ((int)(tick & 10) + rand()) % 10 + 1;
    NextSlide(g);
    // Past c the first picture counts as the first of the k steps; past the end again,
    // the first once more.
    const char16_t* names[] = {u"a.jpg", u"b.jpg", u"c.jpg"};
    // k is 1 to 10. From c, k = 1 gives a, 2 gives b and 3 gives c; 4 or more runs past the end
    // again and gives a.
    const int want = k - 1 <= 2 ? k - 1 : 0;
    EXPECT_EQ(T(g.gfx.CurrentSlidePortrait),
              std::u16string(u"\\My Documents\\Slides\\") + names[want])
        << "k " << k;
    EXPECT_EQ(g.gfx.SlideShowPortrait, 1);
}

TEST_F(ContentWallpaper, WhatTheSettingNames) {
    struct Row {
        const char16_t* setting;
        BYTE slide_show;
        UINT frames;
        LONG width; // of the prepared image
        char centre;
    } rows[] = {
        {u"\\My Documents\\NoJpegs", 0, 0, 480, 0},    // a folder without JPEGs: black
        {u"\\My Documents\\anim.gif", 0, 3, 360, 'r'}, // the frames side by side
        {u"\\My Documents\\ANIM2.GIF", 0, 3, 360, 'r'},
        {u"\\My Documents\\one.gif", 0, 0, 480, 'r'}, // one frame: a still, screen-sized
    };
    for (const Row& r : rows) {
        // Twenty characters are within even the shortest setting, which has 21, and still tell the
        // rows apart.
        SCOPED_TRACE(std::string(r.setting, r.setting + 20).c_str());
        LockGlobals& g = WithWallpaper(r.setting);
        UpdateWallpaper(g);
        EXPECT_EQ(g.gfx.SlideShowPortrait, r.slide_show);
        LoadWallpaper(g);
        EXPECT_EQ(g.gfx.WallpaperFrameCount, r.frames);
        EXPECT_EQ(g.gfx.WallpaperImage.width, r.width);
        if (r.frames) {
            EXPECT_EQ(g.gfx.WallpaperFrameWidth, 120u);
            // The frames lie side by side in rows of 360 pixels: x 60 is the middle of the first
            // frame and x 300 that of the third, which covers 240 to 359.
            EXPECT_EQ(Channel(g.gfx.WallpaperImage.pixels[60 * 360 + 60]), 'r') << "frame 1";
            EXPECT_EQ(Channel(g.gfx.WallpaperImage.pixels[60 * 360 + 300]), 'b') << "frame 3";
        } else {
            EXPECT_EQ(g.gfx.WallpaperImage.height, 800);
            EXPECT_EQ(Centre(g), r.centre);
        }
    }
}

TEST_F(ContentWallpaper, AnimationStepsByTime) {
    // Elapsed time counts up to 60 ms only, so 500 ms moves no further than 60. Speed 5 gives half
    // a frame for 60 ms and a quarter for 30. Speed 0 uses the GIF's delay of 10 hundredths of a
    // second: 60 / 100 = 0.6.
    struct Row {
        BYTE gif_speed;
        DWORD elapsed;
        double step;
    } rows[] = {
        {5, 60, 0.5},  {5, 30, 0.25}, {5, 500, 0.5}, // half a frame per 60 ms
        {0, 60, 0.6},  {0, 500, 0.6},                // the picture's delay of 10
        {10, 60, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.elapsed);
        LockGlobals& g = WithWallpaper(u"\\My Documents\\anim.gif");
        // The rows hold tenths of a frame.
        g.settings.GifSpeedFactor = r.gif_speed / 10.0;
        LoadWallpaper(g);
        g.content.WallpaperPosition = 1.0;
        // The frozen clock cannot advance, so the last tick is moved back instead.
        g.gfx.LastGifTick = GetTickCount() - r.elapsed;
        StepAnimatedWallpaper(g);
        EXPECT_NEAR(g.content.WallpaperPosition, 1.0 + r.step, 1e-9);
        EXPECT_EQ(g.gfx.LastGifTick, GetTickCount());
    }
}

// The frames shown over steps of 66 ms.
std::string Frames(LockGlobals& g, int steps) {
    std::string out;
    for (int i = 0; i < steps; i++) {
        DrawAnimatedWallpaper(g, 32);
        out += Channel(LogicalPixel(g.display, 240, 400));
        // Just over the 60 ms limit, so each step has the full length. Drawing comes before
        // stepping, so the first letter shows the starting position.
        g.gfx.LastGifTick = GetTickCount() - 66;
        StepAnimatedWallpaper(g);
    }
    return out;
}

TEST_F(ContentWallpaper, EndlessAnimationShowsEveryFrameAndEndsOnTheLast) {
    // The strings fit steps of 0.6 from 1.0: 1.0 and 1.6 red, 2.2 and 2.8 green, 3.4 blue. A wrap
    // returns to 1.0 and drops the excess; carrying two.gif's 3.4 over as 1.4 would show red only
    // once in the second round. Without endless the last frame stays.
    struct Row {
        const char16_t* file;
        BYTE endless;
        const char* frames;
    } rows[] = {
        {u"\\My Documents\\anim.gif", 1, "rrggbrrggb"},
        {u"\\My Documents\\two.gif", 1, "rrggrrgg"},
        {u"\\My Documents\\anim.gif", 0, "rrggbbbbbb"},
    };
    for (const Row& r : rows) {
        LockGlobals& g = WithWallpaper(r.file);
        g.settings.GifEndless = r.endless;
        LoadWallpaper(g);
        g.content.WallpaperPosition = 1.0;
        EXPECT_EQ(Frames(g, (int)strlen(r.frames)), r.frames);
    }
}

TEST_F(ContentWallpaper, AlbumArtOverItsReflection) {
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo", u"CurrentAlbum",
                      u"\\My Documents\\cover.png");
    LockGlobals& g = Start();
    // The art is 480 high and stands on the bottom bar, so it covers y 200 to 679 and the
    // reflection starts at 680.
    g.layout.BottomBarY = 680;
    UpdateMusicAlbum(g);
    ASSERT_EQ(g.gfx.AlbumShown, 1);
    const Image& w = g.gfx.WallpaperImage;
    ASSERT_EQ(w.width, 480);
    auto at = [&](LONG x, LONG y) { return w.pixels[y * 480 + x]; };
    EXPECT_EQ(at(240, 199), 0) << "black above";
    EXPECT_EQ(Channel(at(0, 200)), 'g') << "fitted to 480 x 480 from y 200";
    EXPECT_EQ(Channel(at(479, 679)), 'g');
    const WORD reflection = at(240, 690);
    EXPECT_EQ(Channel(reflection), 'g');
    // Compares the 6 green bits of the reflection with those of the art above it.
    EXPECT_LT((reflection >> 5) & 63, (at(240, 400) >> 5) & 63) << "dimmed";
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo", u"CurrentAlbum", u"");
    UpdateMusicAlbum(g);
    EXPECT_EQ(g.gfx.AlbumShown, 0);
}

} // namespace
