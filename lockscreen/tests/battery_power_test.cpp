// A change of the power source while veyra is in front restarts the display-off countdown
// for the new source; elsewhere it is left alone.
#include "lock_content.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"

namespace {

// Calls UpdateBattery with the old power source, the screen and the foreground window set by each
// row, then asks whether the display-off timer was started. A restart needs all three: a changed
// source, a lock or pad screen, and veyra's window in front.
class BatteryPower : public LockWindowTest {};

TEST_F(BatteryPower, PowerSourceChangeRestartsTheDisplayOffCountdown) {
    struct Row {
        const char* name;
        BYTE screen;
        bool front;
        BYTE on_ac_before, on_ac;
        bool restarted;
    } rows[] = {
        {"plugged in on the lock screen", ScreenLock, true, 0, 1, true},
        {"unplugged on the pad", ScreenPasswordPad, true, 1, 0, true},
        {"no change of source", ScreenLock, true, 1, 1, false},
        {"veyra behind another window", ScreenLock, false, 0, 1, false},
        {"on the caller screen", ScreenIncomingCall, true, 0, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.settings.OffLCD = 17;
        g.settings.ShowBattery = 0;
        g.modes.ScreenState = r.screen;
        g.content.OnAcPower = r.on_ac_before;
        if (r.front) {
            Front();
        } else {
            ShowWindow(service, SW_SHOW);
            SetForegroundWindow(service);
            PumpMessages();
        }
        // Called for its effect alone: the check after UpdateBattery must report only a countdown
        // started by that call, not one from an earlier row.
        TimerRan(OFF_LCD_TIMER);
        UpdateBattery(g, 50, r.on_ac);
        EXPECT_EQ(TimerRan(OFF_LCD_TIMER), r.restarted);
    }
}

} // namespace
