// The screen layout and the pre-rendered backgrounds: the metrics for a size and a turn,
// the menu's and the pages' scroll state and height, the row boxes and the titles.
#include "draw_fixture.h"

#include "test_files.h"

#include <filesystem>

namespace {

// Checks the numbers and pictures that place everything on the screen, comparing each with a
// formula or a worked figure. ComputeSettingsLayout turns the screen size, the orientation and the
// loaded pictures into positions, and the background builders then set the scroll limits and the
// picture height from the number of rows. Both sides share g_settings, so a test seeds the fields
// it depends on before it calls a builder. The Check helpers hold figures that are also run in a
// separate high-dpi pass, and so take their scale from ScaleForDpi where it matters.
class LayoutTest : public DrawTest {};

// w and h are the size before the call, W and H the size expected after it. The sides swap when
// laid_out and now differ between upright (0, 2) and sideways (1, 4), so 1 to 4 keeps 800 x 480
// while 4 to 0 gives 480 x 800.
struct LayoutCase {
    LONG w, h;
    BYTE laid_out, now; // orientation codes: 0, 1 (90), 2 (180), 4 (270)
    LONG W, H;
};

// The metrics that follow from the size alone, and those taken from the pictures.
void ExpectLayout(const LayoutCase& c) {
    const PageUiState& ui = g_settings.ui;
    const PageImages& im = g_settings.images;
    const LONG k = ScaleForDpi(1), W = c.W, H = c.H;
    EXPECT_EQ(ui.ScreenWidth, W);
    EXPECT_EQ(ui.ScreenHeight, H);
    EXPECT_EQ(ui.LayoutOrientation, c.now);
    EXPECT_EQ(ui.HalfScreenWidth, W / 2);
    EXPECT_EQ(ui.HalfScreenHeight, H / 2);
    EXPECT_EQ(ui.ButtonBarTop, H - 50 * k);
    EXPECT_EQ(ui.BottomBarTop, H - 40 * k);
    EXPECT_EQ(ui.TickerY, H - 13 * k);
    EXPECT_EQ(ui.ConfirmButtonY, H - 44 * k);
    EXPECT_EQ(ui.BatteryIconX, W - 21 * k);
    EXPECT_EQ(ui.BatteryLevelX, W - 19 * k);
    EXPECT_EQ(ui.YesButtonX, 30 * k);
    EXPECT_EQ(ui.NoButtonX, W - ui.ButtonWidth - 30 * k);
    EXPECT_EQ(ui.ScrollBarX, W - 5 * k);
    EXPECT_EQ(ui.ScrollBarRight, W - k);
    EXPECT_EQ(ui.OnOffX, W - ui.OnOffHalfWidth - 12 * k);
    EXPECT_EQ(ui.ControlX, W - ui.ControlHalfWidth - 12 * k);
    // The four button cells share a bar that reaches 10 scaled pixels past each side of the
    // screen. With W = 480 and k = 1 a cell is 500 / 4 = 125 wide and the cells start at -10, 115,
    // 240 and 365. The exit button is measured from the right end, 490 - 125, which is the same
    // 365.
    const LONG cell = (W + 20 * k) / 4;
    const Image& back = im.BarButtonImages[0];
    const Image& exit = im.BarButtonImages[3];
    EXPECT_EQ(ui.BackButtonX, (cell - back.width) / 2 - 10 * k);
    EXPECT_EQ(ui.BackButtonY, (40 * k - back.height) / 2 + H - 40 * k);
    EXPECT_EQ(ui.SaveButtonX, cell + (cell - im.BarButtonImages[1].width) / 2 - 10 * k);
    EXPECT_EQ(ui.DefaultButtonX, 2 * cell + (cell - im.BarButtonImages[2].width) / 2 - 10 * k);
    EXPECT_EQ(ui.ExitButtonX, W + 10 * k - cell + (cell - exit.width) / 2);
    for (int i = 1; i < 4; i++) {
        const LONG y[4] = {ui.BackButtonY, ui.SaveButtonY, ui.DefaultButtonY, ui.ExitButtonY};
        EXPECT_EQ(y[i], (40 * k - im.BarButtonImages[i].height) / 2 + H - 40 * k) << i;
    }
    EXPECT_EQ(ui.YesTextX, (ui.ButtonWidth - im.YesImage.width) / 2 + 30 * k);
    EXPECT_EQ(ui.YesTextY, (ui.ButtonHeight - im.YesImage.height) / 2 + ui.ConfirmButtonY);
    EXPECT_EQ(ui.NoTextX, (ui.ButtonWidth - im.NoImage.width) / 2 + ui.NoButtonX);
    EXPECT_EQ(ui.NoTextY, (ui.ButtonHeight - im.NoImage.height) / 2 + ui.ConfirmButtonY);
    // The thumb from the range of the background built last, at most the view.
    const LONG v = ui.BottomBarTop - ui.StatusBarHeight;
    // ScrollBarRange is negative, so the sign is turned before dividing. A view of 640 over a
    // range of -1280 gives a thumb of 640 * 640 / 1280 = 320. A range shorter than the view would
    // give a thumb longer than its track, hence the cap.
    EXPECT_EQ(ui.ScrollBarLength, std::min<LONG>(v * v / -ui.ScrollBarRange, v));
}

void CheckLayoutTable() {
    const LayoutCase cases[] = {
        {480, 800, 0, 0, 480, 800}, // as started
        {480, 800, 0, 1, 800, 480}, // turned to 90: the sides swap
        {480, 800, 0, 2, 480, 800}, // turned to 180: kept
        {800, 480, 1, 4, 800, 480}, // 90 to 270: kept
        {800, 480, 4, 0, 480, 800}, // back upright
        {240, 320, 0, 0, 240, 320},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " " << (int)c.laid_out << "->" << (int)c.now);
        PageUiState& ui = g_settings.ui;
        // ComputeSettingsLayout overwrites the size and the laid-out orientation it starts from,
        // so each case sets them again and does not depend on the one before.
        ui.ScreenWidth = c.w;
        ui.ScreenHeight = c.h;
        ui.LayoutOrientation = c.laid_out;
        ui.ScreenOrientation = c.now;
        ui.ScrollBarRange = -(c.h + c.w); // as a scrolling background left it
        ComputeSettingsLayout();
        ExpectLayout(c);
    }
    // Before any background: no range, no thumb, no division by it.
    g_settings.ui.ScrollBarRange = 0;
    ComputeSettingsLayout();
    EXPECT_EQ(g_settings.ui.ScrollBarLength, 0);
}

