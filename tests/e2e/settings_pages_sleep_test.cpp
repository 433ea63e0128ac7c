// The sleep-timer page on the real programs: its wheels dragged slowly to 1 h 3 min, Start
// storing the end time and telling the service, and the row cancelling it again.
#include "image_read.h"
#include "settings_pages_phone.h"

#include "time/time.h"

using namespace pages;

namespace {

constexpr int BOTTOM_BAR_TOP = 720, WHEEL_TOP = 80;
constexpr uint64_t MINUTE = 600000000ull;

// The page's places from its pictures, as its loader puts them.
struct SleepLayout {
    int wheel_bottom = 0, cover_x = 0, cover_y = 0, cover_h = 0, start_x = 0, start_y = 0, step = 0;
    std::string error;
    explicit SleepLayout(const PagesPhone& pp) {
        theme::DecodedImage roll, cover, button;
        if (!theme::read_png(pp.Gfx("srroll.png"), roll, error) ||
            !theme::read_png(pp.Gfx("srcover.png"), cover, error) ||
            !theme::read_png(pp.Gfx("buttonLG.png"), button, error))
            return;
        const int available = BOTTOM_BAR_TOP - WHEEL_TOP - button.height - 16;
        const int wheel = available > 0 && available < roll.height ? available : roll.height;
        wheel_bottom = WHEEL_TOP + wheel;
        cover_x = (W - cover.width) / 2;
        cover_y = WHEEL_TOP + (wheel - cover.height) / 2;
        cover_h = cover.height;
        start_x = (W - button.width / 2) / 2 + button.width / 4;
        start_y = BOTTOM_BAR_TOP - button.height - 16 + button.height / 2;
        // A digit of the wheels' 18-unit bold font, less one scaled pixel, twice.
        TextCheck digit;
        digit.text = u"0";
        digit.height = 36;
        digit.weight = 700;
        step = (TextSize(digit).second - 2) * 2;
    }
};

uint64_t LocalFileTime() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

uint64_t Stored(const std::vector<BYTE>& bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes.size() && i < 8; i++)
        v |= (uint64_t)bytes[i] << (8 * i);
    return v;
}

} // namespace

TEST(SettingsSleepTimer, TheWheelsDraggedToAnHourAndThreeMinutesArmTheTimer) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    SleepLayout at(pp);
    ASSERT_EQ(at.error, "");
    ASSERT_GT(at.step, 0);
    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(pp.Open(CATEGORY_PAVO));
    Shot page;
    ASSERT_TRUE(pp.Still(page));
    const SettingsPlaces::Point row = pp.RowOfKind(KIND_SLEEP_TIMER);
    ASSERT_TRUE(pp.Hold(row));
    ASSERT_TRUE(pp.Settle());
    Shot shot;
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_EQ(pp.Shows(shot, "srcover.png", at.cover_x, at.cover_y), "");

    // From low in the band, so the pen stays on the wheel all the way.
    const int y = at.wheel_bottom - 10;
    ASSERT_TRUE(pp.DragUp(W / 4, y, at.step));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.DragUp(3 * W / 4, y, 3 * at.step));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.Hold(at.start_x, at.start_y));
    const uint64_t now = LocalFileTime();
    ASSERT_TRUE(pp.AdvanceUntilEnded());
    const uint64_t end = Stored(RegBytes(u"SleepTimer"));
    EXPECT_EQ(end, now + 63 * MINUTE)
        << "off by " << ((int64_t)(end - now) - (int64_t)(63 * MINUTE)) / 10000 << " ms";
    EXPECT_EQ(Posts(p, SETTINGS_MODULE, "Corvel2", WM_ADD_SLEEPTIMER).size(), 1u);

    // Started again, the row's second line tells the timer; held, it cancels it.
    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(pp.Open(CATEGORY_PAVO));
    ASSERT_TRUE(pp.Still(shot));
    // The slide from the menu leaves its last fifth on the left until the page is drawn
    // again, so the label is looked for right of it.
    const int label_top = row.y + ROW / 2, label_bottom = label_top + ROW;
    bool differs = false;
    for (int yy = label_top; yy < label_bottom && !differs; yy++)
        for (int x = W / 5; x < W && !differs; x++)
            differs = shot.at(x, yy) != page.at(x, yy);
    EXPECT_TRUE(differs) << "the row's second line shows the timer";
    ASSERT_TRUE(pp.Hold(row));
    EXPECT_TRUE(WaitFor([&] { return !RegHas(u"SleepTimer"); }));
    EXPECT_TRUE(WaitFor(
        [&] { return Posts(p, SETTINGS_MODULE, "Corvel2", WM_ADD_SLEEPTIMER).size() == 2; }));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.Still(shot));
    for (int yy = label_top; yy < label_bottom; yy++)
        for (int x = W / 5; x < W; x++)
            ASSERT_EQ(shot.at(x, yy), page.at(x, yy)) << "the label gone at " << x << "," << yy;
}
