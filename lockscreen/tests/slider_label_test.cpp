// The shimmering slider label: its frames' alpha planes, the band width, mirroring and
// what Draw puts on the back buffer.
#include "common/draw.h"
#include "common/image_transform.h"
#include "lock_test_support.h"
#include "slider_label.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kGrey = 0x969696, kWhite = 0xFFFFFF;

// Columns of the first row whose alpha is above 0 (-1 for a frame without a plane).
int BandColumns(const Image& frame) {
    if (frame.width == 0 || frame.alpha_bytes == 0) return -1;
    int n = 0;
    for (LONG x = 0; x < frame.width; x++)
        n += frame.alpha[x] > 0;
    return n;
}

struct Label : ::testing::Test {
    Display d;
    SliderLabel label;
    void SetUp() override {
        MakeTestDisplay(d, 480, 800);
        label.Bind(&d, 48);
    }
    // Frame 0 as a plain strip of width w, then cut.
    void CutStrip(LONG w, BOOL forward) {
        FlatImage(label.frames[0], d, w, 10, 0xFFFF);
        label.frames[0].alpha_bytes = 0;
        label.CutFrames(forward);
    }
};

TEST_F(Label, ForwardFramesOfAWideText) {
    // 300 pixels with a 48-pixel band: frame 1 lies wholly left of the text, the band
    // crosses in frames 2 to 18, the rest are empty and make the pause.
    CutStrip(300, TRUE);
    EXPECT_EQ(BandColumns(label.frames[0]), -1) << "frame 0 has no band";
    EXPECT_EQ(BandColumns(label.frames[1]), 0);
    for (int i = 2; i <= 18; i++)
        EXPECT_GT(BandColumns(label.frames[i]), 0) << "frame " << i;
    EXPECT_EQ(BandColumns(label.frames[5]), 47) << "a whole band: three ramps of 16";
    for (int i = 19; i < SLIDER_LABEL_FRAMES; i++)
        EXPECT_EQ(label.frames[i].width, 0) << "frame " << i;
}

TEST_F(Label, BackwardFramesEnterFromTheRight) {
    CutStrip(300, FALSE);
    EXPECT_EQ(label.frames[1].width, 0) << "the band starts at the right edge";
    EXPECT_GT(BandColumns(label.frames[2]), 0);
    EXPECT_EQ(label.frames[2].alpha[280], 32 / 16) << "the band starts 20 columns in";
    EXPECT_EQ(BandColumns(label.frames[19]), 0) << "cut off left of the text";
}

TEST_F(Label, BandIsHalfANarrowText) {
    struct Row {
        LONG width;
        int band_columns; // a whole band (frame 5), ramps of band / 3
    } rows[] = {{60, 30}, {96, 47}, {97, 47}, {98, 47}, {200, 47}};
    for (const Row& r : rows) {
        CutStrip(r.width, TRUE);
        int best = 0;
        for (int i = 1; i < SLIDER_LABEL_FRAMES; i++)
            best = std::max(best, BandColumns(label.frames[i]));
        EXPECT_EQ(best, r.band_columns) << r.width << " pixels";
    }
}

TEST_F(Label, EmptyTextDrawsNothing) {
    label.SetText(u"slide to unlock", 19, 500, kGrey, kWhite, TRUE, FALSE);
    ASSERT_GT(label.label.width, 0);
    label.SetText(u"", 19, 500, kGrey, kWhite, TRUE, FALSE);
    EXPECT_EQ(label.label.width, 0);
    for (const Image& f : label.frames)
        EXPECT_EQ(f.width, 0);
    label.Place(240, 400);
    label.Draw(0, 0, 5, FALSE, 32);
    for (LONG i = 0; i < 480 * 800; i++)
        ASSERT_EQ(d.back_buffer[i], 0);
}

// The brightest green field drawn over black.
int Brightest(Display& d) {
    int best = 0;
    for (LONG i = 0; i < 480 * 800; i++)
        best = std::max(best, (d.back_buffer[i] >> 5) & 63);
    return best;
}

TEST_F(Label, GreyTextStaysDimAndTheBandShowsWhite) {
    label.SetText(u"slide to unlock", 19, 500, kGrey, kWhite, TRUE, FALSE);
    label.Place(240, 400);
    EXPECT_EQ(label.GetY(), 400 - label.label.height / 2);
    const int grey = (0x96 >> 2) * 20 / 32; // the grey at alpha 20

    struct Row {
        int frame;
        BOOL no_highlight;
        bool white;
    } rows[] = {{6, TRUE, false}, {0, FALSE, false}, {6, FALSE, true}, {25, FALSE, false}};
    for (const Row& r : rows) {
        ClearBackBuffer(d, 0);
        label.Draw(0, 0, r.frame, r.no_highlight, 32);
        if (r.white)
            EXPECT_EQ(Brightest(d), 63) << "frame " << r.frame;
        else
            EXPECT_LE(Brightest(d), grey + 1) << "frame " << r.frame;
    }
}

TEST_F(Label, MirroredTextIsReversed) {
    SliderLabel plain;
    plain.Bind(&d, 48);
    plain.SetText(u"unlock", 19, 500, kGrey, kWhite, FALSE, FALSE);
    label.SetText(u"unlock", 19, 500, kGrey, kWhite, FALSE, TRUE);
    Image reversed;
    ASSERT_TRUE(MirrorImage(reversed, plain.label));
    ASSERT_EQ(label.label.width, reversed.width);
    ASSERT_EQ(label.label.height, reversed.height);
    for (LONG i = 0; i < reversed.width * reversed.height; i++)
        ASSERT_EQ(label.label.pixels[i], reversed.pixels[i]);
    EXPECT_EQ(label.frames[1].width, 0) << "a backward band still enters from the right";
}

} // namespace
