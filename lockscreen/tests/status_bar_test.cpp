// The status bar on a memory display: signal bars, the operator line and its logo, the
// icons right to left, the headset cells and the battery bar, from the phone's registry.
#include "common/draw.h"
#include "lock_content.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "picture_files.h"
#include "registry/registry.h"
#include "registry/state.h"

#include <string>

namespace {

// The tests write the phone's state to its registry, or straight into g, run one update function
// and check the fields it filled, and often draw the bar and probe single pixels. Bar() starts the
// lock screen, loads graphics and strings, lays it out and then blanks the back buffer, so a pixel
// other than 0 was drawn by the test's own call. Values to be drawn must therefore be set after
// Bar(). Registry values stay from row to row, so each row writes all those it depends on.
struct StatusBar : PhoneTheme {
    LockGlobals& Bar() {
        LockGlobals& g = Start();
        LoadGraphics(g);
        LoadLangStrings(g);
        LayoutScreen(g);
        std::fill(g.display.back_buffer, g.display.back_buffer + 480 * 800, 0);
        return g;
    }
    static void SetPhone(LPCWSTR key, LPCWSTR name, DWORD value) {
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, name, value);
    }
    WORD At(LONG x, LONG y) { return LogicalPixel(g_lock.display, x, y); }
};

constexpr LPCWSTR kPhone = u"System\\State\\Phone";

// A missing key or value needs no handling, since the aim is only that no name is there
// afterwards.
void DeleteOperatorName() {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPhone, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, u"Current Operator Name");
    RegCloseKey(key);
}

TEST_F(StatusBar, SignalBarsFromTheRawStrength) {
    // The pairs sit on the edges: 14 gives no bar and 15 the first, 94 gives four and 95 the
    // fifth.
    const std::pair<BYTE, BYTE> rows[] = {{0, 0}, {14, 0}, {15, 1}, {94, 4}, {95, 5}, {100, 5}};
    for (auto [raw, bars] : rows) {
        SCOPED_TRACE((int)raw);
        LockGlobals& g = Bar();
        SetSignalLevel(g, raw);
        EXPECT_EQ(g.content.SignalLevel, bars);
        // The drawing takes its cue from OperatorX: at S(22) the bars are drawn, at S(1) they are
        // left out.
        g.status.OperatorX = S(22); // with service
        DrawStatusBarIcons(g);
        for (int i = 0; i < 5; i++) {
            // Bars are 3 design pixels wide and start every 4. The bottom row is lit for all five,
            // the rows above it only for counted bars, and each top is 2 design pixels higher than
            // the last: 10 for the first, 2 for the fifth.
            const LONG x = S(1) + i * S(4);
            EXPECT_NE(At(x, S(12) - 1), 0) << "every bar has its stub";
            EXPECT_EQ(At(x, S(11) - 1) != 0, i < bars) << "bar " << i;
            if (i < bars) {
                EXPECT_NE(At(x + S(3) - 1, S(10) - i * S(2)), 0) << "its top";
            }
            EXPECT_EQ(At(x + S(3), S(12) - 1), 0) << "3 design pixels wide";
        }
    }
    SetPhone(kPhone, u"Signal Strength Raw", 60);
    LockGlobals& g = Bar();
    ReadSignalStrength(g);
    EXPECT_EQ(g.content.SignalLevel, 3);
}

