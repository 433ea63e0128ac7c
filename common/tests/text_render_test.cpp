// Text rendered into Images: the box rules, the shadow, colours and no GDI object left.
#include "common/draw.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "test_display.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// Renders text into Images and checks size, colours and leftover GDI objects. The expected widths
// come from measuring the same string with GDI in the same font, so they do not depend on fixed
// glyph sizes. The Display supplies the pixel format, and the tests read results straight from the
// Image's pixels. Live-object counts taken before and after rendering show whether a device
// context, bitmap, brush or font was left behind.
struct TextFixture : ::testing::Test {
    Display d;
    void SetUp() override { MakeTestDisplay(d, 480, 800); }

    // The width GDI measures for text in a Tahoma of height 20.
    LONG Extent(const char16_t* text) {
        HDC dc = CreateCompatibleDC(0);
        HFONT f = CreateTahomaFont(20, FW_NORMAL, FALSE);
        SelectObject(dc, f);
        SIZE s{};
        GetTextExtentPoint32W(dc, text, (int)std::char_traits<char16_t>::length(text), &s);
        // The context goes first, because a font should not be deleted while it is still selected
        // into one.
        DeleteDC(dc);
        DeleteObject(f);
        return s.cx;
    }
    std::set<WORD> Colours(const Image& i) {
        return std::set<WORD>(i.pixels, i.pixels + (size_t)i.width * i.height);
    }
};

// Compares totals for each kind of object, not handles, so a leak of one kind cannot be hidden by
// a missing object of another.
bool SameCounts(const GdiCounts& a, const GdiCounts& b) {
    return a.dcs == b.dcs && a.bitmaps == b.bitmaps && a.sections == b.sections &&
           a.brushes == b.brushes && a.fonts == b.fonts && a.window_dcs == b.window_dcs;
}

} // namespace

typedef TextFixture RenderTextBox;

TEST_F(RenderTextBox, MeasuredAndGivenBoxes) {
    Image img;
    // Taken before the first render, so the check at the end covers every RenderText call in this
    // test.
    GdiCounts before = GdiLiveObjects();
    const WORD white = RgbToPixel(d, 255, 255, 255), black = RgbToPixel(d, 0, 0, 0);
    ASSERT_TRUE(RenderText(img, d, 20, FW_NORMAL, RGB(255, 255, 255), u"abc", DT_SINGLELINE, 0, 0,
                           0, RGB(0, 0, 0), FALSE, 0));
    EXPECT_EQ(img.width, Extent(u"abc") + 1); // one pixel more than the extent
    EXPECT_EQ(img.height, 20);                // the height DrawTextW reports
    EXPECT_EQ(img.alpha_bytes, 0u);
    EXPECT_EQ(img.pixels[0], black) << "the first pixel is the background, the colour key";
    EXPECT_EQ(Colours(img), (std::set<WORD>{black, white})) << "monochrome, exact colours";

    const struct {
        LONG width, height, extra;
        LONG want_width, want_height;
    } boxes[] = {
        {100, 30, 20, 120, 20}, // a one-line text in a tall box: as high as the text
        {0, 30, 20, 0, 20},     // extra width is ignored when measuring
        {60, 10, 0, 60, 20},
    };
    // A want_width of 0 stands for the measured width: the extent plus one pixel, without the
    // extra.
    for (auto& b : boxes) {
        ASSERT_TRUE(RenderText(img, d, 20, FW_NORMAL, RGB(255, 255, 255), u"abc", DT_SINGLELINE,
                               b.width, b.height, b.extra, 0, FALSE, 0));
        EXPECT_EQ(img.width, b.want_width ? b.want_width : Extent(u"abc") + 1);
        EXPECT_EQ(img.height, b.want_height);
    }
    // The offset counts even without the shadow flag; nothing dark is drawn then.
    ASSERT_TRUE(RenderText(img, d, 20, FW_NORMAL, RGB(255, 255, 255), u"abc", DT_SINGLELINE, 0, 0,
                           0, RGB(0, 0, 255), FALSE, 3));
    // Text height 20 plus the offset of 3.
    EXPECT_EQ(img.height, 23);
    // Exactly two colours: a shadow copy would add a third.
    EXPECT_EQ(Colours(img), (std::set<WORD>{RgbToPixel(d, 0, 0, 255), white}));
    EXPECT_TRUE(SameCounts(GdiLiveObjects(), before)) << "a GDI object was left live";
}

