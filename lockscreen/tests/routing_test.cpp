// The window procedure's routing: a message (and the screen it arrives on) against the
// fields it sets, the timers it starts, what it posts and the later routines it reaches.
#include "common/scale.h"
#include "lock_show.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "registry/state.h"
#include "registry/registry.h"
#include "settings_schema.h"

namespace {

// Feeds messages to the lock window's procedure and compares the state it leaves with what the
// current screen allows. In the table a row's before seeds fields, msg, w and l are fed, and check
// reads the result from the same LockGlobals. The rows share that object, so the loop restores the
// screen state before each one and stops the timers after it. The separate tests cover what a row
// cannot: a competing window, the registry, a second message or a turned display.
struct RouteCase {
    const char* name;
    std::function<void(LockGlobals&)> before;
    UINT msg;
    WPARAM w;
    LPARAM l;
    std::function<void(LockGlobals&)> check;
};

// The count runs from the last ResetLaterCalls, done before each row; otherwise the
// UnloadReminderPanel call of one row would still count in the next, which expects 0.
void ExpectCalls(const char* name, int n) {
    EXPECT_EQ(LaterCalls(name), n) << name;
}

// The rows run in this order on one LockGlobals. The loop resets settings, modes, pad, dialer,
// counts and StatusIcons[3]; a row that depends on another part of g.content must seed it, and
// whatever lands in g.gfx stays for later rows.
const RouteCase kRoutes[] = {
    {"sms count replaces, never adds", [](LockGlobals& g) { g.counts[NotifySms] = 3; },
     WM_CHANGE_MESSAGINGSMSUNREAD, 1, 0,
     [](LockGlobals& g) {
         // Seeded with 3 and fed 1: replacing gives 1, adding would give 4.
         EXPECT_EQ(g.counts[NotifySms], 1u);
         EXPECT_GT(g.gfx.BadgeImages[NotifySms].width, 0) << "its badge rendered";
     }},
    {"mms ignored with ShowMMS off", nullptr, WM_CHANGE_MESSAGINGMMSUNREAD, 4, 0,
     [](LockGlobals& g) {
         EXPECT_EQ(g.counts[NotifyMms], 0u);
         // The loop does not clear badge images, so this row has to stay above the one that turns
         // ShowMMS on.
         EXPECT_EQ(g.gfx.BadgeImages[NotifyMms].width, 0) << "no badge";
     }},
    {"mms taken with ShowMMS on", [](LockGlobals& g) { g.settings.ShowMMS = 1; },
     WM_CHANGE_MESSAGINGMMSUNREAD, 4, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.counts[NotifyMms], 4u); }},
    {"a zero count clears", [](LockGlobals& g) { g.counts[NotifyTask] = 9; }, WM_CHANGE_TASKSACTIVE,
     0, 0, [](LockGlobals& g) { EXPECT_EQ(g.counts[NotifyTask], 0u); }},
    // A forced unlock without a password unlocks at once: the locked flag drops.
    {"unlock on the lock screen goes through the password rule",
     [](LockGlobals& g) { g.modes.LockedFlag = 1; }, WM_Unlocked, 1, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.LockedFlag, 0); }},
    {"unlock ignored on the pad",
     [](LockGlobals& g) {
         // Seeded so that an unlock that got through would show as 0. The message equals that of
         // the row above, so the screen alone decides.
         g.modes.LockedFlag = 1;
         g.modes.ScreenState = ScreenPasswordPad;
     },
     WM_Unlocked, 1, 0, [](LockGlobals& g) { EXPECT_EQ(g.modes.LockedFlag, 1); }},
    {"unlock ignored on the power-off screen",
     [](LockGlobals& g) {
         g.modes.LockedFlag = 1;
         g.modes.ScreenState = ScreenPowerOff;
     },
     WM_Unlocked, 0, 0, [](LockGlobals& g) { EXPECT_EQ(g.modes.LockedFlag, 1); }},
    {"unlock ignored during an incoming call",
     [](LockGlobals& g) {
         g.modes.LockedFlag = 1;
         g.modes.ScreenState = ScreenIncomingCall;
     },
     WM_Unlocked, 0, 0, [](LockGlobals& g) { EXPECT_EQ(g.modes.LockedFlag, 1); }},
    {"reminder count 0 closes the reminder preview",
     [](LockGlobals& g) {
         g.counts[NotifyReminder] = 2;
         g.modes.SlideTarget = TargetReminder;
     },
     WM_CHANGE_REMINDER, 0, 0,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.ScreenState, ScreenLock);
         EXPECT_EQ(g.modes.SlideTarget, TargetNone);
         ExpectCalls("UnloadReminderPanel", 1);
     }},
    {"reminder count 0 leaves another screen",
     [](LockGlobals& g) { g.modes.ScreenState = ScreenMessagePreview; }, WM_CHANGE_REMINDER, 0, 0,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.ScreenState, ScreenMessagePreview);
         ExpectCalls("UnloadReminderPanel", 0);
     }},
    {"dialing call: the outgoing screen", nullptr, WM_RunCaller, 0x1234, 4,
     [](LockGlobals& g) {
         // The lParam picks the call type: 4 is dialing here, 1 an incoming call and 3 a waiting
         // one in the rows below.
         EXPECT_EQ(g.modes.CallType, CallDialing);
         EXPECT_EQ(g.modes.ScreenState, ScreenOutgoingCall);
         EXPECT_FALSE(IsWindowVisible(g.LockWindow)) << "no caller text to show";
     }},
    // The opening curtains leave the label highlight at phase 0 behind them.
    {"incoming call while locked opens the curtains first",
     [](LockGlobals& g) {
         g.modes.LockedFlag = 1;
         // Must differ from 0: the loop leaves this field alone, and a leftover 0 would pass the
         // check without the curtains having run.
         g.content.ShimmerPhase = 1000;
     },
     WM_RunCaller, 0, 1,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.CallType, CallIncomingLocked);
         EXPECT_EQ(g.modes.ScreenState, ScreenIncomingCall);
         EXPECT_EQ(g.content.ShimmerPhase, 0);
         EXPECT_TRUE(IsWindowVisible(g.LockWindow)) << "the caller screen shows";
     }},
    {"waiting call: no curtains",
     [](LockGlobals& g) {
         g.modes.LockedFlag = 1;
         g.content.ShimmerPhase = 1000;
     },
     WM_RunCaller, 0, 3,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.ScreenState, ScreenIncomingCall);
         EXPECT_EQ(g.modes.CallType, CallWaiting);
     }},
    {"incoming call over the pad leaves the pad",
     [](LockGlobals& g) {
         g.modes.LockedFlag = 1;
         g.modes.ScreenState = ScreenPasswordPad;
         g.pad.PadBuilt = 1;
     },
     WM_RunCaller, 0, 1,
     [](LockGlobals& g) {
         EXPECT_EQ(g.pad.PadBuilt, 0) << "the pad left with its own transition";
     }},
    {"power-off request ignored during a call",
     [](LockGlobals& g) { g.modes.ScreenState = ScreenIncomingCall; }, WM_ShutDown, 0, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.ScreenState, ScreenIncomingCall); }},
    {"power-off request on the lock screen", nullptr, WM_ShutDown, 0, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.ScreenState, ScreenPowerOff); }},
    {"headset bit 0x10", nullptr, WM_CHANGE_BT_MSHEADPHONE, 0x10, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.content.StatusIcons[3], 8); }},
    {"headset bit 0x04", nullptr, WM_CHANGE_BT_MSHEADPHONE, 0x04, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.content.StatusIcons[3], 9); }},
    {"headset bits 0x14", nullptr, WM_CHANGE_BT_MSHEADPHONE, 0x14, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.content.StatusIcons[3], 9); }},
    {"headset gone", [](LockGlobals& g) { g.content.StatusIcons[3] = 9; }, WM_CHANGE_BT_MSHEADPHONE,
     0, 0, [](LockGlobals& g) { EXPECT_EQ(g.content.StatusIcons[3], 0); }},
    {"emergency call ended: the pause is a timer",
     [](LockGlobals& g) {
         g.modes.ScreenState = ScreenEmergencyDialer;
         g.modes.EmergencyCallState = EmergencyConnected;
         g.dialer.DialerFade = 20;
     },
     WM_CallDisconnected, 0, 0,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.EmergencyCallState, EmergencyReady);
         EXPECT_EQ(g.dialer.DialerFade, 0) << "the dialer's buttons fade in again";
         // KillTimer succeeds only for a timer that exists, so this proves that the pause is
         // pending and also removes it.
         EXPECT_TRUE(KillTimer(g.LockWindow, EMERGENCY_END_TIMER));
     }},
    {"call messages ignored off the dialer", [](LockGlobals& g) { g.dialer.DialerFade = 20; },
     WM_CallConnection, 0, 0,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.EmergencyCallState, EmergencyReady);
         EXPECT_EQ(g.dialer.DialerFade, 20);
     }},
    {"caller ended only on the caller screens",
     [](LockGlobals& g) { g.modes.CallType = CallIncomingLocked; }, WM_EndCaller, 1, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.CallType, CallIncomingLocked); }},
    {"service locked with the display off stops the timers",
     [](LockGlobals& g) { g.modes.ScreenTimerRunning = 1; }, WM_ServiceLockState, 1, 1,
     [](LockGlobals& g) {
         EXPECT_EQ(g.modes.ServiceLocked, 1);
         EXPECT_EQ(g.modes.ScreenTimerRunning, 0);
     }},
    {"pen down reaches the input routine", nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20),
     [](LockGlobals& g) {
         // MAKELPARAM puts x in the low word and y in the high word; two different values expose a
         // swap.
         EXPECT_EQ(g.content.PenX, 10);
         EXPECT_EQ(g.content.PenY, 20);
     }},
    {"key up reaches the input routine",
     [](LockGlobals& g) { g.modes.PenOnKnob = g.modes.KeyAutoSlide = 1; }, WM_KEYUP, 0x26, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.KeyAutoSlide, 0); }},
    {"caller number only with CallerID",
     [](LockGlobals&) {
         RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Caller Number",
                           u"5551234");
     },
     WM_CHANGE_CALLERNUMBER, 0, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.gfx.LastCallNameImage.width, 0); }},
    {"locked flag from the service", nullptr, WM_SetLockedFlag, 5, 0,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.LockedFlag, 1); }},
    {"the display-off flag keeps a redraw quiet", nullptr, WM_Redraw, 0, 1,
     [](LockGlobals& g) { EXPECT_EQ(g.modes.ScreenTimerRunning, 0); }},
    {"a redraw with the display on starts the animation", nullptr, WM_Redraw, 0, 0,
     [](LockGlobals& g) {
         // The flag alone could be set without a timer behind it, so the KillTimer below confirms
         // that one was really started.
         EXPECT_EQ(g.modes.ScreenTimerRunning, 1);
         EXPECT_TRUE(KillTimer(g.LockWindow, SCREEN_TIMER));
     }},
};