TEST_F(LayoutTest, MetricsFollowTheSizeAndTheTurn) {
    CheckLayoutTable();
}

// A menu 15 rows of 65 high does not fit above the bar: it scrolls.
void CheckScrollingMenu() {
    PageUiState& ui = g_settings.ui;
    // The figures below rest on this height: 15 * 65 = 975, and 800 - 975 - 200 = -375, where 200
    // is a quarter of the screen. The bar's range adds another 200 for the pull past the end,
    // giving -575.
    ASSERT_EQ(ui.RowHeight, 65);
    ASSERT_EQ(BuildMenuBackground(), 1);
    EXPECT_EQ(ui.ScrollMin, -375);
    EXPECT_EQ(ui.OverscrollMargin, 200);
    EXPECT_EQ(ui.ScrollBarRange, -575);
    // The menu's limits are held a second time in fields of their own, since BuildPageBackground
    // writes ScrollMin and ScrollBarRange for the page it builds.
    EXPECT_EQ(ui.MenuScrollMin, -375);
    EXPECT_EQ(ui.MenuScrollBarRange, -575);
    EXPECT_EQ(ui.MenuOverscrollMargin, 200);
    const LONG v = ui.BottomBarTop - ui.StatusBarHeight;
    // The cap can apply here: a view of 600 would give 600 * 600 / 575 = 626, more than the view
    // itself.
    EXPECT_EQ(ui.ScrollBarLength, std::min<LONG>(v * v / 575, v));
    EXPECT_EQ(g_settings.images.MenuBackground.width, 480);
    EXPECT_EQ(g_settings.images.MenuBackground.height, 975 + 800);
}