TEST_F(RenderTextBox, ShadowGrowsTheBoxOnAFixedBackground) {
    Image img;
    ASSERT_TRUE(RenderText(img, d, 20, FW_BOLD, RGB(255, 255, 255), u"abc", DT_SINGLELINE, 0, 0, 0,
                           RGB(0, 0, 255), TRUE, 2));
    SIZE plain{};
    {
        HDC dc = CreateCompatibleDC(0);
        HFONT f = CreateTahomaFont(20, FW_BOLD, FALSE);
        SelectObject(dc, f);
        GetTextExtentPoint32W(dc, u"abc", 3, &plain);
        DeleteDC(dc);
        DeleteObject(f);
    }
    // One pixel beyond the extent as usual, then two for the shadow offset; the height grows by
    // the same two.
    EXPECT_EQ(img.width, plain.cx + 1 + 2);
    EXPECT_EQ(img.height, 20 + 2);
    // 0x5A is 90: shifted right by 3 it gives 11 for red and blue, by 2 it gives 22 for the
    // six-bit green. The blue passed in is ignored once the shadow is on.
    EXPECT_EQ(img.pixels[0], (WORD)(11 << 11 | 22 << 5 | 11)); // 0x5A5A5A, not the caller's
    EXPECT_TRUE(Colours(img).count(RgbToPixel(d, 10, 10, 10))) << "the shadow copy";
    // RGB555 takes the display's shifts.
    d.red_shift = 10;
    // Green now loses three bits instead of two, so 90 becomes 11 in all three fields.
    d.green_input_shift = 3;
    ASSERT_TRUE(RenderText(img, d, 20, FW_BOLD, RGB(255, 255, 255), u"abc", DT_SINGLELINE, 0, 0, 0,
                           0, TRUE, 2));
    EXPECT_EQ(img.pixels[0], (WORD)(11 << 10 | 11 << 5 | 11));
}

TEST_F(RenderTextBox, AmpersandsAndWrappedTextTallerThanTheBox) {
    Image with, without;
    ASSERT_TRUE(
        RenderText(with, d, 20, FW_NORMAL, RGB(255, 255, 255), u"a&b", 0, 0, 0, 0, 0, FALSE, 0));
    ASSERT_TRUE(
        RenderText(without, d, 20, FW_NORMAL, RGB(255, 255, 255), u"ab", 0, 0, 0, 0, 0, FALSE, 0));
    // Both widths carry the same extra pixel, so it cancels and only the ampersand's own extent
    // remains. A prefix character would have been swallowed and would have underlined the b.
    EXPECT_EQ(with.width - without.width, Extent(u"&")) << "the ampersand is drawn as itself";
    // Wrapped text may report more lines than its box holds: the rows past the box are
    // the background colour, never stale memory.
    Image wrapped;
    // An unusual background, so that rows left unfilled or zeroed cannot pass for it.
    const WORD key = RgbToPixel(d, 0x20, 0x40, 0x80);
    ASSERT_TRUE(RenderText(wrapped, d, 20, FW_NORMAL, RGB(255, 255, 255),
                           u"one two three four five six seven", DT_WORDBREAK, 60, 25, 0,
                           RGB(0x20, 0x40, 0x80), FALSE, 0));
    EXPECT_EQ(wrapped.width, 60);
    // At 20 pixels a line this asks for at least five lines, although the box is only 25 high.
    ASSERT_GE(wrapped.height, 100);
    // Starts at the first row below the box; the rows above may hold ink.
    for (LONG y = 25; y < wrapped.height; y++)
        for (LONG x = 0; x < 60; x++)
            ASSERT_EQ(wrapped.pixels[y * 60 + x], key) << x << "," << y;
    EXPECT_FALSE(RenderText(wrapped, d, 20, FW_NORMAL, 0, nullptr, 0, 0, 0, 0, 0, FALSE, 0));
}

TEST_F(RenderTextBox, WithTheCallersFontAndOnTwoThreads) {
    HFONT font = CreateTahomaFont(24, FW_NORMAL, TRUE);
    ASSERT_NE(font, 0u);
    // Counted after the font was created, so the font is in both totals and a render that deleted
    // it would show up as one font fewer.
    GdiCounts before = GdiLiveObjects();
    Image img;
    ASSERT_TRUE(RenderTextWithFont(img, d, font, RGB(255, 0, 0), u"12:45", DT_SINGLELINE, 0, 0, 0,
                                   0, FALSE, 0));
    EXPECT_EQ(img.height, 24);
    EXPECT_TRUE(SameCounts(GdiLiveObjects(), before)) << "the caller's font is the caller's";
    // Deleting succeeds only while the handle is still valid, a second sign that rendering left
    // the font alone.
    EXPECT_TRUE(DeleteObject(font));

    // The weather worker renders while the interface thread does.
    Image alone;
    ASSERT_TRUE(RenderText(alone, d, 18, FW_BOLD, RGB(255, 255, 255), u"Sunny, 21\u00B0C",
                           DT_SINGLELINE, 0, 0, 0, 0, TRUE, 1));
    // The reference is rendered before the threads start, so nothing can disturb it.
    std::vector<WORD> want(alone.pixels, alone.pixels + alone.width * alone.height);
    // Both threads read the same Display and reference pixels, but each renders into its own Image
    // and writes its own flag. A difference therefore points to state shared inside the renderer.
    auto work = [&](bool* same) {
        *same = true;
        // Repeated so that the two threads' renders have many chances to overlap.
        for (int i = 0; i < 30; i++) {
            Image mine;
            RenderText(mine, d, 18, FW_BOLD, RGB(255, 255, 255), u"Sunny, 21\u00B0C", DT_SINGLELINE,
                       0, 0, 0, 0, TRUE, 1);
            *same = *same &&
                    std::vector<WORD>(mine.pixels, mine.pixels + mine.width * mine.height) == want;
        }
    };
    bool a = false, b = false;
    std::thread t1(work, &a), t2(work, &b);
    // The flags may be read only after both joins, which also keep the captured locals alive while
    // the threads use them.
    t1.join();
    t2.join();
    EXPECT_TRUE(a && b);
}
