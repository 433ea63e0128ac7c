// The incoming caller screen built from the service's caller values with the installed
// theme: the texts shown for unknown and out-of-area callers, the fallback pictures, the
// canonical number, and the painter's black or dimmed background.
#include "call_screens.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "registry/state.h"
#include "theme_file.h"

namespace {

// Drives a simulated incoming call and compares the finished screen with reference images made by
// the same drawing calls. Begin loads the language texts and the top bar picture, Ring adds the
// settings and the caller's number and runs the screen, and the tests read the results from the
// globals. Each call ends with EndCaller, so the next one does not start over a live screen.
struct CallerScreen : PhoneTheme {
    LockGlobals& Begin() {
        LockGlobals& g = Start();
        LoadLangStrings(g);
        LoadGfxFile(g, g.gfx.TopBarImage, u"", u"topbar.png");
        return g;
    }
    // The settings and registry values have to be in place before RunIncomingCaller, which builds
    // the texts and pictures in that one call. mode goes to CallerID: the rows below expect
    // unknown.png or nopic.png for 1 and the names with a leading f for 3.
    LockGlobals& Ring(const char16_t* number, BYTE mode, BYTE canonical = 0) {
        LockGlobals& g = Begin();
        g.settings.CallerID = mode;
        g.settings.CanonicalFormat = canonical;
        g.settings.CanonicalPrefix = 1;
        g.settings.SendBusySMS = 1;
        g.modes.CallType = CallIncomingUnlocked;
        g.modes.ScreenState = ScreenIncomingCall;
        RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"IncomingNumber",
                          number);
        RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"IncomingName", u"");
        RunIncomingCaller(g);
        return g;
    }
    // The width the number line gets for that text.
    static LONG TextWidth(LockGlobals& g, LPCWSTR text) {
        Image image;
        // Size 20 and weight 600 have to match the number line's own font, otherwise the widths
        // differ even for the right text.
        HFONT font = CreateTahomaFont(ScaleForDpi(20), 600, FALSE);
        g.gfx.RenderLabelTextWithFont(image, font, g.settings.TextColour, text, DT_SINGLELINE, 0, 0,
                                      0, g.settings.TextBackground);
        DeleteObject(font);
        return image.width;
    }
    static SIZE PictureSize(LockGlobals& g, LPCWSTR name) {
        Image image;
        LoadGfxFile(g, image, u"", name);
        return SIZE{image.width, image.height};
    }
};

TEST_F(CallerScreen, UnknownAndOutOfAreaCallersGetTheUnknownPictureAndNoOffer) {
    struct Row {
        const char16_t* number;
        BYTE mode;
        const char16_t* shown; // nullptr: the "s_Unknown=" text
        const char16_t* picture;
        // Expected UnknownCaller flag; it also decides the busy SMS check, which expects the
        // opposite.
        BYTE unknown;
    } rows[] = {
        {u"unknown", 1, nullptr, u"unknown.png", 1},
        {u"unknownX", 3, nullptr, u"funknown.png", 1},
        {u"outofarea", 1, u"Out of Area", u"unknown.png", 1},
        {u"outofarea", 3, u"Out of Area", u"funknown.png", 1},
        {u"5551234", 1, u"5551234", u"nopic.png", 0},
        {u"5551234", 3, u"5551234", u"fnopic.png", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(
            std::string(r.number, r.number + std::char_traits<char16_t>::length(r.number)));
        LockGlobals& g = Ring(r.number, r.mode);
        EXPECT_EQ(g.modes.UnknownCaller, r.unknown);
        const char16_t* shown = r.shown ? r.shown : g.gfx.texts.Unknown;
        EXPECT_EQ(g.gfx.ClockImages[1].width, TextWidth(g, shown));
        SIZE want = PictureSize(g, r.picture);
        // A width of 0 on both sides would let the next comparisons pass with no picture loaded.
        ASSERT_GT(want.cx, 0);
        EXPECT_EQ(g.gfx.CallerPictureImage.width, want.cx);
        EXPECT_EQ(g.gfx.CallerPictureImage.height, want.cy);
        EXPECT_EQ(g.call.CallerPictureLoaded, 0) << "a fallback is not the contact's picture";
        IgnoreCall(g, 0x71);
        // Ring set SendBusySMS to 1 for each row, so only the caller decides: 5551234 leaves an
        // offer pending, outofarea does not.
        EXPECT_EQ(g.modes.BusySmsPending, r.unknown ? 0 : 1);
        EndCaller(g, 1);
    }
}

TEST_F(CallerScreen, TheCanonicalFormOnlyForPlainKnownNumbers) {
    // The same ten digits ring twice and only the canonical flag differs: 1 gives +1 (555)
    // 123-4567, 0 leaves them as they came.
    LockGlobals& g = Ring(u"5551234567", 1, 1);
    EXPECT_EQ(g.gfx.ClockImages[1].width, TextWidth(g, u"+1 (555) 123-4567"));
    EndCaller(g, 1);
    LockGlobals& h = Ring(u"5551234567", 1, 0);
    EXPECT_EQ(h.gfx.ClockImages[1].width, TextWidth(h, u"5551234567"));
    EndCaller(h, 1);
}

TEST_F(CallerScreen, AWaitingCallHasThreeRowsAndARaisedCurtain) {
    LockGlobals& g = Begin();
    g.settings.CallerID = 1;
    g.settings.Slide2Answer = 1;
    g.modes.CallType = CallWaiting;
    g.modes.ScreenState = ScreenIncomingCall;
    // Set before the run because the curtain's position is derived from it.
    g.layout.BottomBarY = 740;
    RunIncomingCaller(g);
    EXPECT_GT(g.call.AnswerLabelImage.width, g.gfx.IgnoreLabelImage.width)
        << "\"Hold + Answer\" is the longer label";
    EXPECT_EQ(g.gfx.ButtonsFrameWidth, g.gfx.ButtonsImage.width / 2) << "buttonL.png: two frames";
    EXPECT_EQ(g.gfx.BottomCurtainImage.height, ScaleForDpi(160));
    // The curtain rises by 100 and is 160 high instead of 60, so before scaling its lower edge
    // stays at 740 + 60.
    EXPECT_EQ(g.call.CallerCurtainY, 740 - ScaleForDpi(100));
    EndCaller(g, 1);
    EXPECT_EQ(g.gfx.BottomCurtainImage.height, ScaleForDpi(60)) << "the lock screen's again";
    EXPECT_EQ(g.gfx.ButtonsImage.width, 0);
}

} // namespace
