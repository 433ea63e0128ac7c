// The status bar drawn from its state: signal bars by the raw value, the operator's text,
// logo and flight-mode picture, and the battery.
#include "ui_fixture.h"

#include "settings_shell.h"
#include "status_bar.h"

#include "common/scale.h"

#include <filesystem>
#include <vector>

namespace {

constexpr LPCWSTR PHONE = u"System\\State\\Phone";

class StatusBarTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        LoadPageGraphics();
        LoadUiTexts();
        ComputeStatusBarLayout();
    }
    std::string Gfx(const std::string& name) { return InstallFolder(phone.phone) + "/gfx/" + name; }
    LONG s(LONG n) { return ScaleForDpi(n); }
    // The bars drawn full height: their pixel one row above the stubs' tops differs from
    // the bar background.
    int FullBars() {
        Display& d = g_settings.display;
        int n = 0;
        for (int k = 0; k < 5; k++) {
            LONG x = s(1) + k * s(4);
            if (LogicalPixel(d, x, s(11) - 1) != LogicalPixel(d, x + s(3), s(11) - 1)) n++;
        }
        return n;
    }
};

TEST_F(StatusBarTest, SignalBarsFollowTheRawValue) {
    RegistrySetString(HKEY_LOCAL_MACHINE, PHONE, u"Current Operator Name", u"Net");
    UpdateSettingsOperator();
    struct Case {
        BYTE raw, bars;
    };
    for (const Case& c : {Case{14, 0}, Case{15, 1}, Case{34, 1}, Case{35, 2}, Case{95, 5},
                          Case{100, 5}, Case{250, 5}}) {
        UpdateSignal(c.raw);
        EXPECT_EQ(g_settings.ui.SignalBars, c.bars) << (int)c.raw;
        DrawSettingsStatusBar();
        EXPECT_EQ(FullBars(), c.bars) << (int)c.raw;
    }
}

TEST_F(StatusBarTest, OperatorNamesAreShortenedAndNeverLeaveTheLogoFolder) {
    PageUiState& ui = g_settings.ui;
    RegistrySetString(HKEY_LOCAL_MACHINE, PHONE, u"Current Operator Name", u" Eighteen Char Net ");
    UpdateSettingsOperator();
    EXPECT_EQ(Str(ui.OperatorText), u"Eighteen C...");
    EXPECT_EQ(ui.OperatorX, s(22));
    ui.DataClass = 2;
    UpdateSettingsOperator();
    EXPECT_EQ(Str(ui.OperatorText), u"Eightee...");
    ui.DataClass = 0;

    // "..\x" would name gfx\x.png: it gets its text, not that picture.
    std::filesystem::copy_file(Gfx("stbox.png"), Gfx("x.png"));
    RegistrySetString(HKEY_LOCAL_MACHINE, PHONE, u"Current Operator Name", u"..\\x");
    UpdateSettingsOperator();
    EXPECT_EQ(Str(ui.OperatorText), u"..\\x");
    SIZE box = GetImageSize(g_settings.images.BoxImage);
    ASSERT_GT(box.cx, 0);
    SIZE op = GetImageSize(g_settings.images.OperatorImage);
    EXPECT_FALSE(op.cx == box.cx && op.cy == box.cy);

    std::filesystem::create_directories(Gfx("operator"));
    std::filesystem::copy_file(Gfx("stbox.png"), Gfx("operator/Logo Net.png"));
    RegistrySetString(HKEY_LOCAL_MACHINE, PHONE, u"Current Operator Name", u"Logo Net");
    UpdateSettingsOperator();
    op = GetImageSize(g_settings.images.OperatorImage);
    EXPECT_EQ(op.cx, box.cx);
    EXPECT_EQ(op.cy, box.cy);
    UpdateSignal(60);
    DrawSettingsStatusBar();
    EXPECT_GT(FullBars(), 0) << "the bars show beside a logo";

    // Flight mode: the theme's picture, or its text without one, where the bars would be.
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, PHONE, u"Status", 0x10);
    UpdateSettingsOperator();
    EXPECT_GT(GetImageSize(g_settings.images.OperatorImage).cx, 0);
    EXPECT_EQ(ui.OperatorX, ui.ScaledPixel); // where no bars are drawn
    std::filesystem::remove(Gfx("stflight.png"));
    UpdateSettingsOperator();
    EXPECT_EQ(Str(ui.OperatorText), u"Flight Mode");
    EXPECT_EQ(ui.OperatorX, ui.ScaledPixel);
}

} // namespace

