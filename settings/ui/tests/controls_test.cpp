// The row controls of a settings page, one row per case: the switch, the value control's
// halves with their state texts and numbers, the selection bar, the veil, the wide labels
// and the walk that skips rows above the screen and stops below it.
#include "draw_fixture.h"

#include "row_controls.h"

#include "common/text_render.h"
#include "font/font.h"

namespace {

// Draws category 0 alone and compares the back buffer with the theme's images pixel by pixel. h is
// the height of a control, o the gap that centres it in its row, and top the control's y in the
// first row.
class ControlsTest : public DrawTest {
  protected:
    LONG h = 0, o = 0, top = 0;
    void SetUp() override {
        DrawTest::SetUp();
        PageUiState& ui = g_settings.ui;
        ui.CurrentCategory = 0;
        ui.ScrollOffset = 0;
        // With no page background the black of Draw stays under the rows, and the blend test
        // relies on that for its expected colours.
        ResetImage(g_settings.images.PageBackground, FALSE);
        h = g_settings.images.OnOffImage.height;
        o = (ui.RowHeight - h) / 2;
        top = s(40) + o; // the first row's control top
    }
    // Category 0 holds just these rows.
    void Rows(std::initializer_list<std::pair<BYTE, int>> rows) {
        // Only the count limits what is drawn; items past it keep what an earlier call left there.
        SettingsTable& t = g_settings.table;
        int n = 0;
        for (auto [kind, value] : rows) {
            SettingsItem& it = t.items[0][n++];
            // Clears the fields left by the case before, dependsOn among them, so a test must set
            // its dependencies after calling Rows.
            it = SettingsItem{};
            it.kind = kind;
            it.value = value;
        }
        t.categories[0].count = (BYTE)n;
    }
    // The fill wipes the previous case, whose pixels could otherwise satisfy the next check.
    void Draw() {
        Fill(kBlack);
        DrawSettingsPage(0, AlphaOpaque);
    }
    // The opaque pixels of image's columns [sx, sx + w) shown at (x, y).
    bool Shows(const Image& image, LONG sx, LONG w, LONG x, LONG y) {
        for (LONG j = 0; j < image.height; j++)
            for (LONG i = 0; i < w; i++) {
                // The row stride is the full image width, since sx and w pick out just one half of
                // it.
                size_t k = (size_t)j * image.width + sx + i;
                // Pixels that are not fully opaque are mixed with what lies below and cannot be
                // compared directly.
                if (image.alpha && image.alpha[k] != AlphaOpaque) continue;
                if (Px(x + i, y + j) != image.pixels[k]) return false;
            }
        return true;
    }
    // Every pixel of a colour-keyed label but its key shown at (x, y).
    bool LabelAt(const Image& label, LONG x, LONG y) {
        // An empty label fails here; the loops would otherwise compare nothing and report a match.
        if (label.width <= 0) return false;
        for (LONG j = 0; j < label.height; j++)
            for (LONG i = 0; i < label.width; i++) {
                // The top left pixel gives the key colour, so a label must not have text in that
                // corner.
                WORD p = label.pixels[j * label.width + i];
                if (p != label.pixels[0] && Px(x + i, y + j) != p) return false;
            }
        return true;
    }
    // The control shows one half of its image at a time, and both halves appear at ControlX. The
    // text over the right half is therefore centred from ControlX, with no half width added.
    bool LabelCentredInRightHalf(const Image& label) {
        const PageUiState& ui = g_settings.ui;
        return LabelAt(label, ui.ControlX + (ui.ControlHalfWidth - label.width) / 2,
                       top + (h - label.height) / 2);
    }
    // Must use the same size, weight, colours and shadow as the page's own numbers, because the
    // results are compared pixel by pixel.
    void Number(Image& out, LPCWSTR text) {
        RenderText(out, g_settings.display, s(16), 700, 0xFFFFFF, text, DT_SINGLELINE, 0, 0, 0,
                   0xDC8246, g_store.TextShadowOn, g_store.ShadowOffset);
    }
};

TEST_F(ControlsTest, TheSwitchShowsTheLeftStateForOn) {
    const PageUiState& ui = g_settings.ui;
    const Image& sw = g_settings.images.OnOffImage;
    for (int value : {1, 0}) {
        Rows({{KindSwitch, value}});
        Draw();
        // Both states are drawn at OnOffX; only the source column changes, 0 for on and
        // OnOffHalfWidth for off.
        EXPECT_TRUE(Shows(sw, value ? 0 : ui.OnOffHalfWidth, ui.OnOffHalfWidth, ui.OnOffX, top))
            << value;
    }
}

TEST_F(ControlsTest, ValueControlsByKindAndValue) {
    const PageUiState& ui = g_settings.ui;
    const Image& control = g_settings.images.ValueControlImage;
    const LONG half = ui.ControlHalfWidth;
    struct Case {
        BYTE kind;
        int value;
        bool right;           // the active half
        const char16_t* text; // the number shown, or null
    };
    // A value of 0 means off for most kinds and shows the bare left half, but the two zero kinds
    // and the wrapping one show it as a number. KindHundredMs multiplies for display: 5 is shown
    // as 500.
    const Case cases[] = {
        {KindSeconds, 0, false, nullptr},    {KindHundredMs, 0, false, nullptr},
        {KindSecondsMax, 0, false, nullptr}, {KindNumber, 0, false, nullptr},
        {KindMinutes, 0, false, nullptr},    {KindNumberAlt, 0, false, nullptr},
        {KindDays, 0, false, nullptr},       {KindWeather, 0, false, nullptr},
        {KindNumberZero, 0, true, u"0"},     {KindNumberZeroAlt, 0, true, u"0"},
        {KindWrapNumber, 0, true, u"0"},     {KindHundredMs, 5, true, u"500"},
        {KindSeconds, 7, true, u"7 s"},      {KindMinutes, 3, true, u"3 m"},
        {KindDays, 2, true, u"2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.kind << " at " << c.value);
        Rows({{c.kind, c.value}});
        Draw();
        if (!c.right) {
            EXPECT_TRUE(Shows(control, 0, half, ui.ControlX, top)); // no text over it
            continue;
        }
        Image number;
        Number(number, c.text);
        EXPECT_TRUE(LabelCentredInRightHalf(number));
        // Guards against an empty match: if the bare right half were fully visible, no number
        // would have been drawn over it.
        EXPECT_FALSE(Shows(control, half, half, ui.ControlX, top)); // the text is over it
    }
}

TEST_F(ControlsTest, StateTextsByKindAndValue) {
    const PageImages& im = g_settings.images;
    const PageUiState& ui = g_settings.ui;
    struct Case {
        BYTE kind;
        int value;
        int text; // StateTextImages index, -1: the left half
    };
    // Values past the last text keep the last one: KindCallerId at 7 shows image 2, as it does at
    // 3, and KindInCallLock at 9 shows image 15. Image 14 is shared by KindSlideAnswer at 2 and
    // KindInCallLock at 1.
    const Case cases[] = {
        {KindCallerId, 0, -1},    {KindCallerId, 1, 0},     {KindCallerId, 2, 1},
        {KindCallerId, 3, 2},     {KindCallerId, 7, 2},     {KindSlideAnswer, 0, -1},
        {KindSlideAnswer, 1, 13}, {KindSlideAnswer, 2, 14}, {KindTextShadow, 0, -1},
        {KindTextShadow, 1, 5},   {KindTextShadow, 2, 6},   {KindInCallLock, 0, -1},
        {KindInCallLock, 1, 14},  {KindInCallLock, 2, 15},  {KindInCallLock, 9, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.kind << " at " << c.value);
        Rows({{c.kind, c.value}});
        Draw();
        if (c.text < 0)
            EXPECT_TRUE(Shows(im.ValueControlImage, 0, ui.ControlHalfWidth, ui.ControlX, top));
        else
            EXPECT_TRUE(LabelCentredInRightHalf(im.StateTextImages[c.text]));
    }
}

TEST_F(ControlsTest, IsItemDisabledLooksTwoLevelsUp) {
    // 0: a switch; 1 depends on 0; 2 on 1; 3 on 2; 4 always off.
    Rows({{KindSwitch, 0}, {KindSwitch, 1}, {KindSwitch, 1}, {KindSwitch, 1}, {KindSwitch, 1}});
    // dependsOn counts from 1, so giving row i the value i makes it hang on row i - 1. Row 3 stays
    // enabled because rows 2 and 1 are both on, and the check ends before it reaches row 0, which
    // is off.
    SettingsItem* it = g_settings.table.items[0];
    for (int i = 1; i < 4; i++)
        it[i].dependsOn = (BYTE)i;
    it[4].dependsOn = ALWAYS_DISABLED;
    EXPECT_FALSE(IsItemDisabled(0));
    EXPECT_TRUE(IsItemDisabled(4)) << "255";
    EXPECT_TRUE(IsItemDisabled(1)) << "parent off";
    EXPECT_TRUE(IsItemDisabled(2)) << "parent on, grandparent off";
    EXPECT_FALSE(IsItemDisabled(3)) << "a third level is not looked at";
    it[0].value = 1;
    EXPECT_FALSE(IsItemDisabled(1));
    EXPECT_FALSE(IsItemDisabled(2));
}

TEST_F(ControlsTest, TheSelectionBarAndTheVeilAreBlended) {
    PageUiState& ui = g_settings.ui;
    int r, g, b;
    Rows({{KindExceptions, 0}});
    ui.HighlightedRow = 0;
    Draw();
    // Over black the blend is just colour times alpha in 5-6-5 fields: red 82 >> 3 is 10, and 10 *
    // 15 / 32 gives 4. The tolerance of 1 leaves room for rounding.
    FieldsOf(Px(ui.ScreenWidth / 2, s(40) + 2), r, g, b); // RGB(82, 112, 246) at 15 / 32
    EXPECT_NEAR(r, (82 >> 3) * 15 / 32, 1);
    EXPECT_NEAR(g, (112 >> 2) * 15 / 32, 1);
    EXPECT_NEAR(b, (246 >> 3) * 15 / 32, 1);
    EXPECT_EQ(Px(s(6) - 1, s(40) + 2), kBlack);
    // Without this the bar would be drawn in the next case too and mix with the veil.
    ui.HighlightedRow = NO_ROW;

    Rows({{KindSwitch, 1}});
    g_settings.table.items[0][0].dependsOn = ALWAYS_DISABLED;
    Draw();
    // Sampled above the switch, where only the veil covers the black: 240 >> 3 is 30, and 30 * 20
    // / 32 gives 18.
    FieldsOf(Px(ui.ScreenWidth / 2, top - s(3)), r, g, b); // grey 240 at 20 / 32
    EXPECT_NEAR(r, 30 * 20 / 32, 1);
    EXPECT_NEAR(g, 60 * 20 / 32, 1);
    EXPECT_EQ(Px(s(10) - 1, top - s(3)), kBlack);
}

TEST_F(ControlsTest, SecondRowLabelsWiderThanTheScreenAreRightAligned) {
    const LONG W = g_settings.ui.ScreenWidth;
    // The two widths lie on either side of the limit. With s(3) at 3 and a 480 wide screen, a
    // label of 483 is centred at x -1, while one of 484 starts at -7, so that it ends 3 pixels
    // before the right edge.
    for (LONG extra : {s(3), s(3) + 1}) {
        SCOPED_TRACE(extra);
        Image& label = g_settings.images.ItemLabels[0][0];
        const LONG w = W + extra;
        ASSERT_TRUE(FillImage(label, w, 4, {kGreen}));
        label.pixels[0] = kBlack; // the key
        // A single red pixel in the middle marks where the label landed, as its ends lie off the
        // screen.
        label.pixels[w / 2] = kRed;
        Rows({{KindWallpaper, 0}});
        Draw();
        LONG x0 = extra > s(3) ? W - w - s(3) : (W - w) / 2;
        LONG y = top + g_settings.ui.RowHeight + (h - 4) / 2;
        EXPECT_EQ(Px(x0 + w / 2, y), kRed);
        ResetImage(label, FALSE);
    }
}

TEST_F(ControlsTest, RowsAboveTheScreenAreSkippedAndTheWalkEndsBelowIt) {
    PageUiState& ui = g_settings.ui;
    // Row numbers are rendered into this image, so it serves as a probe: width 0 means none was
    // rendered, and otherwise it holds the last one.
    Image& scratch = g_settings.images.ScratchImage;
    Rows({{KindSeconds, 1}, {KindSeconds, 2}, {KindSeconds, 3}});
    ui.ScrollOffset = -10 * ui.RowHeight;
    ResetImage(scratch, FALSE);
    Draw();
    EXPECT_EQ(scratch.width, 0) << "no number rendered for rows above the screen";

    SettingsTable& t = g_settings.table;
    t.categories[0].count = ITEMS_PER_CATEGORY;
    for (int i = 0; i < ITEMS_PER_CATEGORY; i++) {
        t.items[0][i] = SettingsItem{};
        t.items[0][i].kind = KindSeconds;
        t.items[0][i].value = i + 1;
    }
    ui.ScrollOffset = 0;
    Draw();
    int last = 0; // the last row whose control top is on the screen
    // A row whose control top lies exactly at ScreenHeight still counts as walked, hence <= and
    // not <.
    while (last + 1 < ITEMS_PER_CATEGORY && top + (last + 1) * ui.RowHeight <= ui.ScreenHeight)
        last++;
    // There must be rows left below the screen, or the test could not tell a walk that stops from
    // one that runs out of rows.
    ASSERT_LT(last + 1, ITEMS_PER_CATEGORY);
    Image expected;
    // Two digits are always written, and text + 1 skips the leading zero: row 9 gives "09 s" and
    // is compared as "9 s". The rest of the array is zero and ends the string.
    WCHAR text[8] = {(WCHAR)(u'0' + (last + 1) / 10), (WCHAR)(u'0' + (last + 1) % 10), u' ', u's'};
    Number(expected, (last + 1) < 10 ? text + 1 : text);
    EXPECT_EQ(scratch.width, expected.width);
    EXPECT_EQ(memcmp(scratch.pixels, expected.pixels, expected.pixel_bytes), 0);
}

} // namespace
