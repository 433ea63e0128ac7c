// What the settings program shows on the default phone (480 x 800, 192 dpi): the menu
// sliding in frame by frame, the menu at rest with its status bar, boxes, arrows and
// bottom bar, the status bar following the phone, a turn of the screen, and the credit
// line as the only thing that moves.
#include "screen_checks.h"
#include "settings_phone.h"
#include "test_screen.h"
#include "image_read.h"
#include "protocol/protocol.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

int Distance(uint16_t a, uint16_t b) {
    return std::abs((a >> 11) - (b >> 11)) + std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) / 2 +
           std::abs((a & 31) - (b & 31));
}

// The first row at or below from where the column x steps sharply from the row above.
int EdgeBelow(const Shot& s, int x, int from) {
    for (int y = std::max(from, 1); y < s.height; y++)
        if (Distance(s.at(x, y), s.at(x, y - 1)) > 6) return y;
    return -1;
}

// The places come from the program's own layout code run on the phone (settings_places).
struct SettingsScreen {
    SettingsPhone sp;
    TestPhone& p = sp.phone;
    SettingsPlaces places;
    std::string gfx;
    int W = 0, H = 0, k = 1, status_bar = 0, first_row = 0, row = 0, box_x = 0, bottom_bar = 0;
    int credit_top = 0;
    explicit SettingsScreen() {
        EXPECT_TRUE(sp.ok());
        EXPECT_TRUE(sp.ok() && places.Load(p));
        gfx = InstallDir(p) + "/gfx/";
        W = places.width;
        H = places.height;
        k = places.scale;
        status_bar = places.status_bar;
        first_row = 40 * k; // the menu's first box, the menu at its top
        row = places.row_height;
        box_x = places.side_margin / 2;
        bottom_bar = places.bottom_bar_top;
        credit_top = places.ticker_y;
    }
    int s(int n) const { return n * k; }
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    // One frame of the slide-in: the clock stepped by 50 ms and the next frame shown.
    bool SlideFrame() {
        uint32_t before = ScreenFramesPresented();
        if (!Ctl({"clock", "advance", "50"})) return false;
        return WaitFor([&] { return ScreenFramesPresented() > before; }, 10000);
    }
    // A screen that stays the same above the credit line from one look to the next.
    bool Still(Shot& shot, int rows = -1) {
        if (rows < 0) rows = credit_top;
        Shot last;
        return WaitFor(
            [&] {
                if (!TakeShot(p, shot)) return false;
                bool same =
                    last.pixels.size() == shot.pixels.size() &&
                    std::equal(shot.pixels.begin(), shot.pixels.begin() + (size_t)rows * shot.width,
                               last.pixels.begin());
                last = shot;
                return same;
            },
            10000);
    }
    int SignalBars(const Shot& shot) {
        int n = 0;
        // A lit bar reaches above the unlit stubs' top, s(11).
        for (int bar = 0; bar < 5; bar++) {
            int x = s(1 + bar * 4), y = s(11) - 1;
            n += shot.at(x, y) != shot.at(x + s(3), y);
        }
        return n;
    }
};

