// The status bar drawn from its state: signal bars by the raw value, the operator's text,
// logo and flight-mode picture.
#include "ui_fixture.h"

#include "settings_shell.h"
#include "status_bar.h"

#include "common/scale.h"

#include <filesystem>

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