class RoutingTest : public LockWindowTest {};

TEST_F(RoutingTest, MessagesByScreen) {
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.name);
        ResetLaterCalls();
        LockSettings settings;
        g.settings = settings;
        g.modes = LockModes{};
        g.pad = PadState{};
        g.dialer = DialerState{};
        // Set after the modes are reset, because a pending start-up can make the window ignore a
        // message, as the last case of OrientationTest shows.
        g.modes.StartupPending = 0;
        for (DWORD& n : g.counts)
            n = 0;
        // Cleared singly because g.content is not reset as a whole; a headset row would otherwise
        // start from the icon of the row before.
        g.content.StatusIcons[3] = 0;
        ResumeDisplay(g.display); // an unlock case suspends it
        // Rows without a setup hold an empty function, and calling one throws
        // std::bad_function_call.
        if (c.before) c.before(g);
        Feed(c.msg, c.w, c.l);
        c.check(g);
        // A timer lives on until it is killed, and one left behind would satisfy the KillTimer
        // check of a later row that had not started it.
        KillAllTimer(g, false);
    }
}

TEST_F(RoutingTest, FocusFromTheServiceIgnoredWhileAnotherWindowIsInFront) {
    HWND other = MakeRecorder(u"OtherApp");
    ShowWindow(other, SW_SHOW);
    SetForegroundWindow(other);
    PumpMessages();
    // The wParam tells the senders apart: 2 is the service, which must not take the front from
    // another window.
    Feed(WM_SETFOCUS, 2);
    EXPECT_FALSE(IsWindowVisible(g.LockWindow));
    EXPECT_NE(GetForegroundWindow(), g.LockWindow);
    // A second start of veyra (wParam 0) brings it forward all the same.
    Feed(WM_SETFOCUS, 0);
    EXPECT_TRUE(IsWindowVisible(g.LockWindow));
    EXPECT_EQ(GetForegroundWindow(), g.LockWindow);
    EXPECT_TRUE(TimerRan(WM_Starting)); // not locked yet: the start-up transition
}