TEST_F(LayoutTest, TheMenuScrollsWhenItsRowsDoNotFit) {
    CheckScrollingMenu();
}

TEST_F(LayoutTest, EveryPageGetsItsHeightAndScrollState) {
    PageUiState& ui = g_settings.ui;
    for (int c = 0; c < CATEGORY_COUNT; c++) {
        // ThemeCategoryNumber and LanguageCategoryNumber count from one and c from zero, hence the
        // + 1.
        if (c == AboutCategory || c + 1 == ThemeCategoryNumber || c + 1 == LanguageCategoryNumber)
            continue; // their own pages
        SCOPED_TRACE(c);
        ui.ScrollBarRange = -1; // left alone by a page that fits
        ASSERT_EQ(BuildPageBackground(c), 1);
        LONG n = g_settings.table.categories[c].count, rows = n;
        for (int i = 0; i < n; i++) {
            BYTE kind = g_settings.table.items[c][i].kind;
            // Items of these kinds take two rows, so a page of five items with one of them is 6 *
            // RowHeight high.
            if (kind == 9 || kind > 29) rows++;
        }
        LONG p = rows * ui.RowHeight;
        // A page that fits must reset ScrollMin and the thumb, or it would keep the limits of the
        // page built before it. Its picture is still two screens high, however few rows it has.
        if (p < ui.ButtonBarTop - s(40)) {
            EXPECT_EQ(ui.ScrollMin, 0);
            EXPECT_EQ(ui.ScrollBarLength, 0);
            EXPECT_EQ(ui.ScrollBarRange, -1);
            EXPECT_EQ(g_settings.images.PageBackground.height, 2 * 800);
        } else {
            // Unlike the menu, a page also leaves s(50) free below its last row, so it scrolls
            // that much further.
            EXPECT_EQ(ui.ScrollMin, 800 - p - 200 - s(50));
            EXPECT_EQ(ui.ScrollBarRange, ui.ScrollMin - 200);
            EXPECT_EQ(g_settings.images.PageBackground.height, p + 800);
        }
    }
}

// The Phone page: thirteen rows of 65, with the bar's margin of 100 at 192 dpi.
void CheckPhonePage() {
    ASSERT_EQ(BuildPageBackground(4), 1);
    EXPECT_EQ(PageContentHeight(4), 845);
    // 800 - 845 - 200 - 100 = -345. The 100 is s(50) at twice the scale, so this helper holds at
    // 192 dpi and is called just from the high-dpi copy.
    EXPECT_EQ(g_settings.ui.ScrollMin, -345);
    EXPECT_EQ(g_settings.images.PageBackground.height, 845 + 800);
}

TEST_F(LayoutTest, TheRowBoxFollowsTheRowsAroundIt) {
    SettingsTable& t = g_settings.table;
    // Two groups: rows 1 and 2 between headers, and row 4 alone between a header and the end of
    // the page. Row 4 meets two rules at once, and the table below shows which one wins.
    const BYTE kinds[] = {KindHeader, KindSwitch, KindSwitch, KindHeader, KindDateFormat};
    t.categories[0].count = 5;
    for (int i = 0; i < 5; i++)
        t.items[0][i].kind = kinds[i];
    PageImages& im = g_settings.images;
    struct Case {
        // part is 0 for an item drawn as one row, and 1 or 2 for the upper and lower row of an
        // item that takes two.
        int item, part;
        const Image* box;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, &im.FirstBoxImage, "first row"},
        {4, 0, &im.LastBoxImage, "last row"},
        {1, 0, &im.FirstBoxImage, "below a header"},
        {2, 0, &im.LastBoxImage, "above a header"},
        {2, 1, &im.BoxImage, "first part between rows"},
        {4, 1, &im.FirstBoxImage, "first part of the last item, below a header"},
        {4, 2, &im.LastBoxImage, "second part of the last item"},
        {2, 2, &im.LastBoxImage, "second part above a header"},
        {0, 2, &im.BoxImage, "second part of the first item"},
    };
    t.categories[0].count = 5;
    for (const Case& c : cases)
        EXPECT_EQ(ItemBoxFor(0, c.item, c.part), c.box) << c.why;
    t.categories[0].count = 6;
    // The added slot needs a kind of its own, because the count now takes it in. Moving the end of
    // the page must not change the box of the first item.
    t.items[0][5].kind = KindSwitch;
    EXPECT_EQ(ItemBoxFor(0, 0, 2), &im.BoxImage);
}

