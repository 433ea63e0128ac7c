// The status bar: the operator's text and logo, the battery fill, the icons laid out from
// the battery, the data class, the clock and the bar's fade.
#include "browser_fixture.h"

#include "common/scale.h"

#include <algorithm>
#include <filesystem>

namespace {

// Sets registry values, battery levels or window messages and checks what the status bar makes of
// them, in the shared g and in the pixels drawn. Expected positions go through s, so the same
// numbers follow the screen's dpi. The tests that judge the back buffer clear it and draw the bar
// anew before each look, since a leftover of the previous frame would count as drawn.
constexpr LPCWSTR PHONE = u"System\\State\\Phone";

class StatusTest : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        Open();
    }
    LONG s(LONG n) { return ScaleForDpi(n); }
    std::string Gfx(const std::string& name) { return PhoneInstall(phone.phone) + "/gfx/" + name; }
    void SetOperator(LPCWSTR name) {
        RegistrySetString(HKEY_LOCAL_MACHINE, PHONE, u"Current Operator Name", name);
    }
    // The operator image has the logo's size.
    bool LogoShown() {
        // Compares sizes and not pixels, so MeasureLogo must have run before; with no image the
        // width of 0 fails first.
        SIZE op = GetImageSize(g.images.OperatorImage);
        return op.cx > 0 && op.cx == logo_width && op.cy == logo_height;
    }
    LONG logo_width = 0, logo_height = 0;
    void MeasureLogo(LPCWSTR phone_path) {
        Image logo;
        ASSERT_TRUE(LoadImageFile(logo, g.display, phone_path, FitNone, 0, 0, FALSE));
        logo_width = logo.width;
        logo_height = logo.height;
    }
};

TEST_F(StatusTest, OperatorTexts) {
    struct Case {
        LPCWSTR name; // null: no name in the registry
        DWORD status;
        BYTE connection;
        std::u16string text;
        LONG x;
    };
    // Spaces around a name go. 13 characters are shortened to 10 and three dots; with
    // StatusIcons[4] set, the 10 of "Ten Chars!" become 7 and three dots. The missing name gives a
    // text that starts at s(1), where the others start at s(22).
    const Case cases[] = {
        {u"  Operator  ", 0, 0, u"Operator", s(22)},
        {u"Thirteen Char", 0, 0, u"Thirteen C...", s(22)},
        {u"Ten Chars!", 0, 7, u"Ten Cha...", s(22)},
        {u"Ten Chars!", 0, 0, u"Ten Chars!", s(22)},
        {nullptr, 0, 0, u"No Service", s(1)},
        {u"..\\stflight", 0, 0, u"..\\stflight", s(22)},
        {u"a/b", 0, 0, u"a/b", s(22)},
        {u"c:x", 0, 0, u"c:x", s(22)},
    };
    for (const Case& c : cases) {
        if (c.name)
            SetOperator(c.name);
        else
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, PHONE);
        // Written after the name, because deleting the key above takes the status with it.
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, PHONE, u"Status", c.status);
        g.StatusIcons[4] = c.connection;
        UpdateOperatorText();
        std::string name = c.name ? std::string(c.name, c.name + wcslen(c.name)) : "none";
        EXPECT_EQ(Str(g.OperatorText), c.text) << name;
        EXPECT_EQ(g.OperatorX, c.x) << name;
        EXPECT_GT(GetImageSize(g.images.OperatorImage).cx, 0) << name;
    }
}

