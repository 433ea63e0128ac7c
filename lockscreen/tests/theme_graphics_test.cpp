// The start-up check of the installed theme and the images, brushes and credit line the
// graphics loader prepares from it.
#include "common/draw.h"
#include "common/image_load.h"
#include "common/text_render.h"
#include "font/font.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "picture_files.h"

#include <string>
#include <vector>

namespace {

typedef PhoneTheme Theme;

// Casting each character is enough here because the compared paths are plain ASCII.
std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

TEST_F(Theme, CheckNamesTheFirstMissingFile) {
    struct Row {
        std::vector<std::string> removed;
        // The answer follows the check's own order, not the row's: with exit.png and stbox.png
        // both gone, stbox.png is named.
        const char* first_missing; // null: complete
    } rows[] = {
        {{}, nullptr},
        {{"exit.png", "stbox.png"}, "stbox.png"},
        {{"topbar.png"}, "topbar.png"},
        {{"pbutton.png"}, "pbutton.png"}, // required here beyond the settings program's list
    };
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        // Owning pointers in the vector keep all the files away until the check has finished.
        std::vector<std::unique_ptr<HiddenFile>> hidden;
        for (const std::string& name : r.removed)
            hidden.push_back(std::make_unique<HiddenFile>(Gfx(name)));
        WCHAR missing[MAX_PATH] = u"";
        bool complete = CheckThemeFiles(g, missing, MAX_PATH);
        EXPECT_EQ(complete, r.first_missing == nullptr);
        if (r.first_missing) {
            EXPECT_EQ(Narrow(missing),
                      std::string("\\Program Files\\Veyra\\gfx\\") + r.first_missing);
        }
    }
}

TEST_F(Theme, PathTooLongCountsAsMissing) {
    LockGlobals& g = Start();
    // 250 characters leave 9 before the terminator in a MAX_PATH of 260, too few for the gfx
    // folder and a name such as stbox.png. The path must count as missing rather than be cut or
    // overrun.
    std::fill(g.InstallDir, g.InstallDir + 250, u'a');
    g.InstallDir[250] = 0;
    WCHAR missing[MAX_PATH];
    EXPECT_FALSE(CheckThemeFiles(g, missing, MAX_PATH));
}

// The size the picture file itself has.
SIZE FileSize(const Display& d, const std::string& name) {
    // FitNone with a size of 0 by 0 loads the picture unscaled, so its own dimensions come back.
    Image image;
    std::string phone = "\\Program Files\\Veyra\\gfx\\" + name;
    std::u16string path(phone.begin(), phone.end());
    LoadImageFile(image, d, path.c_str(), FitNone, 0, 0, FALSE);
    return GetImageSize(image);
}

TEST_F(Theme, GraphicsOfTheDefaultTheme) {
    LockGlobals& g = Start();
    LoadGraphics(g);
    const LockGraphics& x = g.gfx;
    const SIZE knob = FileSize(g.display, "arrows.png"), track = FileSize(g.display, "sliden.png");
    const SIZE notice = FileSize(g.display, "notice.png");
    ASSERT_GT(knob.cx, 0);
    EXPECT_EQ(x.KnobImage.width, knob.cx);
    // The knob picture holds two images side by side, and the layout works with the width of one.
    // The notice, badge and connection pictures are divided in the same way, by 9, 2 and 7.
    EXPECT_EQ(g.layout.KnobWidth, knob.cx / 2);
    EXPECT_EQ(x.TrackImage.width, track.cx);
    EXPECT_EQ(x.TrackImage.height, track.cy);
    EXPECT_EQ(x.NoticeFrameWidth, notice.cx / 9);
    EXPECT_EQ(x.BadgeWidth, FileSize(g.display, "RedCircle.png").cx / 2);
    EXPECT_EQ(x.ConnectionIconWidth, FileSize(g.display, "conicon.png").cx / 7);
    EXPECT_EQ(x.BottomCurtainImage.width, 1);
    EXPECT_EQ(x.BottomCurtainImage.height, S(60));
    EXPECT_GT(x.TopBarImage.height, 0);
    EXPECT_EQ(x.TopCurtainImage.width, 0) << "made by the layout for TopCurtain 1";
    EXPECT_EQ(x.StatusBarBrush.colour, RgbToPixel(g.display, 230, 230, 230));
    EXPECT_EQ(x.PadBlueBrush.colour, RgbToPixel(g.display, 0, 50, 240));

    // The credit line: product and address; the tail is the address alone.
    Image address;
    // Rendered with the status font size and weight 400; the width only matches the loader's tail
    // if both render the address alike.
    RenderText(address, g.display, g.sizes.StatusFontSize, 400, 0xFFFFFF, kWebAddress,
               DT_SINGLELINE, 0, 0, 0, 0, FALSE, 0);
    EXPECT_EQ(x.CreditTailWidth, address.width);
    EXPECT_GT(x.CreditImage.width, address.width);
}