TEST_F(LayoutTest, BoxesAreReloadedOnlyForANewWidth) {
    PageImages& im = g_settings.images;
    StretchBoxImage(456);
    ASSERT_EQ(im.BoxImage.width, 456);
    ASSERT_EQ(im.FirstBoxImage.width, 456);
    ASSERT_EQ(im.LastBoxImage.width, 456);
    // The edges stay as in the file, the middle column repeats.
    Image file;
    ASSERT_TRUE(LoadImageFile(file, g_settings.display, u"\\Program Files\\Veyra\\gfx\\stbox.png",
                              FitNone, 0, 0, FALSE));
    // Samples a row half way down, at both ends and at column 200, which has to show the file's
    // middle column. The alpha check reads the top row instead.
    const LONG y = file.height / 2, split = file.width / 2;
    EXPECT_EQ(im.BoxImage.pixels[y * 456], file.pixels[y * file.width]);
    EXPECT_EQ(im.BoxImage.pixels[y * 456 + 455], file.pixels[y * file.width + file.width - 1]);
    EXPECT_EQ(im.BoxImage.pixels[y * 456 + 200], file.pixels[y * file.width + split]);
    EXPECT_EQ(im.BoxImage.alpha[455], file.alpha[file.width - 1]);

    // With the file gone, a load that is tried can be told from one that is skipped: trying leaves
    // the width at 0, skipping leaves it at 456.
    std::filesystem::remove(InstallFolder(phone.phone) + "/gfx/stbox.png");
    StretchBoxImage(456);
    EXPECT_EQ(im.BoxImage.width, 456) << "the same width: nothing reloaded";
    StretchBoxImage(300);
    EXPECT_EQ(im.BoxImage.width, 0) << "a new width reloads the missing file";
    // The three boxes load one by one, so the missing file does not keep the first box from its
    // new width.
    EXPECT_EQ(im.FirstBoxImage.width, 300);
}

TEST_F(LayoutTest, TheTitleHasTwoLooks) {
    PageUiState& ui = g_settings.ui;
    const LONG top = ui.HalfScreenHeight;
    Image looks[2];
    for (BYTE shadow : {0, 1}) {
        // BuildMenuBackground draws the title into the picture, so the switch has to be set before
        // each build. looks[0] is the embossed title and looks[1] the shadowed one.
        g_store.TextShadowOn = shadow;
        ASSERT_EQ(BuildMenuBackground(), 1);
        CropImage(looks[shadow], g_settings.images.MenuBackground, 480, s(40), 0, top, 0);
    }
    // Both centred; the embossed one starts a row higher, the shadowed one is wider.
    auto extent = [&](const Image& look, const Image& plain, LONG* left, LONG* right,
                      LONG* first_row) {
        *left = 480, *right = -1, *first_row = -1;
        // The title's extent is found as the pixels that differ from the same band without a
        // title. Where none differ, the start values 480, -1 and -1 remain.
        for (LONG y = 0; y < look.height; y++)
            for (LONG x = 0; x < 480; x++)
                if (look.pixels[y * 480 + x] != plain.pixels[y * 480 + x]) {
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                    if (*first_row < 0) *first_row = y;
                }
    };
    // The band as the background's picture has it, without a title.
    Image plain, bg;
    ASSERT_TRUE(LoadImageFile(bg, g_settings.display, u"\\Program Files\\Veyra\\gfx\\stbg.png",
                              FitNone, 0, 0, FALSE));
    // The plain picture is stretched to the size of the built background. At another height its
    // rows would not line up with the band, and the background itself would count as title.
    ASSERT_TRUE(
        ResizeImage(plain, g_settings.display, bg, 480, g_settings.images.MenuBackground.height));
    Image plain_band;
    CropImage(plain_band, plain, 480, s(40), 0, top, 0);
    LONG l0, r0, f0, l1, r1, f1;
    extent(looks[0], plain_band, &l0, &r0, &f0);
    extent(looks[1], plain_band, &l1, &r1, &f1);
    // Needed before the centring checks: if no title was drawn, left + right would be 480 - 1 =
    // 479 and pass as centred.
    ASSERT_GE(r0, 0);
    ASSERT_GE(r1, 0);
    // A centred title has equal margins, so its first and last columns add up to about the width:
    // 100 and 379 give 479. The shadow widens one side, hence the looser limit for the second
    // look.
    EXPECT_NEAR(l0 + r0, 480, 4);
    EXPECT_NEAR(l1 + r1, 480, 6);
    EXPECT_GE(f0, s(18));
    EXPECT_GE(f1, s(19));
    EXPECT_LT(f0, f1 + 1);
    bool differ = false;
    for (LONG i = 0; i < 480 * s(40) && !differ; i++)
        differ = looks[0].pixels[i] != looks[1].pixels[i];
    EXPECT_TRUE(differ);
}