TEST(SettingsScreen, TheMenuSlidesInAndComesToRest) {
    SettingsScreen ss;
    ASSERT_FALSE(::testing::Test::HasFailure());
    TestPhone& p = ss.p;
    const int W = ss.W, H = ss.H;
    ASSERT_TRUE(ss.Ctl({"clock", "freeze"}));
    uint32_t before = ScreenFramesPresented();
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitFor([&] { return ScreenFramesPresented() > before; }, 10000));
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(ss.SlideFrame()) << i;
    // Four frames of 50 ms: the page stands half a screen below its place.
    Shot shot;
    ASSERT_TRUE(ss.Still(shot));
    const int sliding_edge = EdgeBelow(shot, 30, H / 2 + 2);

    for (int i = 4; i < 16; i++)
        ASSERT_TRUE(ss.SlideFrame()) << i;
    ASSERT_TRUE(ss.Ctl({"clock", "advance", "50"})); // the last frame's 50 ms
    ASSERT_TRUE(WaitForSettingsReady(p));
    ASSERT_TRUE(ss.Still(shot));
    ASSERT_EQ(shot.width, W);
    ASSERT_EQ(shot.height, H);
    const int resting_edge = EdgeBelow(shot, 30, ss.status_bar + 2);
    EXPECT_NEAR(resting_edge, ss.first_row, 3) << "the first box's top";
    EXPECT_NEAR(sliding_edge, resting_edge + H / 2, 3);

    // The status band and its line.
    EXPECT_EQ(shot.at(150, 0), Rgb565(240, 240, 240));
    EXPECT_EQ(shot.at(150, ss.status_bar), Rgb565(170, 170, 170));
    // The first box at its place, the arrows in each row above the bottom bar.
    PictureCheck box;
    box.png = ss.gfx + "stfirstbox.png";
    box.x = ss.box_x;
    box.y = ss.first_row;
    box.width = 20; // its left edge, as in the file
    box.clear = false;
    EXPECT_EQ(CheckPicture(shot, box), "");
    theme::DecodedImage arrow;
    std::string error;
    ASSERT_TRUE(theme::read_png(ss.gfx + "starrow.png", arrow, error)) << error;
    const int rh = ss.row;
    for (int row = 0; ss.first_row + (row + 1) * rh <= ss.bottom_bar; row++) {
        PictureCheck a;
        a.png = ss.gfx + "starrow.png";
        a.x = W - ss.s(16) - arrow.width;
        a.y = ss.first_row + row * rh + (rh - arrow.height) / 2;
        a.clear = false;
        EXPECT_EQ(CheckPicture(shot, a), "") << "row " << row;
    }
    // The bottom bar: exit at full alpha, back dimmed on the menu.
    EXPECT_NE(shot.at(1, ss.bottom_bar), shot.at(1, ss.bottom_bar - 1));
    theme::DecodedImage back;
    ASSERT_TRUE(theme::read_png(ss.gfx + "sback.png", back, error)) << error;
    PictureCheck e;
    e.png = ss.gfx + "exit.png";
    e.x = ss.places.exit_x;
    e.y = ss.places.exit_y;
    e.height = ss.credit_top - e.y; // the credit line runs over its lower rows
    e.clear = false;
    EXPECT_EQ(CheckPicture(shot, e), "");
    const int bx = ss.places.back_x, by = ss.places.back_y;
    int opaque = 0, nearer_bar = 0;
    for (int y = 0; y < back.height; y++)
        for (int x = 0; x < back.width; x++) {
            const uint8_t* px = back.pixel(x, y);
            if (px[3] != 255 || bx + x < 0 || by + y >= ss.credit_top) continue;
            uint16_t picture = Rgb565(px[0], px[1], px[2]);
            uint16_t seen = shot.at(bx + x, by + y);
            uint16_t bar = shot.at(1, by + y);
            opaque++;
            nearer_bar += Distance(seen, bar) < Distance(seen, picture);
        }
    ASSERT_GT(opaque, 0);
    EXPECT_GT(nearer_bar, opaque * 9 / 10);
}

TEST(SettingsScreen, TheStatusBarFollowsThePhone) {
    SettingsScreen ss;
    ASSERT_FALSE(::testing::Test::HasFailure());
    TestPhone& p = ss.p;
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    Shot shot;
    ASSERT_TRUE(ss.Ctl({"state", "set", "signal", "50"}));
    EXPECT_TRUE(WaitFor([&] { return TakeShot(p, shot) && ss.SignalBars(shot) == 2; }));

    // A low battery: the fill (5 px for 15 % at 192 dpi) comes from the strip's low row; the
    // service's power thread posts the level to its clients.
    const int status_bar = ss.status_bar, W = ss.W;
    ASSERT_TRUE(ss.Still(shot, status_bar));
    const Shot full = shot; // 80 %
    ASSERT_TRUE(ss.Ctl({"battery", "15"}));
    PictureCheck fill;
    fill.png = ss.gfx + "stsystem.png";
    fill.x = W - ss.s(19);
    fill.y = ss.s(4);
    fill.source_x = ss.s(132);
    fill.source_y = ss.s(8);
    fill.width = (15 + 2) * ss.s(8) / 50;
    fill.height = ss.s(8);
    fill.clear = false;
    const int past_fill = fill.x + ss.s(5);
    EXPECT_TRUE(WaitFor([&] {
        return TakeShot(p, shot) && CheckPicture(shot, fill) == "" &&
               shot.at(past_fill, ss.s(8)) != full.at(past_fill, ss.s(8));
    })) << CheckPicture(shot, fill);

    // Radio off: the flight picture where the operator and the bars stood; its clear pixels
    // show the band, so no bar is drawn over it.
    theme::DecodedImage flight;
    std::string error;
    ASSERT_TRUE(theme::read_png(ss.gfx + "stflight.png", flight, error)) << error;
    PictureCheck plane;
    plane.png = ss.gfx + "stflight.png";
    plane.x = ss.s(1);
    plane.y = (status_bar - flight.height) / 2;
    plane.background = Rgb565(240, 240, 240);
    ASSERT_TRUE(ss.Ctl({"state", "set", "phone-status", "16"}));
    EXPECT_TRUE(WaitFor([&] { return TakeShot(p, shot) && CheckPicture(shot, plane) == ""; }))
        << CheckPicture(shot, plane);

    // Without the picture in the theme: the "Flight Mode" text in its place, its key pixels
    // the band's (no bars).
    std::filesystem::remove(plane.png);
    ASSERT_TRUE(ss.Ctl({"state", "set", "phone-status", "0"}));
    EXPECT_TRUE(WaitFor([&] { return TakeShot(p, shot) && CheckPicture(shot, plane) != ""; }));
    ASSERT_TRUE(ss.Ctl({"state", "set", "phone-status", "16"}));
    TextCheck text;
    text.text = u"Flight Mode";
    text.height = ss.s(13);
    text.colour = 0x050505;
    text.x = ss.s(1);
    text.y = (status_bar - TextSize(text).second) / 2;
    text.background = Rgb565(240, 240, 240);
    EXPECT_TRUE(WaitFor([&] { return TakeShot(p, shot) && CheckText(shot, text) == ""; }))
        << CheckText(shot, text);
}