TEST_F(StatusTest, LogosReplaceTheText) {
    // Flight mode with the theme's picture, then without it.
    MeasureLogo(u"\\Program Files\\Veyra\\gfx\\stflight.png");
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, PHONE, u"Status", 0x10);
    UpdateOperatorText();
    EXPECT_TRUE(LogoShown());
    EXPECT_EQ(g.OperatorX, s(1));
    // With the picture out of the way the text has to appear. It is put back afterwards because
    // the operator's logo below is a copy of it.
    std::filesystem::rename(Gfx("stflight.png"), Gfx("stflight.off"));
    UpdateOperatorText();
    EXPECT_EQ(Str(g.OperatorText), u"Flight Mode");
    std::filesystem::rename(Gfx("stflight.off"), Gfx("stflight.png"));

    // A logo named after the operator; a name that climbs out of the folder gets its text.
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, PHONE, u"Status", 0);
    std::filesystem::create_directories(Gfx("operator"));
    std::filesystem::copy_file(Gfx("stflight.png"), Gfx("operator/Logo Net.png"));
    SetOperator(u" Logo Net ");
    UpdateOperatorText();
    EXPECT_TRUE(LogoShown());
    // Taken as a path from the operator folder, this would reach gfx/stflight.png, which exists
    // and has the measured size, so LogoShown would be true.
    SetOperator(u"..\\stflight");
    UpdateOperatorText();
    EXPECT_FALSE(LogoShown());
}

TEST_F(StatusTest, BatteryFillAndChargeMark) {
    struct Case {
        BYTE level, power;
        LONG width; // 0: nothing drawn
        bool low;
    };
    // The fill is (level + 2) * s(8) / 50 in whole numbers. With s(8) = 8, 20 % gives 176 / 50 = 3
    // columns, 100 % gives 816 / 50 = 16, and 0 % gives 16 / 50 = 0, nothing drawn. 101 is no
    // level and draws nothing either.
    const Case cases[] = {
        {0, 0, (2 * s(8)) / 50, true},      {20, 0, (22 * s(8)) / 50, true},
        {21, 0, (23 * s(8)) / 50, false},   {80, 0, (82 * s(8)) / 50, false},
        {100, 1, (102 * s(8)) / 50, false}, {101, 0, 0, false},
    };
    // The columns right of the fill's start that differ from a frame with no level.
    auto drawn_columns = [&](BYTE level, BYTE power, std::vector<WORD>& rows) {
        SetBattery(level, power);
        ClearBackBuffer(g.display, 0);
        DrawBrowserStatusBar();
        rows.clear();
        for (LONG y = s(4); y < s(12); y++)
            for (LONG x = g.layout.BatteryFillX; x < g.ScreenWidth; x++)
                rows.push_back(LogicalPixel(g.display, x, y));
    };
    std::vector<WORD> none, with;
    // 101 draws no fill, so this frame is the bare bar that the others are compared with.
    drawn_columns(101, 0, none);
    // Length of a collected row: i % span below is the column counted from the fill's start.
    LONG span = g.ScreenWidth - g.layout.BatteryFillX;
    for (const Case& c : cases) {
        drawn_columns(c.level, 0, with);
        EXPECT_EQ(g.BatteryState, 0);
        LONG rightmost = -1;
        for (size_t i = 0; i < with.size(); i++)
            if (with[i] != none[i]) rightmost = std::max(rightmost, (LONG)(i % span));
        EXPECT_EQ(rightmost >= 0, c.width > 0) << (int)c.level;
        EXPECT_LT(rightmost, c.width) << (int)c.level;
        SetBattery(c.level, c.power);
        EXPECT_EQ(g.BatteryState, c.level == 100 && c.power == 1 ? 2 : c.power);
    }
    // The low rows from 20 % down: the same width draws other pixels at 20 % than at 21 %.
    std::vector<WORD> low, normal;
    // With s(8) = 8 both fills are 3 wide, 176 / 50 and 184 / 50, so the width cannot be what
    // differs.
    drawn_columns(20, 0, low);
    drawn_columns(21, 0, normal);
    EXPECT_NE(low, normal);
    // On power the charge mark; at 100 % its second frame (99 % fills as wide).
    std::vector<WORD> full_on_power, almost_on_power, full_on_battery;
    drawn_columns(100, 1, full_on_power);
    drawn_columns(99, 1, almost_on_power);
    drawn_columns(100, 0, full_on_battery);
    // Shows that 99 % and 100 % fill the same width, so the difference between their frames lies
    // in the mark.
    EXPECT_EQ((102 * s(8)) / 50, (101 * s(8)) / 50);
    EXPECT_NE(full_on_power, full_on_battery);
    EXPECT_NE(full_on_power, almost_on_power);
}

