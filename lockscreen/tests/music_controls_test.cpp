// The music player's lines and bar: whether the bar shows, the three lines in place of the
// date, the volume bar and its knob, and the one pressed-button highlight.
#include "music_controls.h"

#include "common/image_transform.h"
#include "lock_content.h"
#include "lock_screen_draw.h"
#include "lock_settings.h"
#include "panel_fixture.h"
#include "settings_schema.h"

#include <deque>

namespace {

// Writes track data and the user's last bar choice to the registry, calls the music functions
// directly and checks the global record, the image that replaces the date and the pixels drawn.
// Track and LastControl only store values; nothing changes on the lock screen until a test calls
// ShowWMPControl or UpdateMusicTitle. The title update decides whether the bar is open, borrows
// DateImage for the music lines and sets the appointment lines aside until the title goes. The
// drawing tests skip the registry and set positions, volume and flat images in the record
// themselves.
const std::u16string kPavo = u"Software\\Kestrin\\Pavo";

struct Music : PhoneTheme {
    LockGlobals* gp = nullptr;
    std::deque<Image> texts;
    void SetUp() override {
        LockGlobals& g = Start(480, 800);
        gp = &g;
        // Both the track and the stored choice outlive a test in the registry, so each test starts
        // without them.
        RegDeleteKeyW(HKEY_CURRENT_USER, kPavo.c_str());
        HKEY key = CreateKey(HKEY_CURRENT_USER, SETTINGS_KEY);
        RegDeleteValueW(key, u"LastPavoControl");
        RegCloseKey(key);
    }
    // A null artist or album leaves the stored value as it is; it does not clear it.
    void Track(LPCWSTR title, LPCWSTR artist = nullptr, LPCWSTR album = nullptr) {
        SetText(HKEY_CURRENT_USER, kPavo, u"CurrentTitle", title);
        if (artist) SetText(HKEY_CURRENT_USER, kPavo, u"CurrentArtist", artist);
        if (album) SetText(HKEY_CURRENT_USER, kPavo, u"CurrentAlbumName", album);
    }
    void LastControl(BYTE v) {
        ASSERT_TRUE(WriteRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", v));
    }
    // Renders a line as the music code is expected to, in weight 500 at the user's font size. The
    // reference stays valid while more lines are added, because a deque does not move its
    // elements.
    const Image& Line(LPCWSTR text, COLORREF colour, UINT flags = DT_SINGLELINE, LONG width = 0,
                      LONG height = 0) {
        texts.emplace_back();
        RenderText(texts.back(), gp->display, gp->settings.TextFontSize, 500, colour, text, flags,
                   width, height, 0, gp->settings.TextBackground, 0, 0);
        return texts.back();
    }
};

TEST_F(Music, TheBarOpensUnlessTheUserLeftItClosed) {
    LockGlobals& g = *gp;
    // The bar shows when PavoControl is on and the stored choice is not 0, so a missing value
    // counts as open. With PavoControl off, even a stored 1 keeps it hidden.
    const struct {
        int last; // -1: no value
        BYTE pavo_control, shown;
    } cases[] = {{-1, 1, 1}, {0, 1, 0}, {1, 1, 1}, {1, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        HKEY key = CreateKey(HKEY_CURRENT_USER, SETTINGS_KEY);
        // Removes the value of the row before, which a row with -1 would otherwise still see.
        RegDeleteValueW(key, u"LastPavoControl");
        RegCloseKey(key);
        if (c.last >= 0) LastControl((BYTE)c.last);
        g.settings.PavoControl = c.pavo_control;
        ShowWMPControl(g);
        EXPECT_EQ(g.content.MusicShown, c.shown) << c.last << " " << (int)c.pavo_control;
    }
}

TEST_F(Music, AnOpenBarStacksArtistTitleAndAlbum) {
    LockGlobals& g = *gp;
    Track(u"Song A", u"Band", u"LP");
    g.content.AppointmentLineCount = 2;
    for (BYTE shadow : {0, 1}) {
        SCOPED_TRACE((int)shadow);
        g.settings.TextShadow = shadow;
        UpdateMusicTitle(g);
        EXPECT_EQ(g.content.MusicTitleShown, 1);
        EXPECT_EQ(g.content.MusicShown, 1);
        EXPECT_EQ(g.content.MusicControlsLoaded, 1);
        const Image& artist = Line(u"Band", 0xC8C8C8);
        const Image& title = Line(u"Song A", g.settings.TextColour);
        const Image& album = Line(u"LP", 0xC8C8C8);
        // How far neighbouring lines overlap when shadowed. With a title 20 high and S(2) = 2,
        // shadow 1 gives 20 / 4 - 2 = 3, and the two joints make the stack 6 lower than the sum of
        // its lines.
        const LONG o = shadow ? title.height / 4 + (shadow - 2) * S(2) : 0;
        const Image& date = g.gfx.DateImage;
        ASSERT_EQ(date.height, artist.height + title.height + album.height - 2 * o);
        // The title is the widest of these three texts, so it sets the width and starts at x 0
        // while the other two are centred.
        ASSERT_EQ(date.width, title.width);
        if (!shadow) { // overlapping lines overwrite each other's margins
            EXPECT_TRUE(StampedAt(date, artist, (date.width - artist.width) / 2, 0));
            EXPECT_TRUE(StampedAt(date, title, 0, artist.height));
            EXPECT_TRUE(StampedAt(date, album, (date.width - album.width) / 2,
                                  artist.height + title.height));
        }
        EXPECT_EQ(g.layout.DateX, (480 - date.width) / 2);
    }
    EXPECT_EQ(g.content.AppointmentLineCount, 0) << "the appointments give way";
    // Two updates have run by now, and the second must not save the emptied count over the 2.
    EXPECT_EQ(g.call.SavedAppointmentLines, 2);
}

TEST_F(Music, AClosedBarShowsTheTitleCutToTheBand) {
    LockGlobals& g = *gp;
    // A stored 0 keeps the bar closed, so the artist is left out and the title alone fills the
    // image.
    LastControl(0);
    // Eighty wide letters do not fit the band of 480 - S(6), which forces the ellipsis.
    std::u16string long_title(80, u'W');
    Track(long_title.c_str(), u"Band");
    UpdateMusicTitle(g);
    EXPECT_EQ(g.content.MusicShown, 0);
    const LONG width = 480 - S(6);
    const Image& cut = Line(long_title.c_str(), g.settings.TextColour,
                            DT_SINGLELINE | DT_WORD_ELLIPSIS, width, g.settings.TextFontSize);
    ASSERT_EQ(g.gfx.DateImage.width, cut.width);
    ASSERT_EQ(g.gfx.DateImage.height, cut.height);
    EXPECT_EQ(0, memcmp(g.gfx.DateImage.pixels, cut.pixels, cut.pixel_bytes));
}

TEST_F(Music, ABlankTitleLeavesTheDateAndAClearedOneBringsItBack) {
    LockGlobals& g = *gp;
    UpdateDateOnly(g);
    Image date;
    // The updates below redraw DateImage, so the date is kept as a copy to compare with.
    CropImage(date, g.gfx.DateImage, 0, 0, 0, 0, 0);
    ASSERT_GT(date.width, 0);
    auto shows_date = [&] {
        // The sizes are compared first, so that memcmp stays within both pixel buffers.
        const Image& d = g.gfx.DateImage;
        return d.width == date.width && d.height == date.height &&
               memcmp(d.pixels, date.pixels, date.pixel_bytes) == 0;
    };
    // A title of one space still counts as a track, but there is nothing to draw in place of the
    // date.
    Track(u" ");
    UpdateMusicTitle(g);
    EXPECT_EQ(g.content.MusicTitleShown, 1);
    EXPECT_TRUE(shows_date());

    Track(u"Song A", u"Band", u"LP");
    g.content.AppointmentLineCount = 3;
    UpdateMusicTitle(g);
    EXPECT_FALSE(shows_date());
    EXPECT_EQ(g.content.AppointmentLineCount, 0);
    RegDeleteValueW(CreateKey(HKEY_CURRENT_USER, kPavo), u"CurrentTitle");
    // Any value other than 0 will do, to show that the returning appointments start with their
    // fade reset.
    g.content.AppointmentFade = 32;
    UpdateMusicTitle(g);
    EXPECT_TRUE(shows_date());
    EXPECT_EQ(g.content.MusicTitleShown, 0);
    EXPECT_EQ(g.content.MusicShown, 0);
    EXPECT_EQ(g.content.MusicControlsLoaded, 0);
    EXPECT_EQ(g.gfx.PlayImage.width, 0) << "the controls are released";
    EXPECT_EQ(g.content.AppointmentLineCount, 3) << "the appointments come back";
    EXPECT_EQ(g.content.AppointmentFade, 0);
    // Neither 0 nor 1, so the check below proves that the value was really read.
    BYTE last = 9;
    ASSERT_TRUE(ReadRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", &last));
    // The bar closed because the track went, not by the user's choice, so the stored choice stays
    // open. It is kept as a single byte of type REG_BINARY.
    EXPECT_EQ(last, 1);
    DWORD type = 0, size = 0;
    HKEY key = CreateKey(HKEY_CURRENT_USER, SETTINGS_KEY);
    RegQueryValueExW(key, u"LastPavoControl", nullptr, &type, nullptr, &size);
    RegCloseKey(key);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(size, 1u);
}

TEST_F(Music, APlayerWithoutATrackLeavesTheUsersChoice) {
    LockGlobals& g = *gp;
    LastControl(1);
    // Here the title value exists but is empty, unlike the deleted one in the test above. Storing
    // the closed bar as a choice at this point would keep it closed for the next song.
    SetText(HKEY_CURRENT_USER, kPavo, u"CurrentTitle", u"");
    UpdateMusicTitle(g);
    BYTE last = 9;
    ASSERT_TRUE(ReadRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", &last));
    EXPECT_EQ(last, 1);
    Track(u"Song A");
    UpdateMusicTitle(g);
    EXPECT_EQ(g.content.MusicShown, 1);
}

TEST_F(Music, TheButtonsHaveOnePlaceWhoeverPlacesThem) {
    LockGlobals& g = *gp;
    LoadMusicControls(g);
    ASSERT_GT(g.gfx.PlayImage.width, 0);
    const LockLayout& l = g.layout;
    // Copies, because l refers to the live layout that LayoutScreen writes again below.
    const LONG play = l.PlayX, back = l.BackwardX, fwd = l.ForwardX;
    EXPECT_EQ(play, (480 - g.gfx.PlayImage.width) / 2);
    // Measured from left edge to left edge. With a play image 36 wide and S(9) = 9 the step is 81,
    // so play lies at 222, back at 141 and forward at 303.
    EXPECT_EQ(play - back, 2 * g.gfx.PlayImage.width + S(9));
    EXPECT_EQ(fwd - play, play - back);
    LayoutScreen(g);
    EXPECT_EQ(l.PlayX, play);
    EXPECT_EQ(l.BackwardX, back);
    EXPECT_EQ(l.ForwardX, fwd);
}

TEST_F(Music, TheVolumeLightsItsShareOfTheBarAndTheKnobSitsOnIt) {
    LockGlobals& g = *gp;
    LockGraphics& x = g.gfx;
    // The bar is 100 pixels wide, so a volume in percent equals the number of lit pixels.
    FlatImage(x.VolumeBarOnImage, g.display, 100, 4, 0xFFFF);
    FlatImage(x.VolumeBarOffImage, g.display, 100, 4, 0x8410);
    FlatImage(x.VolumeKnobImage, g.display, 10, 4, 0xF800);
    g.layout.MusicVolumeBarX = 100;
    g.layout.MusicVolumeBarY = 50;
    g.layout.MusicVolumeKnobY = 60;
    g.content.MusicShown = 1;
    // Full strength, the same 32 that is passed to DrawMusicControls, so the knob's colour arrives
    // unblended.
    g.content.MusicFade = 32;
    const struct {
        DWORD volume;
        // A volume above 100 lights the whole bar and no more.
        LONG lit;
    } cases[] = {{0, 0}, {50, 50}, {150, 100}}; // the first gives the unlit colour
    WORD unlit = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        // Wipes the pass before, whose knob and lit pixels would otherwise remain in the buffer.
        std::fill(g.display.back_buffer, g.display.back_buffer + 480 * 800, 0);
        g.content.MusicVolume = c.volume;
        DrawMusicControls(g, 32);
        // At volume 0 the whole bar is unlit, so its last pixel gives the colour as it is really
        // drawn; later rows compare with it. This row must therefore come first.
        if (c.lit == 0) unlit = LogicalPixel(g.display, 100 + 99, 51);
        for (LONG i = 0; i < 100; i++)
            ASSERT_EQ(LogicalPixel(g.display, 100 + i, 51) != unlit, i < c.lit) << i;
        // Half the knob's width of 10 is taken off, so its middle sits where the lit part ends:
        // volume 50 gives 100 + 50 - 5 = 145.
        EXPECT_EQ(g.layout.MusicVolumeKnobX, 100 + c.lit - 5);
        EXPECT_EQ(LogicalPixel(g.display, 100 + c.lit, 61), 0xF800);
    }
}

TEST_F(Music, TheHighlightFadesAfterTheReleaseAndFollowsThePress) {
    LockGlobals& g = *gp;
    FlatImage(g.gfx.PressedImage, g.display, 4, 4, 0xFFFF);
    LockContent& c = g.content;
    // The 4 by 4 image in an 8 by 8 box at 10, 10 has a margin of 2 on each side, so its first
    // pixel is at 12, 12.
    DrawPressedHighlight(g, 1, 10, 10, 8, 8, 32);
    EXPECT_EQ(c.HighlightAlpha, 32);
    EXPECT_EQ(LogicalPixel(g.display, 12, 12), 0xFFFF) << "centred in its box";
    // Each released draw takes 7 off the alpha. From 4 the next step would pass 0, so the
    // highlight ends there and is marked inactive.
    for (BYTE want : {25, 18, 11, 4}) {
        DrawPressedHighlight(g, 0, 10, 10, 8, 8, 32);
        EXPECT_EQ(c.HighlightAlpha, want);
        EXPECT_EQ(c.HighlightActive, 1);
    }
    DrawPressedHighlight(g, 0, 10, 10, 8, 8, 32);
    EXPECT_EQ(c.HighlightActive, 0);
    EXPECT_EQ(c.HighlightAlpha, 0);

    DrawPressedHighlight(g, 1, 10, 10, 8, 8, 32);
    // There is one highlight for all controls, so a press elsewhere takes it over with its own
    // position and alpha.
    DrawPressedHighlight(g, 1, 50, 10, 8, 8, 20); // another control
    EXPECT_EQ(c.HighlightX, 50);
    // A released draw fades the highlight only if it sits at that control's position; otherwise
    // each idle button drawn in a frame would speed up the fade.
    DrawPressedHighlight(g, 0, 10, 10, 8, 8, 32); // the first one has no highlight left
    EXPECT_EQ(c.HighlightAlpha, 20);
    DrawPressedHighlight(g, 0, 50, 10, 8, 8, 32);
    // The control that owns the highlight fades it by one step, 20 - 7 = 13; the 32 passed in does
    // not restart it.
    EXPECT_EQ(c.HighlightAlpha, 13);
}

} // namespace
