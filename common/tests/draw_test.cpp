// Drawing on the back buffer: the blend, the blit rules by mode and alpha plane,
// clipping, the stretching blits, lines, fills, brushes and colours.
#include "common/blend.h"
#include "common/draw.h"
#include "test_display.h"

#include <gtest/gtest.h>

namespace {

const PixelFormat k565{16, 0x07E0F81F};

void Fields(WORD p, int r, int g, int b) {
    int pr, pg, pb;
    FieldsOf(p, pr, pg, pb);
    EXPECT_EQ(pr, r);
    EXPECT_EQ(pg, g);
    EXPECT_EQ(pb, b);
}

TEST(Blend, SpreadFormBlendsEachField) {
    Fields(BlendPixel(kBlack, kWhite, 16, k565), 15, 31, 15);
    Fields(BlendPixel(kWhite, kBlack, 16, k565), 15, 31, 15); // borrows stay in their gaps
    EXPECT_EQ(BlendPixel(kBlack, kWhite, 32, k565), kWhite);
    EXPECT_EQ(BlendPixel(kBlack, kWhite, 0, k565), kBlack);
}

// A 2 × 2 Image: a key colour at the top-left, then three colours.
struct Fixture {
    Display d;
    Image img;
    Fixture(bool alpha) {
        MakeTestDisplay(d, 8, 8);
        CreateBlankImage(img, d, 2, 2, 0, alpha, 32);
        img.pixels[0] = 0xF81F; // the key
        img.pixels[1] = kRed;
        img.pixels[2] = kGreen;
        img.pixels[3] = kBlue;
        for (int i = 0; i < 64; i++)
            d.back_buffer[i] = kWhite;
    }
};

TEST(DrawImageRect, RulesByModeAndAlphaPlane) {
    const WORD half_red = BlendPixel(kWhite, kRed, 16, k565);
    const WORD quarter_red = BlendPixel(kWhite, kRed, 8, k565);
    struct Case {
        const char* what;
        bool plane;
        BYTE plane_value; // of the red pixel
        DWORD mode;
        BYTE alpha;
        WORD key_result, red_result;
    } cases[] = {
        {"copy, opaque", false, 0, BlitCopy, 32, 0xF81F, kRed},
        {"copy, global alpha", false, 0, BlitCopy, 16, BlendPixel(kWhite, 0xF81F, 16, k565),
         half_red},
        {"colour key", false, 0, BlitColorKey, 32, kWhite, kRed},
        {"colour key, global alpha", false, 0, BlitColorKey, 16, kWhite, half_red},
        {"SRCCOPY ignores alpha", false, 0, BlitSrcCopy, 10, 0xF81F, kRed},
        {"alpha key without a plane", false, 0, BlitAlphaKey, 32, kWhite, kWhite},
        {"unknown mode without a plane", false, 0, 77, 32, kWhite, kWhite},
        {"plane 16, alpha 16", true, 16, BlitCopy, 16, BlendPixel(kWhite, 0xF81F, 16, k565),
         quarter_red},
        {"plane 1, alpha 31: unchanged", true, 1, BlitCopy, 31,
         BlendPixel(kWhite, 0xF81F, 31, k565), kWhite},
        {"plane with key", true, 32, BlitAlphaKey, 32, kWhite, kRed},
        {"plane, any mode", true, 32, BlitColorKey, 32, 0xF81F, kRed},
    };
    for (const Case& c : cases) {
        Fixture f(c.plane);
        if (c.plane) f.img.alpha[1] = c.plane_value;
        EXPECT_EQ(DrawImageRect(f.img, f.d, 1, 1, 0, 0, 0, 0, c.mode, c.alpha), 1) << c.what;
        EXPECT_EQ(LogicalPixel(f.d, 1, 1), c.key_result) << c.what;
        EXPECT_EQ(LogicalPixel(f.d, 2, 1), c.red_result) << c.what;
        EXPECT_EQ(LogicalPixel(f.d, 0, 0), kWhite) << c.what;
    }
}

TEST(DrawImageRect, EmptyImageAndEmptyRanges) {
    Display d;
    MakeTestDisplay(d, 4, 4);
    Image empty;
    EXPECT_EQ(DrawImageRect(empty, d, 0, 0, 0, 0, 0, 0, BlitCopy, 32), 0);
    Fixture f(false);
    EXPECT_EQ(DrawImageRect(f.img, f.d, 8, 0, 0, 0, 0, 0, BlitCopy, 32), 1);
    EXPECT_EQ(DrawImageRect(f.img, f.d, -2, 0, 0, 0, 0, 0, BlitCopy, 32), 1);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(f.d.back_buffer[i], kWhite);
}

// A 100 × 100 Image whose pixel (x, y) is x + 100 y.
void Numbered(Image& img, Display& d) {
    CreateBlankImage(img, d, 100, 100, 0, FALSE, 0);
    for (int i = 0; i < 10000; i++)
        img.pixels[i] = (WORD)i;
}

TEST(DrawImageRect, NegativeDestinationSkipsSource) {
    Display d;
    MakeTestDisplay(d, 120, 120);
    Image img;
    Numbered(img, d);
    DrawImageRect(img, d, -30, -10, 0, 0, 0, 0, BlitCopy, 32);
    EXPECT_EQ(LogicalPixel(d, 0, 0), 30 + 100 * 10);
    EXPECT_EQ(LogicalPixel(d, 69, 89), 99 + 100 * 99);
    EXPECT_EQ(LogicalPixel(d, 70, 0), 0); // nothing past the Image's right edge
    EXPECT_EQ(LogicalPixel(d, 0, 90), 0);
}

TEST(DrawImageRect, SourceRectangleStaysInsideTheImage) {
    Display d;
    MakeTestDisplay(d, 120, 120);
    Image img;
    Numbered(img, d);
    // Width past the Image's right edge and a source beyond it: never read outside.
    DrawImageRect(img, d, 0, 0, 50, 10, 90, 95, BlitCopy, 32);
    EXPECT_EQ(LogicalPixel(d, 0, 0), 90 + 100 * 95);
    EXPECT_EQ(LogicalPixel(d, 9, 4), 99 + 100 * 99);
    EXPECT_EQ(LogicalPixel(d, 10, 0), 0);
    EXPECT_EQ(LogicalPixel(d, 0, 5), 0);
    // A negative source is cut as the Image's edge: what lies left of it is not drawn.
    DrawImageRect(img, d, 20, 50, 10, 1, -4, 0, BlitCopy, 32);
    EXPECT_EQ(LogicalPixel(d, 23, 50), 0);
    EXPECT_EQ(LogicalPixel(d, 24, 50), 0 + 0); // source (0, 0)
    EXPECT_EQ(LogicalPixel(d, 29, 50), 5);
    EXPECT_EQ(DrawImageRect(img, d, 0, 0, 0, 0, 500, 500, BlitCopy, 32), 1);
}

// Every quarter turn draws the same logical picture; the physical place follows the turn.
TEST(DrawImageRect, FourRotationsDrawUpright) {
    struct Case {
        BYTE turn;
        // physical (column, row) of logical (0, 0) and of logical (Lw - 1, 0) on 6 × 4
        LONG x0, y0, x1, y1;
    } cases[] = {
        {0, 0, 0, 5, 0},
        {1, 0, 3, 0, 0}, // logical 4 × 6: (0,0) bottom-left, x runs up
        {2, 5, 3, 0, 3},
        {4, 5, 0, 5, 3},
    };
    for (const Case& c : cases) {
        Display d;
        MakeTestDisplay(d, 6, 4, c.turn);
        Image dot;
        CreateBlankImage(dot, d, 1, 1, 0, FALSE, 0);
        dot.pixels[0] = kRed;
        DrawImageRect(dot, d, 0, 0, 0, 0, 0, 0, BlitCopy, 32);
        dot.pixels[0] = kGreen;
        DrawImageRect(dot, d, d.logical_width - 1, 0, 0, 0, 0, 0, BlitCopy, 32);
        EXPECT_EQ(PhysicalPixel(d, c.x0, c.y0), kRed) << (int)c.turn;
        EXPECT_EQ(PhysicalPixel(d, c.x1, c.y1), kGreen) << (int)c.turn;
        // A wide Image clipped at the logical edge in every turn, in both loop orders.
        Image bar;
        CreateBlankImage(bar, d, 10, 2, 0xFF, FALSE, 0);
        DrawImageRect(bar, d, 0, d.logical_height - 1, 0, 0, 0, 0, BlitCopy, 32);
        int white = 0;
        for (int i = 0; i < 24; i++)
            white += d.back_buffer[i] == kWhite;
        EXPECT_EQ(white, d.logical_width) << (int)c.turn;
    }
}

TEST(DrawImageRect, UnknownTurnActsAsNone) {
    Display d;
    MakeTestDisplay(d, 6, 4, 2);
    ApplyRotationGeometry(d, 3);
    EXPECT_EQ(d.current_origin, d.origin0);
    EXPECT_EQ(d.logical_x_step, 2);
    EXPECT_EQ(d.logical_y_step, 12);
    EXPECT_EQ(d.logical_width, 6);
}

TEST(DrawImage, OneColumnAcrossTheWidth) {
    Display d;
    MakeTestDisplay(d, 10, 10);
    Image band;
    CreateBlankImage(band, d, 3, 4, 0, FALSE, 0);
    for (int y = 0; y < 4; y++) {
        band.pixels[y * 3 + 1] = (WORD)(100 + y);
        band.pixels[y * 3 + 2] = (WORD)(300 + y);
    }
    // Height 0 is the Image's; negative y skips source rows; negative x cuts the width.
    DrawImage(band, d, -2, -1, 1, 6, 0, BlitCopy, 32);
    EXPECT_EQ(LogicalPixel(d, 0, 0), 101);
    EXPECT_EQ(LogicalPixel(d, 3, 2), 103);
    EXPECT_EQ(LogicalPixel(d, 4, 0), 0);
    EXPECT_EQ(LogicalPixel(d, 0, 3), 0);
    // The height never exceeds the Image's; a column outside is taken at the edge.
    DrawImage(band, d, 5, 0, 7, 1, 9, BlitCopy, 32);
    EXPECT_EQ(LogicalPixel(d, 5, 3), 303);
    EXPECT_EQ(LogicalPixel(d, 5, 4), 0);
}

TEST(DrawImageRowStretched, OneRowDownTheHeight) {
    Display d;
    MakeTestDisplay(d, 10, 10);
    Image strip;
    CreateBlankImage(strip, d, 4, 2, 0, FALSE, 0);
    for (int x = 0; x < 4; x++)
        strip.pixels[4 + x] = (WORD)(200 + x);
    DrawImageRowStretched(strip, d, -1, 8, 1, 5, 0, BlitCopy, 32);
    // A negative x starts at the first source pixel; the height is cut at the bottom.
    EXPECT_EQ(LogicalPixel(d, 0, 8), 200);
    EXPECT_EQ(LogicalPixel(d, 2, 9), 202);
    EXPECT_EQ(LogicalPixel(d, 3, 9), 0);
    // Wider than the Image: never past its row. Height 0: nothing.
    DrawImageRowStretched(strip, d, 0, 0, 1, 1, 9, BlitCopy, 32);
    EXPECT_EQ(LogicalPixel(d, 3, 0), 203);
    EXPECT_EQ(LogicalPixel(d, 4, 0), 0);
    EXPECT_EQ(DrawImageRowStretched(strip, d, 0, 5, 1, 0, 0, BlitCopy, 32), 1);
    EXPECT_EQ(LogicalPixel(d, 0, 5), 0);
}

TEST(DrawHorizontalLine, StartTestedBeforeOrdering) {
    Display d;
    MakeTestDisplay(d, 20, 10);
    DrawHorizontalLine(d, -5, 7, 10, 7, kRed, 32);
    EXPECT_EQ(LogicalPixel(d, 0, 7), 0);
    DrawHorizontalLine(d, 10, 7, -5, 7, kRed, 32);
    EXPECT_EQ(LogicalPixel(d, 0, 7), kRed);
    EXPECT_EQ(LogicalPixel(d, 9, 7), kRed);
    EXPECT_EQ(LogicalPixel(d, 10, 7), 0);
    DrawHorizontalLine(d, 0, 3, 5, 4, kRed, 32);   // not horizontal
    DrawHorizontalLine(d, 0, 10, 5, 10, kRed, 32); // below the area
    EXPECT_EQ(LogicalPixel(d, 0, 3), 0);
    DrawHorizontalLine(d, 0, 2, 30, 2, kWhite, 16);
    EXPECT_EQ(LogicalPixel(d, 19, 2), BlendPixel(0, kWhite, 16, k565));
}

TEST(FillDisplayRect, OrderedClippedAndInTheSelectedBrush) {
    Display d;
    MakeTestDisplay(d, 20, 40);
    Brush b;
    InitBrush(b, kBlue);
    EXPECT_EQ(SelectBrush(d, &b), nullptr);
    FillDisplayRect(d, 10, 20, 5, 30, 32);
    EXPECT_EQ(LogicalPixel(d, 5, 20), kBlue);
    EXPECT_EQ(LogicalPixel(d, 9, 29), kBlue);
    EXPECT_EQ(LogicalPixel(d, 10, 20), 0);
    EXPECT_EQ(LogicalPixel(d, 5, 30), 0);
    FillDisplayRect(d, -5, -5, 100, 1, 32);
    EXPECT_EQ(LogicalPixel(d, 19, 0), kBlue);
}

TEST(Brush, SelectionByKind) {
    Display d;
    Brush brush, pen, odd;
    pen.kind = BrushKindPen;
    odd.kind = 5;
    EXPECT_EQ(SelectBrush(d, &brush), nullptr);
    EXPECT_EQ(SelectBrush(d, &pen), nullptr);
    Brush other;
    EXPECT_EQ(SelectBrush(d, &other), &brush);
    EXPECT_EQ(SelectBrush(d, &odd), nullptr);
    EXPECT_EQ(d.brush, &other);
    EXPECT_EQ(SelectBrush(d, nullptr), nullptr);
    EXPECT_EQ(d.last_error, DisplayErrorNoBrush);
    EXPECT_EQ(d.brush, &other);
    EXPECT_EQ(d.pen, &pen);
    // Without any brush selected a fill draws nothing rather than failing.
    Display none;
    MakeTestDisplay(none, 4, 4);
    EXPECT_EQ(FillDisplayRect(none, 0, 0, 4, 4, 32), 1);
}

TEST(RgbToPixel, BothFormats) {
    Display d;
    EXPECT_EQ(RgbToPixel(d, 255, 255, 255), 0xFFFF);
    EXPECT_EQ(RgbToPixel(d, 255, 0, 0), 0xF800);
    EXPECT_EQ(RgbToPixel(d, 0x5A, 0x5A, 0x5A), (11 << 11) | (22 << 5) | 11);
    d.red_shift = 10;
    d.green_input_shift = 3;
    EXPECT_EQ(RgbToPixel(d, 255, 255, 255), 0x7FFF);
}

} // namespace
