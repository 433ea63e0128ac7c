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

namespace {

// The places of the default phone: design lengths doubled.
constexpr int W = 480, H = 800;
constexpr int STATUS_BAR = 32, FIRST_ROW = 80, ROW = 65, BOX_X = 12, BOTTOM_BAR = 720;
constexpr int CREDIT_TOP = H - 26;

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

struct SettingsScreen {
    SettingsPhone sp;
    TestPhone& p = sp.phone;
    std::string gfx;
    explicit SettingsScreen() {
        EXPECT_TRUE(sp.ok());
        gfx = InstallDir(p) + "/gfx/";
    }
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    // One frame of the slide-in: the clock stepped by 50 ms and the next frame shown.
    bool SlideFrame() {
        uint32_t before = ScreenFramesPresented();
        if (!Ctl({"clock", "advance", "50"})) return false;
        return WaitFor([&] { return ScreenFramesPresented() > before; }, 10000);
    }
    // A screen that stays the same above the credit line from one look to the next.
    bool Still(Shot& shot, int rows = CREDIT_TOP) {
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
    int SignalBars(const Shot& s) {
        int n = 0;
        for (int k = 0; k < 5; k++) {
            int x = 2 + k * 8;
            n += s.at(x, 21) != s.at(x + 6, 21);
        }
        return n;
    }
};

TEST(SettingsScreen, TheMenuSlidesInAndComesToRest) {
    SettingsScreen ss;
    ASSERT_FALSE(::testing::Test::HasFailure());
    TestPhone& p = ss.p;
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
    const int resting_edge = EdgeBelow(shot, 30, STATUS_BAR + 2);
    EXPECT_NEAR(resting_edge, FIRST_ROW, 3) << "the first box's top";
    EXPECT_NEAR(sliding_edge, resting_edge + H / 2, 3);

    // The status band and its line.
    EXPECT_EQ(shot.at(150, 0), Rgb565(240, 240, 240));
    EXPECT_EQ(shot.at(150, STATUS_BAR), Rgb565(170, 170, 170));
    // The first box at its place, the arrows in each row above the bottom bar.
    PictureCheck box;
    box.png = ss.gfx + "stfirstbox.png";
    box.x = BOX_X;
    box.y = FIRST_ROW;
    box.width = 20; // its left edge, as in the file
    box.clear = false;
    EXPECT_EQ(CheckPicture(shot, box), "");
    theme::DecodedImage arrow;
    std::string error;
    ASSERT_TRUE(theme::read_png(ss.gfx + "starrow.png", arrow, error)) << error;
    for (int row = 0; FIRST_ROW + (row + 1) * ROW <= BOTTOM_BAR; row++) {
        PictureCheck a;
        a.png = ss.gfx + "starrow.png";
        a.x = W - 32 - arrow.width;
        a.y = FIRST_ROW + row * ROW + (ROW - arrow.height) / 2;
        a.clear = false;
        EXPECT_EQ(CheckPicture(shot, a), "") << "row " << row;
    }
    // The bottom bar: exit at full alpha, back dimmed on the menu.
    EXPECT_NE(shot.at(1, BOTTOM_BAR), shot.at(1, BOTTOM_BAR - 1));
    theme::DecodedImage exit, back;
    ASSERT_TRUE(theme::read_png(ss.gfx + "exit.png", exit, error)) << error;
    ASSERT_TRUE(theme::read_png(ss.gfx + "sback.png", back, error)) << error;
    const int cell = (W + 40) / 4;
    PictureCheck e;
    e.png = ss.gfx + "exit.png";
    e.x = W + 20 - cell + (cell - exit.width) / 2;
    e.y = (80 - exit.height) / 2 + BOTTOM_BAR;
    e.height = CREDIT_TOP - e.y; // the credit line runs over its lower rows
    e.clear = false;
    EXPECT_EQ(CheckPicture(shot, e), "");
    const int bx = (cell - back.width) / 2 - 20, by = (80 - back.height) / 2 + BOTTOM_BAR;
    int opaque = 0, nearer_bar = 0;
    for (int y = 0; y < back.height; y++)
        for (int x = 0; x < back.width; x++) {
            const uint8_t* px = back.pixel(x, y);
            if (px[3] != 255 || bx + x < 0 || by + y >= CREDIT_TOP) continue;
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

    // A low battery: the fill (5 px for 15 %) comes from the strip's low row. The service
    // posts the level to its clients as its power handler sees it; until that handler is
    // built the test posts what it would.
    ASSERT_TRUE(ss.Still(shot, STATUS_BAR));
    const Shot full = shot; // 80 %: 26 px of fill
    ASSERT_TRUE(ss.Ctl({"battery", "15"}));
    HWND window = FindWindowW(u"VeyraSettings", u"VeyraSettings");
    ASSERT_NE(window, 0u);
    PostMessageW(window, WM_UpdateBattery, 15, 0);
    PictureCheck fill;
    fill.png = ss.gfx + "stsystem.png";
    fill.x = W - 38;
    fill.y = 8;
    fill.source_x = 264;
    fill.source_y = 16;
    fill.width = 5;
    fill.height = 16;
    fill.clear = false;
    const int past_fill = W - 38 + 10;
    EXPECT_TRUE(WaitFor([&] {
        return TakeShot(p, shot) && CheckPicture(shot, fill) == "" &&
               shot.at(past_fill, 16) != full.at(past_fill, 16);
    })) << CheckPicture(shot, fill);

    ASSERT_TRUE(ss.Still(shot, STATUS_BAR));
    const Shot before = shot;
    // Radio off: the flight mode picture and text where the bars and the operator stood.
    ASSERT_TRUE(ss.Ctl({"state", "set", "phone-status", "16"}));
    auto changed = [&] {
        if (!TakeShot(p, shot)) return 0;
        int n = 0;
        for (int y = 0; y < STATUS_BAR; y++)
            for (int x = 0; x < 150; x++)
                n += shot.at(x, y) != before.at(x, y);
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return changed() > 50; }));
}

TEST(SettingsScreen, ATurnLaysTheMenuOutAgain) {
    SettingsScreen ss;
    ASSERT_FALSE(::testing::Test::HasFailure());
    TestPhone& p = ss.p;
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    ASSERT_TRUE(ss.Ctl({"rotate", "90"}));
    Shot shot;
    // The boxes stretched to the new width less the margin: their right edge at 12 + 776.
    EXPECT_TRUE(WaitFor([&] {
        return TakeShot(p, shot) && shot.width == 800 &&
               shot.at(BOX_X + 776 - 1, FIRST_ROW + ROW / 2) !=
                   shot.at(BOX_X + 776 + 2, FIRST_ROW + ROW / 2);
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
            !std::equal(second.pixels.begin() + (size_t)CREDIT_TOP * W, second.pixels.end(),
                        first.pixels.begin() + (size_t)CREDIT_TOP * W);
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
            if (y >= CREDIT_TOP) {
                ticker_moved = true;
                continue;
            }
            bool clock = y < STATUS_BAR && x > W / 2 - 60 && x < W / 2 + 60;
            EXPECT_TRUE(clock) << "changed at " << x << ", " << y;
            if (!clock) return;
        }
    EXPECT_TRUE(ticker_moved);
}

} // namespace