TEST_F(StatusTest, IconsAreLaidRightToLeftFromTheBattery) {
    const BYTE codes[4] = {2, 4, 5, 9};
    for (int i = 0; i < 4; i++)
        g.StatusIcons[i] = codes[i];
    LONG xs[4];
    StatusIconPositions(xs);
    LONG right = g.layout.BatteryX + s(1);
    for (int i = 0; i < 4; i++) {
        // An icon's left edge is the current right edge less a gap and the icon's width, doubled
        // at high dpi. With s(1) = 1 and a width of 10 it lies 11 to the left.
        EXPECT_EQ(xs[i], right - ((s(1) + StatusIconTable[codes[i]].width) << (BYTE)IsHighDpi));
        // Drawn s(width) wide: never over the one to its right.
        EXPECT_LE(xs[i] + s(StatusIconTable[codes[i]].width), right);
        right = xs[i];
    }
    g.StatusIcons[1] = 0;
    StatusIconPositions(xs);
    EXPECT_EQ(xs[1], NO_ICON);
}

TEST_F(StatusTest, HardwareValuesAndTheDataClass) {
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Headset", 0x01);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", 0x05);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Wifi", 2);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count", 1);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, PHONE, u"Cellular System Connected", 0x24);
    ReadHardwareIcons();
    EXPECT_EQ(g.StatusIcons[1], 4);
    EXPECT_EQ(g.StatusIcons[2], 5);
    EXPECT_EQ(g.StatusIcons[3], 9); // Bluetooth's 0x04 wins over the wired headset
    EXPECT_EQ(g.StatusIcons[4], 7);
    EXPECT_EQ(g.DataClass, 6);
    // From here the values come with the messages: the registry still holds the headset bit, yet
    // the 0 sent below clears the icon.
    Send(WM_CHANGE_BT_MSHEADPHONE, 0x10);
    EXPECT_EQ(g.StatusIcons[3], 8);
    Send(WM_CHANGE_HEADPHONE, 0);
    EXPECT_EQ(g.StatusIcons[3], 0);
    Send(WM_CHANGE_SN_PHONESIGNALSTRENGTH, 40);
    EXPECT_EQ(g.SignalBars, 2);
}

TEST_F(StatusTest, TheClockIsRenderedOnlyWhenItsTextChanges) {
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TimeFormat", u"");
    UpdateClockText();
    ASSERT_GT(GetImageSize(g.images.ClockImage).cx, 0);
    // A rendering is seen by the image's pixels being made anew.
    WORD* before = g.images.ClockImage.pixels;
    // XOR with a value other than 0 always changes the pixel. The mark lasts as long as the image
    // is not rendered again.
    g.images.ClockImage.pixels[0] ^= 0x1234;
    WORD changed = g.images.ClockImage.pixels[0];
    UpdateClockText();
    EXPECT_EQ(g.images.ClockImage.pixels, before);
    EXPECT_EQ(g.images.ClockImage.pixels[0], changed);
    // Makes the kept text differ from the time, which forces a rendering that wipes the mark.
    g.ClockText[0] = u'#';
    UpdateClockText();
    EXPECT_NE(g.images.ClockImage.pixels[0], changed);
}

TEST_F(StatusTest, TheBarStaysThreeFramesAfterItWasHidden) {
    for (int i = 0; i < 3; i++)
        DrawBrowserStatusBar();
    EXPECT_EQ(g.StatusBarCounter, 15);
    g.StatusBarShown = 0;
    int drawn = 0;
    for (int i = 0; i < 6; i++) {
        ClearBackBuffer(g.display, 0);
        DrawBrowserStatusBar();
        if (LogicalPixel(g.display, 5, 1) != 0) drawn++;
    }
    EXPECT_EQ(drawn, 3);
}

} // namespace
