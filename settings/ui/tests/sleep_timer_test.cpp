// The sleep-timer page in-process: the wheels' snapping, bounce and limits, the unit
// labels, Start with and without a time or a writable registry, and the wheel background
// on a short screen.
#include "window_fixture.h"

#include "layout.h"
#include "settings_ids.h"
#include "special_pages.h"
#include "status_bar.h"

#include "store_values.h"

#include "common/draw.h"
#include "common/scale.h"
#include "registry/registry.h"
#include "time/time.h"

#include <cstring>
#include <utility>
#include <vector>

void SettingsWindowTest::StopRegistryNotificationsForTest() {
    StopRegistryNotifications();
}

namespace {

class SleepTimerTest : public SettingsWindowTest {
  protected:
    SleepTimerPage& p = g_settings.special.sleep;
    LONG W = 0;
    void SetUp() override {
        SettingsWindowTest::SetUp();
        LoadPageGraphics();
        ComputeSettingsLayout();
        W = g_settings.ui.ScreenWidth;
    }
    void Ctl(const std::vector<std::string>& args) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, args), 0);
    }
    void Open() {
        ASSERT_TRUE(LoadSleepTimerGraphics());
        g_settings.ui.PageState = State_SleepTimer;
        ASSERT_GT(p.WheelStep, 0);
    }
    LONG d() { return p.WheelDigitImages[0].height; }
    // Snapping steps until the wheel stands still (at most a few hundred).
    void Settle() {
        for (int i = 0; i < 500; i++) {
            const int h = p.HourOffset, m = p.MinuteOffset;
            SnapHourWheel();
            SnapMinuteWheel();
            if (h == p.HourOffset && m == p.MinuteOffset) return;
        }
        ADD_FAILURE() << "the wheels never settled";
    }
    // A flick that the page's glide moves by 10 px a tick until the wheel stops.
    void Glide(LONG x, double velocity) {
        PageUiState& ui = g_settings.ui;
        ui.Dragging = 0;
        ui.Overscrolled = 0;
        ui.FlingVelocity = velocity;
        ui.FlingTime = 1;
        for (int i = 0; i < 10000 && ui.FlingVelocity != 0; i++)
            ScrollWheel(x, ui.FlingVelocity > 0 ? 10 : -10);
    }
    bool Stored(BYTE* out) {
        HKEY key = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD type = 0, size = 8;
        const bool found =
            RegQueryValueExW(key, u"SleepTimer", nullptr, &type, out, &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }
    SettingsItem* Row() {
        SettingsTable& t = g_settings.table;
        return LocatedItem(t, t.SleepTimerItem);
    }
};