// A phone of 480 x 800 at 96 dpi: the theme's rows are 32 high, fifteen fit above the
// bar, and the first menu is laid out before it is built.
TEST(LayoutAt96Dpi, TheMenuFitsOnATallScreen) {
    std::string profile = TestMakeTempFolder("profile") + "/tall96.ini";
    {
        // The inner scope closes the stream, so the whole profile is written before
        // ScopedTestPhone is given its path.
        std::ofstream out(profile);
        out << "[screen]\nwidth = 480\nheight = 800\ndpi = 96\norientation = 0\n"
               "[system]\noem = Emulated Phone\nplatform = PocketPC\nos = 6.1\n"
               "[modules]\nddraw.dll = 1\nGX.dll = 0\nHTCAPI.dll = 0\n"
               "[battery]\npercent = 80\nac = 0\n[phone]\noperator = Emulated Mobile\n"
               "[leds]\ncount = 2\n"
               "[hardware]\nstylus_sensor = 0\nkeyboard = 0\ngsensor = 0\n";
    }
    ScopedTestPhone phone{profile, true};
    ASSERT_TRUE(phone.ok);
    // Without the fixture, the test does the setup itself. The pictures must be loaded before
    // ComputeSettingsLayout, which centres the buttons by their picture sizes, and the table must
    // be built before its rows are laid out.
    PrepareUi();
    LoadPageGraphics();
    LoadUiTexts();
    BuildSettingsTable();
    PageUiState& ui = g_settings.ui;
    ASSERT_EQ(ui.RowHeight, 32);
    ComputeSettingsLayout();
    ASSERT_EQ(BuildMenuBackground(), 1);
    EXPECT_EQ(ui.ScrollMin, 0);
    EXPECT_EQ(ui.MenuScrollMin, 0);
    EXPECT_EQ(ui.ScrollBarLength, 0);
    // The rows take 15 * 32 = 480, and a screen more would be 1280, but a menu that fits gets the
    // two-screen minimum of 1600.
    EXPECT_EQ(g_settings.images.MenuBackground.height, 2 * 800);
}

// Passes on the result of the LayoutHighDpiCopy tests, which repeat the same tables at the larger
// scale.
TEST(LayoutHighDpi, TheTablesHoldAt192Dpi) {
    EXPECT_TRUE(RunAtHighDpi("LayoutHighDpiCopy.*"));
}

class LayoutHighDpiCopy : public DrawTest {
    void SetUp() override {
        // The guard stands before DrawTest::SetUp so that it is reached before any of the
        // fixture's own setup.
        REQUIRE_HIGH_DPI_COPY();
        DrawTest::SetUp();
    }
};

TEST_F(LayoutHighDpiCopy, Metrics) {
    CheckLayoutTable();
}

TEST_F(LayoutHighDpiCopy, MenuAndPhonePage) {
    // The menu goes first, while its limits are the current ones; the Phone page then replaces
    // ScrollMin with its own -345.
    CheckScrollingMenu();
    CheckPhonePage();
    // 800 - 40 * 2: this shows that the scale really is two here, which the menu's figures alone
    // would not.
    EXPECT_EQ(g_settings.ui.BottomBarTop, 720);
}

} // namespace