TEST_F(RoutingTest, LockPasswordMakesTheNextUnlockAsk) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    BYTE on = 1;
    RegSetValueExW(key, u"PasswordLock", 0, REG_BINARY, &on, 1);
    // The literal's terminator is left out, since a five-byte value would not count as a
    // four-digit password.
    RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, (const BYTE*)"1234", 4);
    RegCloseKey(key);
    // With now at 1000 the stored time becomes 1000 - 300 - 1 = 699, so an unlock in that same
    // second finds 301 seconds gone, more than the 300 set here.
    g.settings.PasswordTime = 300;
    // Frozen so that the handler and the test read the same second; on a running clock the exact
    // comparisons below could be off by one.
    Ctl({"clock", "freeze"});
    LONGLONG now = GetLocalSeconds();
    Feed(WM_LOCK_PASSWORD);
    // Stored one second further back, so an unlock in the same second asks too.
    EXPECT_EQ(LoadLastLockTime(), now - 300 - 1);
    // As stored: eight little-endian bytes of REG_BINARY.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    BYTE bytes[16] = {};
    DWORD type = 0, size = sizeof bytes;
    ASSERT_EQ(RegQueryValueExW(key, u"LastLockTime", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    ASSERT_EQ(size, 8u);
    ULONGLONG stored = 0;
    // Starts at the most significant byte and shifts it up: for 2C 01 followed by zeros, stored is
    // 0x01 after i = 1 and 0x012C, or 300, after i = 0.
    for (int i = 7; i >= 0; i--)
        stored = stored << 8 | bytes[i];
    EXPECT_EQ((LONGLONG)stored, now - 300 - 1);
    EXPECT_EQ(g.modes.LockedFlag, 1);
    EXPECT_TRUE(TimerRan(WM_Starting));
}

TEST_F(RoutingTest, LockPasswordWithoutPasswordChangesNothing) {
    SaveLastLockTime(0);
    Feed(WM_LOCK_PASSWORD);
    EXPECT_EQ(LoadLastLockTime(), 0);
    EXPECT_EQ(g.modes.LockedFlag, 0);
    EXPECT_FALSE(TimerRan(WM_Starting));
}

// WM_CLOSE does the work, clears the weather handles and marks Closed; the WM_DESTROY after it
// must cope with the cleared handles and leave the mark set.
TEST_F(RoutingTest, CloseRunsTheTeardownOnce) {
    Feed(WM_CLOSE, 1);
    EXPECT_EQ(g.modes.Closed, 1);
    EXPECT_EQ(g.WeatherThread, 0u);
    EXPECT_EQ(g.WeatherQuitEvent, 0u);
    EXPECT_TRUE(g.weather.Stop) << "a refresh still running would do nothing more";
    Feed(WM_DESTROY, 0); // finds nothing left to stop
    EXPECT_EQ(g.modes.Closed, 1);
}

} // namespace