TEST(SettingsScreen, ATurnLaysTheMenuOutAgain) {
    SettingsScreen ss;
    ASSERT_FALSE(::testing::Test::HasFailure());
    TestPhone& p = ss.p;
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    ASSERT_TRUE(ss.Ctl({"rotate", "90"}));
    Shot shot;
    // The boxes stretched to the new width less the margin: their right edge at
    // SideMargin / 2 + 776.
    const int wide = ss.H, edge = ss.box_x + wide - ss.places.side_margin;
    const int y = ss.first_row + ss.row / 2;
    EXPECT_TRUE(WaitFor([&] {
        return TakeShot(p, shot) && shot.width == wide &&
               shot.at(edge - 1, y) != shot.at(edge + 2, y);
    }));
    RECT r{};
    EXPECT_TRUE(WaitFor([&] {
        HWND bar = FindWindowW(u"HHTaskBar", nullptr);
        return bar && GetWindowRect(bar, &r) && r.bottom <= 0;
    })) << "the task bar moved away again";
}

TEST(SettingsScreen, OnlyTheCreditLineAndTheClockMove) {
    SettingsScreen ss;
    ASSERT_FALSE(::testing::Test::HasFailure());
    TestPhone& p = ss.p;
    const int W = ss.W, H = ss.H;
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    ASSERT_TRUE(ss.Ctl({"clock", "freeze"}));
    // The credit line stands still for its first 100 pixels of travel: step the clock
    // until it moves from one frame to the next.
    Shot first, second;
    ASSERT_TRUE(TakeShot(p, first));
    auto ticker_moves = [&] {
        if (!TakeShot(p, second)) return false;
        bool moved =
            !std::equal(second.pixels.begin() + (size_t)ss.credit_top * W, second.pixels.end(),
                        first.pixels.begin() + (size_t)ss.credit_top * W);
        first = second;
        return moved;
    };
    ASSERT_TRUE(StepFramesUntil(p, ticker_moves, 400));
    ASSERT_TRUE(ss.Still(first));
    ASSERT_TRUE(ss.Ctl({"clock", "advance", "1000"}));
    uint32_t before = ScreenFramesPresented();
    ASSERT_TRUE(ss.Ctl({"clock", "advance", "60"}));
    // One frame after the step is enough: the one the long step drew may already be in.
    ASSERT_TRUE(WaitFor([&] { return ScreenFramesPresented() > before; }));
    ASSERT_TRUE(TakeShot(p, second));
    bool ticker_moved = false;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (first.at(x, y) == second.at(x, y)) continue;
            if (y >= ss.credit_top) {
                ticker_moved = true;
                continue;
            }
            bool clock = y < ss.status_bar && x > W / 2 - ss.s(30) && x < W / 2 + ss.s(30);
            EXPECT_TRUE(clock) << "changed at " << x << ", " << y;
            if (!clock) return;
        }
    EXPECT_TRUE(ticker_moved);
}

} // namespace