namespace {

// The battery on a phone whose theme is drawn at the scale of the test process (96 dpi).
class BatteryTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone{"qvga", true};
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ASSERT_NE(GetImagingFactory(), nullptr);
        PrepareUi();
        MakeTestDisplay(g_settings.display, 240, 320);
        g_settings.ui.ScreenWidth = 240;
        g_settings.ui.ScreenHeight = 320;
        LoadPageGraphics();
        LoadUiTexts();
        ComputeStatusBarLayout();
        ASSERT_EQ(ScaleForDpi(1), 1);
    }
    WORD Drawn(LONG x, LONG y) { return LogicalPixel(g_settings.display, x, y); }
    // An opaque pixel of a picture, or false when it has none there.
    static bool Opaque(const Image& image, LONG x, LONG y, WORD* pixel) {
        if (x >= image.width || y >= image.height) return false;
        if (image.alpha && image.alpha[y * image.width + x] != AlphaOpaque) return false;
        *pixel = image.pixels[y * image.width + x];
        return true;
    }
};

TEST_F(BatteryTest, TheFillFollowsTheLevelAndTheMarkItsHalf) {
    PageUiState& ui = g_settings.ui;
    const Image& strip = g_settings.images.StatusIconStrip;
    const Image& mark = g_settings.images.ChargeMark;
    ASSERT_GT(ui.ChargeMarkHalfWidth, 0);
    struct Case {
        BYTE level;
        LONG row; // the strip's row the fill comes from, -1: no fill
    };
    for (const Case& c : {Case{100, 0}, Case{21, 0}, Case{20, 8}, Case{0, -1}}) {
        SCOPED_TRACE((int)c.level);
        SetBatteryState(101, 0); // nothing of the battery drawn
        DrawSettingsStatusBar();
        WORD under = Drawn(ui.BatteryLevelX, 5);
        SetBatteryState(c.level, 0);
        DrawSettingsStatusBar();
        WORD source = 0;
        if (c.row < 0) {
            EXPECT_EQ(Drawn(ui.BatteryLevelX, 5), under);
        } else {
            ASSERT_TRUE(Opaque(strip, 132, c.row + 1, &source));
            EXPECT_EQ(Drawn(ui.BatteryLevelX, 5), source);
        }
    }
    // The first opaque pixel of each half, drawn where the mark stands.
    for (BYTE level : {100, 99}) {
        SCOPED_TRACE((int)level);
        LONG half = level == 100 ? ui.ChargeMarkHalfWidth : 0;
        SetBatteryState(level, 1);
        DrawSettingsStatusBar();
        bool checked = false;
        for (LONG y = 0; y < mark.height && !checked; y++) {
            for (LONG x = 0; x < ui.ChargeMarkHalfWidth && !checked; x++) {
                WORD source = 0;
                if (!Opaque(mark, half + x, y, &source)) continue;
                EXPECT_EQ(Drawn(ui.BatteryLevelX + 2 + x, 4 + y), source);
                checked = true;
            }
        }
        EXPECT_TRUE(checked);
    }
}

TEST_F(BatteryTest, IconsStandLeftwardsFromTheBatteryInTheirSlotOrder) {
    PageUiState& ui = g_settings.ui;
    const BYTE codes[4] = {2, 4, 5, 6}; // profile, Bluetooth, Wi-Fi, headset
    auto snapshot = [&](LONG x, LONG width) {
        std::vector<WORD> pixels;
        for (LONG y = 0; y < ui.StatusBarHeight; y++)
            for (LONG i = 0; i < width; i++)
                pixels.push_back(Drawn(x + i, y));
        return pixels;
    };
    auto draw_first = [&](int n) {
        for (int i = 0; i < 4; i++)
            ui.StatusIcons[i] = i < n ? codes[i] : 0;
        DrawSettingsStatusBar();
    };
    LONG x = ui.BatteryIconX + ui.ScaledPixel;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        LONG width = StatusIconTable[codes[i]].width;
        x -= width + ui.ScaledPixel;
        draw_first(i + 1);
        std::vector<WORD> alone = snapshot(x, width);
        draw_first(0);
        EXPECT_NE(snapshot(x, width), alone) << "the icon is drawn there";
        draw_first(4);
        EXPECT_EQ(snapshot(x, width), alone);
    }
}

} // namespace