TEST_F(SleepTimerTest, TheSnappingStepsTowardTheNearerValue) {
    struct Case {
        LONG r, dy;
    };
    const Case cases[] = {{0, 0}, {-1, -1}, {-2, -1}, {-3, -3}, {-20, -3}, {-21, 3}, {-39, 3},
                          {1, 1}, {2, 1},   {3, 3},   {20, 3},  {21, -1},  {22, -1}, {23, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(WheelSnapStep(c.r, 20), c.dy) << c.r;
}

TEST_F(SleepTimerTest, WheelsSettleOnTheNearerValueAndStopAtTheirEnds) {
    Open();
    const int step = p.WheelStep;
    // Released just before the boundary (about half a step): back to 1; just past it: on to 2.
    p.HourOffset = -step - (d() - 1);
    p.MinuteOffset = -step - (d() + 1);
    Settle();
    EXPECT_EQ(p.HourOffset, -step);
    EXPECT_EQ(p.MinuteOffset, -2 * step);
    // Flicks past the last value and above 0 bounce back and stop exactly on the end.
    p.HourOffset = -20 * step;
    Glide(0, 1.0);
    EXPECT_EQ(p.HourOffset, -23 * step);
    p.MinuteOffset = -50 * step;
    Glide(W, 1.0);
    EXPECT_EQ(p.MinuteOffset, -59 * step);
    p.HourOffset = -2 * step;
    Glide(0, -1.0);
    EXPECT_EQ(p.HourOffset, 0);
    EXPECT_EQ(g_settings.ui.Overscrolled, 0);
    // The hard limits: half a step beyond either end.
    ClampWheel(0, -10 * step);
    EXPECT_EQ(p.HourOffset, step / 2);
    ClampWheel(0, 100 * step);
    EXPECT_EQ(p.HourOffset, -23 * step - step / 2);
    ClampWheel(W, 100 * step);
    EXPECT_EQ(p.MinuteOffset, -59 * step - step / 2);
    Settle();
    EXPECT_EQ(p.HourOffset, -23 * step);
    EXPECT_EQ(p.MinuteOffset, -59 * step);
}

TEST_F(SleepTimerTest, TheUnitLabelsAndTheCoverAreDrawn) {
    Open();
    const int step = p.WheelStep;
    const LONG x0 = (W - p.WheelCoverImage.width) / 2;
    const LONG y = p.WheelCoverY + (p.WheelCoverImage.height - p.MinLabelImage.height) / 2;
    const LONG hour_x = x0 + 3 * p.DigitCellWidth + ScaleForDpi(2);
    const LONG minute_x = W / 2 + 3 * p.DigitCellWidth + ScaleForDpi(2);
    // The label area (under the cover) as drawn for a value: "hour" for 0 and 1, "hours"
    // from 2 (and the same for the minutes).
    auto area = [&](int value, LONG x, const Image& widest) {
        p.HourOffset = p.MinuteOffset = -value * step;
        DrawSleepTimerPage();
        std::vector<WORD> out;
        for (LONG j = 0; j < widest.height; j++)
            for (LONG i = 0; i < widest.width; i++)
                out.push_back(LogicalPixel(g_settings.display, x + i, y + j));
        return out;
    };
    for (auto [x, plural] :
         {std::pair{hour_x, &p.HoursLabelImage}, {minute_x, &p.MinsLabelImage}}) {
        SCOPED_TRACE(x);
        const auto zero = area(0, x, *plural), one = area(1, x, *plural);
        const auto two = area(2, x, *plural), last = area(23, x, *plural);
        EXPECT_EQ(zero, one);
        EXPECT_EQ(two, last);
        EXPECT_NE(one, two);
    }
    // srcover.png's opaque pixels at WheelCoverY.
    const Image& cover = p.WheelCoverImage;
    int opaque = 0, same = 0;
    for (LONG j = 0; j < cover.height; j++)
        for (LONG i = 0; i < cover.width; i++) {
            const size_t at = (size_t)j * cover.width + i;
            if (cover.pixels[at] == cover.pixels[0] ||
                (cover.alpha && cover.alpha[at] != AlphaOpaque))
                continue;
            opaque++;
            same += LogicalPixel(g_settings.display, x0 + i, p.WheelCoverY + j) == cover.pixels[at];
        }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(same, opaque);
}

TEST_F(SleepTimerTest, StartArmsTheTimerOrReturnsWithWhatIsStored) {
    PageUiState& ui = g_settings.ui;
    auto press_start = [&] {
        SleepTimerPenDown(p.StartButtonX + 2, p.StartButtonY + 2);
        EXPECT_EQ(p.StartPressed, 1);
        SleepTimerPenUp(p.StartButtonX + 2, p.StartButtonY + 2);
    };
    // Nothing on the wheels: the page is left, nothing stored or posted.
    Open();
    press_start();
    EXPECT_EQ(ui.PageState, State_Settings);
    BYTE stored[8] = {};
    EXPECT_FALSE(Stored(stored));
    EXPECT_TRUE(SeenBy(service, WM_ADD_SLEEPTIMER).empty());
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, 0);

    // The registry refuses the write: back on the settings page, the row shows no timer.
    Ctl({"reg", "fail-writes", "on"});
    Open();
    p.HourOffset = -p.WheelStep;
    press_start();
    Ctl({"reg", "fail-writes", "off"});
    EXPECT_EQ(ui.PageState, State_Settings);
    EXPECT_FALSE(Stored(stored));
    const BYTE zero[8] = {};
    EXPECT_EQ(memcmp(g_values.SleepTimer, zero, 8), 0) << "memory holds what is stored";
    ASSERT_NE(Row(), nullptr);
    EXPECT_EQ(Row()->value, 0);
    const ItemLocator at = g_settings.table.SleepTimerItem;
    EXPECT_EQ(g_settings.images.ItemLabels[at.category][at.item].width, 0);
    EXPECT_EQ(ui.Quitting, 0);

    // 1 hour and 3 minutes: stored as the local time plus 63 minutes, the service told,
    // the program ends.
    Open();
    p.HourOffset = -p.WheelStep;
    p.MinuteOffset = -3 * p.WheelStep;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    const unsigned long long now = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    press_start();
    ASSERT_TRUE(Stored(stored));
    unsigned long long end = 0;
    memcpy(&end, stored, 8);
    const unsigned long long span = 63ull * 60 * 10000000;
    EXPECT_GE(end, now + span);
    EXPECT_LT(end, now + span + 5ull * 10000000) << "within the seconds the test took";
    EXPECT_EQ(ui.Quitting, 1);
    KillTimer(window, SettingsTimerQuit); // the end is the teardown's
    EXPECT_TRUE(PumpUntil([&] { return !SeenBy(service, WM_ADD_SLEEPTIMER).empty(); }));
    EXPECT_EQ(Row()->value, 1);
}

TEST_F(SleepTimerTest, AShortScreenSqueezesTheWheelBackground) {
    PageUiState& ui = g_settings.ui;
    Open();
    const LONG full = p.WheelBottom - p.WheelTop;
    const LONG button = p.SleepButtonImage.height;
    UnloadSleepTimerGraphics();
    ui.BottomBarTop = p.WheelTop + button + ScaleForDpi(16) + full / 2;
    Open();
    EXPECT_EQ(p.WheelBottom - p.WheelTop, full / 2);
    EXPECT_EQ(p.WheelCoverY, p.WheelTop + (full / 2 - p.WheelCoverImage.height) / 2);
}

} // namespace