namespace {

class OrientationTest : public LockWindowTest {};

TEST_F(OrientationTest, ATurnLaysOutAgainAndRedraws) {
    // turned and drawn are separate because IgnoreScreenRotation holds back the layout but not the
    // record of the display's angle.
    struct Case {
        const char* name;
        BYTE ignore_rotation, startup_pending;
        bool turned; // DeviceOrientation follows
        bool drawn;  // DrawOrientation follows
    } cases[] = {
        {"the layout follows", 0, 0, true, true},
        {"with IgnoreScreenRotation only the display turns", 1, 0, true, false},
        {"ignored during start-up", 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ctl({"rotate", "0"});
        // Both start at the display's present angle, so a match with the new angle afterwards can
        // only come from the message.
        g.DeviceOrientation = g.DrawOrientation = GetScreenAngle();
        g.settings.IgnoreScreenRotation = c.ignore_rotation;
        g.modes.StartupPending = c.startup_pending;
        // Cleared so that a 1 afterwards belongs to this turn. It is expected even where the
        // layout stays, because it goes with turned and not with drawn.
        g.modes.ScreenTimerRunning = 0;
        Ctl({"rotate", "90"});
        BYTE turned = GetScreenAngle();
        // Without a real change of angle the comparisons below would hold from the start and prove
        // nothing.
        ASSERT_NE(turned, g.DeviceOrientation);
        Feed(WM_WINDOWPOSCHANGED);
        EXPECT_EQ(g.DeviceOrientation == turned, c.turned);
        EXPECT_EQ(g.DrawOrientation == turned, c.drawn);
        // The turned picture is asked for at once.
        EXPECT_EQ(g.modes.ScreenTimerRunning, c.turned ? 1 : 0);
        KillAllTimer(g, false);
    }
    Ctl({"rotate", "0"});
}

} // namespace