TEST_F(StatusBar, OperatorLine) {
    std::filesystem::create_directories(Gfx("operator"));
    WriteBytes(Gfx("operator/Kestrel Net.png"), PngBytes(SolidPicture(60, 20, 0xFF00FF00), true));
    WriteBytes(Install() + "/wallpaper.png", PngBytes(SolidPicture(70, 20, 0xFF00FF00), true));
    struct Row {
        const char* name;
        DWORD status;
        const char16_t* op; // nullptr: no name
        BYTE data;
        bool hide_flight;
        const char16_t* text;
        // S(22) leaves room for the bars, which end at 1 + 4 * 4 + 3 = 20 design pixels. Without
        // bars the text moves to S(1). A 15-character name is cut to 10 and three dots, or to 7
        // and three dots with a data icon.
        LONG x, logo_width;
        BYTE service;
    } rows[] = {
        {"15 characters", 0, u"Emulated Mobile", 0, false, u"Emulated M...", S(22), 0, 1},
        {"with a data connection", 0, u"Emulated Mobile", 7, false, u"Emulate...", S(22), 0, 1},
        {"12 stay", 0, u"ABCDEFGHIJKL", 0, false, u"ABCDEFGHIJKL", S(22), 0, 1},
        {"trimmed", 0, u"  Short  ", 0, false, u"Short", S(22), 0, 1},
        {"a logo", 0, u"Kestrel Net", 0, false, u"Kestrel Net", S(22), 60, 1},
        {"no logo from outside its folder", 0, u"..\\..\\wallpaper", 0, false, u"..\\..\\wall...",
         S(22), 0, 1},
        {"no name", 0, nullptr, 0, false, u"No Service", S(1), 0, 1},
        {"flight mode text", 0x10, u"Emulated Mobile", 0, true, u"Flight Mode", S(1), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetPhone(kPhone, u"Status", r.status);
        if (r.op)
            RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Current Operator Name", r.op);
        else
            DeleteOperatorName();
        std::unique_ptr<HiddenFile> hidden;
        // Hidden before Bar(), so neither the loading nor the update finds flight.png and the name
        // has to be rendered as text.
        if (r.hide_flight) hidden = std::make_unique<HiddenFile>(Gfx("flight.png"));
        LockGlobals& g = Bar();
        g.content.StatusIcons[4] = r.data;
        UpdateOperatorName(g);
        EXPECT_EQ(std::u16string(g.status.OperatorText), r.text);
        EXPECT_EQ(g.status.OperatorX, r.x);
        // A missing name alone leaves HasService at 1 although the text says No Service; only the
        // 0x10 status row clears it.
        EXPECT_EQ(g.status.HasService, r.service);
        if (r.logo_width) {
            EXPECT_EQ(g.status.OperatorImage.width, r.logo_width);
        } else {
            EXPECT_GT(g.status.OperatorImage.width, 0) << "the text rendered";
            EXPECT_NE(g.status.OperatorImage.width, 70) << "not the picture outside";
        }
        if (r.x == S(1)) {
            DrawStatusBarIcons(g);
            EXPECT_EQ(At(S(1), S(12) - 1), 0) << "no bars without service";
        }
    }
    // The same status with flight.png in place: the image must still be there, now without hiding
    // the file.
    SetPhone(kPhone, u"Status", 0x10);
    LockGlobals& g = Bar();
    UpdateOperatorName(g);
    EXPECT_GT(g.status.OperatorImage.width, 0) << "flight.png";
    EXPECT_EQ(g.status.HasService, 0);
    SetPhone(kPhone, u"Status", 0);
}

TEST_F(StatusBar, IconsRightToLeft) {
    // Cells: vibrate 18, Bluetooth 13, Wi-Fi 21, wired headset 17 design pixels wide.
    struct Row {
        BYTE icons[4];
        // An icon of 0 takes no room: in the second row the headset cell follows the vibrate cell
        // directly.
        std::vector<LONG> widths; // from the battery leftwards
    } rows[] = {{{3, 4, 5, 6}, {18, 13, 21, 17}}, {{3, 0, 0, 6}, {18, 17}}};
    for (const Row& r : rows) {
        LockGlobals& g = Bar();
        // A strip filled with one colour makes every cell solid, so its first and last columns can
        // be probed exactly.
        FlatImage(g.gfx.StatusStripImage, g.display, S(224), S(16), 0xFFFF);
        std::copy(r.icons, r.icons + 4, g.content.StatusIcons);
        g.content.BatteryPercent = 255; // no battery bar in the way
        DrawStatusBarIcons(g);
        LONG right = g.layout.StatusBatteryX;
        for (LONG w : r.widths) {
            // The gap is scaled twice, once inside and once outside. Where S doubles, an 18-wide
            // cell covers 36 pixels and the step is 40, which leaves 4 pixels between cells.
            right -= S(w + S(1));
            EXPECT_NE(At(right, 5), 0) << w;
            EXPECT_NE(At(right + S(w) - 1, 5), 0) << w;
            EXPECT_EQ(At(right + S(w), 5), 0) << "the gap right of the " << w << " cell";
            EXPECT_EQ(At(right - 1, 5), 0) << "the gap left of the " << w << " cell";
        }
    }
}

TEST_F(StatusBar, IconsFromTheRegistry) {
    const LPCWSTR hw = u"System\\State\\Hardware";
    struct Row {
        DWORD headset, bluetooth, wifi, connections, cellular, cfu;
        BYTE icons[5], data;
        // In the fourth row headset 0x11 gives icon 8, not the 6 of a plain 1. In the last,
        // Bluetooth 0x15 contains both 0x04 and 0x10, and the 9 of 0x04 wins. Wi-Fi shows its icon
        // for 2 but not for 1.
        bool diverted;
    } rows[] = {
        {1, 0, 0, 0, 0, 0, {0, 0, 0, 6, 0}, 0, false},
        {0, 0x04, 0, 0, 0, 0, {0, 0, 0, 9, 0}, 0, false},
        {0, 0x10, 0, 0, 0, 0, {0, 0, 0, 8, 0}, 0, false},
        {0x11, 0x01, 2, 0, 0, 0, {0, 4, 5, 8, 0}, 0, false},
        {0, 0x15, 1, 1, 0x08, 1, {0, 4, 0, 9, 7}, 4, true},
    };
    for (const Row& r : rows) {
        SetPhone(hw, u"Headset", r.headset);
        SetPhone(hw, u"Bluetooth", r.bluetooth);
        SetPhone(hw, u"Wifi", r.wifi);
        SetPhone(u"System\\State\\Connections", u"Count", r.connections);
        SetPhone(kPhone, u"Cellular System Connected", r.cellular);
        SetPhone(u"Drivers\\BuiltIn\\RIL", u"CFU_State", r.cfu);
        LockGlobals& g = Bar();
        UpdateStatusIcons(g);
        // Starts at 1 because entry 0 holds the sound profile, which these registry values do not
        // set.
        for (int i = 1; i < 5; i++)
            EXPECT_EQ(g.content.StatusIcons[i], r.icons[i]) << i << " of row " << r.headset;
        EXPECT_EQ(g.content.DataConnectionLevel, r.data);
        EXPECT_EQ(g.content.DivertedImage.width > 0, r.diverted);
    }
}

TEST_F(StatusBar, BatteryColourAndBar) {
    struct Row {
        BYTE percent, on_ac;
        BYTE r, gr, b;
        BYTE state, pulse;
        // The width is (percent + 2) * S(7) / 50 in whole pixels: where S(7) is 14, 80% gives 1148
        // / 50 = 22 and 100% gives 28. A percentage of 255 draws no bar. On AC power the green
        // wins even at 15%, while 20% on battery is red.
        LONG bar; // pixels of the bar
    } rows[] = {
        {80, 0, 230, 230, 230, 0, 29, (82 * S(7)) / 50},
        {20, 0, 230, 0, 0, 0, 29, (22 * S(7)) / 50},
        {15, 1, 0, 230, 20, 1, 32, (17 * S(7)) / 50},
        {100, 1, 0, 230, 20, 2, 32, (102 * S(7)) / 50},
        {255, 0, 230, 230, 230, 0, 29, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE((int)r.percent);
        LockGlobals& g = Bar();
        g.settings.ShowBattery = 0;
        UpdateBattery(g, r.percent, r.on_ac);
        EXPECT_EQ(g.status.BatteryBrush.colour, RgbToPixel(g.display, r.r, r.gr, r.b));
        EXPECT_EQ(g.content.OnAcPower, r.state);
        EXPECT_EQ(g.content.ChargePulse, r.pulse);
        DrawStatusBarIcons(g);
        const LONG x = g.layout.StatusRightX;
        if (r.bar) {
            EXPECT_NE(At(x + r.bar - 1, S(5)), 0);
        }
        EXPECT_EQ(At(x + r.bar, S(5)), 0) << "the bar ends there";
        EXPECT_EQ(At(x, S(11)), 0) << "rows 5 to 10 design pixels";
    }
}

TEST_F(StatusBar, DigitalBattery) {
    LockGlobals& g = Bar();
    g.settings.DigitalBattery = 1;
    FlatImage(g.gfx.StatusStripImage, g.display, S(224), S(16), 0xFFFF);
    UpdateBattery(g, 50, 0);
    // Copied now, because the next UpdateBattery call replaces the image.
    const LONG tall = g.status.BatteryTextImage.height;
    EXPECT_GT(g.status.BatteryTextImage.width, 0);
    UpdateBattery(g, 100, 0);
    EXPECT_LT(g.status.BatteryTextImage.height, tall) << "100% is drawn smaller";
    DrawStatusBarBand(g, 12);
    EXPECT_EQ(At(g.layout.StatusBatteryX + 2, 5), 0) << "no battery outline";
    g.content.ChargePulse = 32;
    DrawStatusBarIcons(g);
    const Image& text = g.status.BatteryTextImage;
    // Only some lit pixel is required, as the exact shapes depend on the font. The box is as wide
    // as the text and ends at column 480.
    int lit = 0;
    for (LONG y = S(2); y < S(2) + text.height; y++)
        for (LONG x = 480 - text.width; x < 480; x++)
            lit += At(x, y) != 0;
    EXPECT_GT(lit, 0) << "the percentage at the right edge";
}

} // namespace
