// A new day on the lock window: the date line rebuilt, the weather woken a second later and
// the service asked for the day's appointments, unless told not to or on the caller screen.
#include "lock_content.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"

namespace {

class DateChange : public LockWindowTest {
  protected:
    void SetTime(const char* when) {
        Ctl({"clock", "freeze"});
        Ctl({"clock", "set", when});
    }
};

TEST_F(DateChange, NewDayRebuildsTheDateAndAsksForAppointments) {
    struct Row {
        const char* name;
        BYTE show_appointment;
        bool no_post;
        BYTE screen;
        int posts;
        bool changed;
    } rows[] = {
        {"asks the service", 1, false, ScreenLock, 1, true},
        {"not with noPost", 1, true, ScreenLock, 0, true},
        {"not without appointments", 0, false, ScreenLock, 0, true},
        {"nothing on the caller screen", 1, false, ScreenIncomingCall, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.settings.ShowAppointment = r.show_appointment;
        SetTime("2026-03-13T23:59:59");
        UpdateClock(g, true);
        EXPECT_EQ(std::u16string(g.clock.LastDateText), u"Friday, 13 March");
        const LONG friday = g.gfx.DateImage.width;
        EXPECT_GT(friday, 0);
        EXPECT_EQ(g.layout.DateX, (g.ScreenWidth - friday) / 2);
        TimerRan(WEATHER_WAKE_TIMER);
        SeenBy(service);
        g_recorded.clear();

        g.modes.ScreenState = r.screen;
        Ctl({"clock", "advance", "1000"});
        UpdateClock(g, r.no_post);
        EXPECT_EQ(Count(service, PIM_ITEM_CHANGED_REMOTE), r.posts);
        EXPECT_EQ(TimerRan(WEATHER_WAKE_TIMER), r.changed);
        EXPECT_EQ(std::u16string(g.clock.LastDateText),
                  r.changed ? u"Saturday, 14 March" : u"Friday, 13 March");
        EXPECT_EQ(std::u16string(g.clock.LastTimeText), r.changed ? u"0:00" : u"23:59");
        UpdateClock(g, false);
        EXPECT_EQ(Count(service, PIM_ITEM_CHANGED_REMOTE), r.posts) << "once a day";
        TearDown(); // a fresh lock window for the next row
        SetUp();
    }
}

} // namespace