TEST_F(Theme, GraphicsBySetting) {
    struct Row {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. A null one
        // means the row needs no change of settings.
        void (*set)(LockGlobals&);
        const char* hidden; // a theme file moved away, or null
        void (*check)(LockGlobals&);
        bool broken = false; // the hidden file's place taken by a broken picture
    } rows[] = {
        {"no sliden.png: an invisible track of the usual width", nullptr, "sliden.png",
         [](LockGlobals& g) {
             const Image& t = g.gfx.TrackImage;
             ASSERT_EQ(t.width, S(202));
             ASSERT_EQ(t.height, 1);
             ASSERT_GT(t.alpha_bytes, 0u);
             for (LONG i = 0; i < t.width; i++)
                 EXPECT_EQ(t.alpha[i], 0);
         }},
        {"no soft keys: no knob, track or bottom curtain",
         [](LockGlobals& g) { g.settings.NoSoftKey = 1; }, nullptr,
         [](LockGlobals& g) {
             EXPECT_EQ(g.gfx.KnobImage.width, 0);
             EXPECT_EQ(g.gfx.TrackImage.width, 0);
             EXPECT_EQ(g.gfx.BottomCurtainImage.width, 0);
         }},
        {"bottom curtain off", [](LockGlobals& g) { g.settings.BottomCurtain = 0; }, nullptr,
         [](LockGlobals& g) { EXPECT_EQ(g.gfx.BottomCurtainImage.width, 0); }},
        {"framed top curtain", [](LockGlobals& g) { g.settings.TopCurtain = 2; }, nullptr,
         [](LockGlobals& g) {
             SIZE f = FileSize(g.display, "ftopbar.png");
             EXPECT_EQ(g.gfx.TopCurtainImage.width, f.cx);
             EXPECT_EQ(g.gfx.TopCurtainImage.height, f.cy);
         }},
        {"a broken notice.png: no notice row, and no crash drawing it", nullptr, "notice.png",
         [](LockGlobals& g) {
             EXPECT_EQ(g.gfx.NoticeImage.width, 0);
             EXPECT_EQ(g.gfx.NoticeFrameWidth, 0);
             // Four messages at a fade of 24 give the drawing something to show, so it runs with a
             // frame width of 0.
             g.counts[NotifySms] = 4;
             g.content.IconFade[NotifySms] = 24;
             LayoutScreen(g);
             DrawMainScreen(g, 32);
         },
         true},
        {"a second clock without its pictures",
         [](LockGlobals& g) { std::copy_n(u"none\\", 6, g.settings.Clock2Path); }, nullptr,
         [](LockGlobals& g) { EXPECT_EQ(g.settings.Clock2Path[0], 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LockGlobals& g = Start();
        std::unique_ptr<HiddenFile> hidden;
        if (r.hidden) hidden = std::make_unique<HiddenFile>(Gfx(r.hidden));
        // The bytes begin like a PNG but hold no picture, so the file exists and its decoding
        // fails. The real one has been moved away first and is not overwritten.
        if (r.broken) WriteBytes(Gfx(r.hidden), Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
        if (r.set) r.set(g);
        LoadGraphics(g);
        r.check(g);
        // The broken picture goes before hidden is destroyed, leaving the name free. In the other
        // rows nothing is there to remove, which is no error.
        if (hidden) std::filesystem::remove(Gfx(r.hidden));
    }
}

TEST_F(Theme, CentredSliderKnob) {
    // arrows2.png with SliderPosition; arrows.png when it is missing or without it.
    struct Row {
        BYTE slider_position;
        bool hide_arrows2;
        const char* want;
    } rows[] = {{1, false, "arrows2.png"}, {1, true, "arrows.png"}, {0, false, "arrows.png"}};
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        Image want;
        std::string phone = std::string("\\Program Files\\Veyra\\gfx\\") + r.want;
        std::u16string path(phone.begin(), phone.end());
        LoadImageFile(want, g.display, path.c_str(), FitNone, 0, 0, FALSE);
        std::unique_ptr<HiddenFile> hidden;
        if (r.hide_arrows2) hidden = std::make_unique<HiddenFile>(Gfx("arrows2.png"));
        g.settings.SliderPosition = r.slider_position;
        LoadSliderArrows(g);
        ASSERT_EQ(g.gfx.KnobImage.width, want.width) << r.want;
        // Widths alone could agree between arrows.png and arrows2.png; the pixels show which file
        // was loaded.
        EXPECT_EQ(0, memcmp(g.gfx.KnobImage.pixels, want.pixels, want.pixel_bytes)) << r.want;
    }
}

TEST_F(Theme, WideKnobKeepsItsWholeWidth) {
    // A knob picture of 256 pixels or more must not wrap its half width.
    LockGlobals& g = Start();
    // The original is moved away before the test picture takes its name.
    HiddenFile original(Gfx("arrows.png"));
    ASSERT_TRUE(WriteBytes(Gfx("arrows.png"), PngBytes(SolidPicture(300, 20, 0xFF336699), true)));
    LoadSliderArrows(g);
    EXPECT_EQ(g.gfx.KnobImage.width, 300);
    // Kept in 8 bits, 300 would become 44 and its half 22, so 150 shows that the full width was
    // used.
    EXPECT_EQ(g.layout.KnobWidth, 150);
    // Removed while the original is still hidden, so the name is free when that object is
    // destroyed.
    std::filesystem::remove(Gfx("arrows.png"));
}

} // namespace
