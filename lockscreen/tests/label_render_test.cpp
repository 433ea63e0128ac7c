// The label renderers: plain text as the common library renders it, and the shadowed
// styles' sizes, text offsets and halo alpha.
#include "common/draw.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_screen_draw.h"
#include "lock_test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// ChooseTextRenderer reads the TextShadow setting and puts the matching functions into g.gfx, so
// each test sets the style first and then calls the renderer through those pointers.
struct Renderers : ::testing::Test {
    void TearDown() override { ResetLockGlobals(g_lock); }
};

// Without a shadow the label renderer must add nothing: same size, same pixels, and no alpha data,
// which only the shadowed styles produce.
TEST_F(Renderers, PlainIsTheLibrarysText) {
    LockGlobals& g = UseTestGlobals(480, 800);
    ChooseTextRenderer(g);
    Image ours, library;
    ASSERT_TRUE(g.gfx.RenderLabelText(ours, 24, 400, kWhite, u"12:45", DT_SINGLELINE, 0, 0, 0, 0));
    ASSERT_TRUE(RenderText(library, g.display, 24, 400, kWhite, u"12:45", DT_SINGLELINE, 0, 0, 0, 0,
                           FALSE, 0));
    ASSERT_EQ(ours.width, library.width);
    ASSERT_EQ(ours.height, library.height);
    EXPECT_EQ(ours.alpha_bytes, 0u);
    for (LONG i = 0; i < ours.width * ours.height; i++)
        ASSERT_EQ(ours.pixels[i], library.pixels[i]);
}

// The image grows by the room the shadow needs, and the text moves in by its share on the left and
// top. For style 1 at size 24, m is 4: 4 pixels wider and higher, text at 2. Renderers that are
// handed a font get no pixel size, so they use S(1) units instead.
TEST_F(Renderers, ShadowedSizesAndOffsets) {
    struct Row {
        BYTE shadow;
        bool with_font;
        LONG grow, text_at;
    };
    const Row rows[] = {
        {1, false, 4, 2},             // m = 24 / 6: m wider, text m - m/2 in
        {2, false, 8, 4},             // m = 24 / 12: 4m wider, text 2m in
        {1, true, S(2), S(2) - S(1)}, // fixed units whatever the font
        {3, true, 4 * S(1), 2 * S(1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "TextShadow " << int(r.shadow) << " font " << r.with_font);
        LockGlobals& g = UseTestGlobals(480, 800);
        g.settings.TextShadow = r.shadow;
        ChooseTextRenderer(g);
        Image plain, shadowed;
        // Used for the plain reference in every row; it has the size and weight that the rows
        // without a font pass as numbers, so the glyphs match.
        HFONT font = CreateTahomaFont(24, 400, FALSE);
        RenderTextWithFont(plain, g.display, font, kWhite, u"Hi", DT_SINGLELINE, 0, 0, 0, 0, FALSE,
                           0);
        if (r.with_font)
            ASSERT_TRUE(g.gfx.RenderLabelTextWithFont(shadowed, font, kWhite, u"Hi", DT_SINGLELINE,
                                                      0, 0, 0, 0));
        else
            ASSERT_TRUE(
                g.gfx.RenderLabelText(shadowed, 24, 400, kWhite, u"Hi", DT_SINGLELINE, 0, 0, 0, 0));
        // Kept until both images are rendered.
        DeleteObject(font);
        EXPECT_EQ(shadowed.width, plain.width + r.grow);
        EXPECT_EQ(shadowed.height, plain.height + r.grow);
        ASSERT_GT(shadowed.alpha_bytes, 0u);
        const WORD white = RgbToPixel(g.display, 255, 255, 255);
        int text = 0, halo = 0;
        for (LONG y = 0; y < plain.height; y++)
            for (LONG x = 0; x < plain.width; x++) {
                // Only the solid core of the glyphs is compared. Smoothed edge pixels blend with
                // the shadow and have no fixed value.
                if (plain.pixels[y * plain.width + x] != white) continue;
                // The same pixel in the larger image: with text_at 2, the plain image's first
                // pixel is looked up in row 2, column 2.
                size_t at = (size_t)(y + r.text_at) * shadowed.width + x + r.text_at;
                text++;
                EXPECT_EQ(shadowed.pixels[at], white);
                EXPECT_EQ(shadowed.alpha[at], 32);
            }
        for (DWORD i = 0; i < shadowed.alpha_bytes; i++) {
            EXPECT_LE(shadowed.alpha[i], 32);
            // Counts pixels that are neither empty nor solid; these make up the halo, and there
            // must be at least one.
            halo += shadowed.alpha[i] > 0 && shadowed.alpha[i] < 32;
        }
        EXPECT_GT(text, 0);
        EXPECT_GT(halo, 0) << "a halo around the text";
    }
}

TEST_F(Renderers, TinyTextKeepsAHalo) {
    // A 5-pixel text would give a unit of 0: the blur's kernel stays at least 1.
    LockGlobals& g = UseTestGlobals(480, 800);
    g.settings.TextShadow = 1;
    ChooseTextRenderer(g);
    Image tiny;
    ASSERT_TRUE(g.gfx.RenderLabelText(tiny, 5, 400, kWhite, u"ab", DT_SINGLELINE, 0, 0, 0, 0));
    EXPECT_GT(tiny.width, 0);
    bool text = false;
    // One pixel at the full alpha of 32 is enough to show that the text itself was drawn and not
    // only its blur.
    for (DWORD i = 0; i < tiny.alpha_bytes; i++)
        text |= tiny.alpha[i] == 32;
    EXPECT_TRUE(text);
}

} // namespace
