// The caller and dialing screens' controls, keys and slider ends, by the settings that
// choose them, and what reaches the service.
#include "call_screens.h"
#include "lock_test_support.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "slider.h"

#include <string>

namespace {

// Drives the call screens from a table: Screen puts a row's settings and a fixed layout into g,
// Act feeds the taps, drags or keys to the lock window, and the messages recorded for the service
// and task bar windows are compared with the row's Want. All rows share one fixture, so Screen
// resets the modes, and the recorded messages and timers are cleared for each row. Positions in
// Act are derived from the layout that Screen sets, so the two have to change together.
enum Action { TapAnswer, TapIgnore, TapRow1, TapRow2, TapRow3, TapWide, SlideFar, SlideStart, Key };

// The defaults describe no reaction at all, so a row that ends in {} expects silence.
struct Want {
    UINT msg = 0; // WM_PhoneKey or WM_EndCallerKey; 0: nothing
    WPARAM key = 0;
    int hotkeys = 0; // the ring muted: two volume hotkeys to the task bar
    BYTE busy = 0;
};

// Call types 1 and 2 are incoming calls, 3 is a waiting call and 4 is dialing. Between 1 and 2,
// Slide2Answer 1 gives a slider for the first and buttons for the second. vk is read only when the
// action is Key.
struct Row {
    const char* name;
    BYTE s2a, s2e, ans_key, end_key, call_type;
    Action action;
    UINT vk;
    Want want;
};

class CallerControlsTest : public LockWindowTest {
  protected:
    void SetUp() override {
        LockWindowTest::SetUp();
        UseTestScreen(g, 480, 800);
    }

    // The waiting screen stacks its buttons upwards from TrackY by this distance; Act uses it to
    // reach rows 2 and 3.
    LONG row_gap = S(50);

    void Screen(const Row& r) {
        LockSettings& s = g.settings;
        s.Slide2Answer = r.s2a;
        s.Slide2End = r.s2e;
        s.S2AAnsKey = r.ans_key;
        s.S2AEndKey = r.end_key;
        // Switched on for all rows, so that BusySmsPending depends on the control used and not on
        // the setting.
        s.SendBusySMS = 1;
        LockModes& m = g.modes;
        m.CallType = r.call_type;
        m.ScreenState = r.call_type == CallDialing ? ScreenOutgoingCall : ScreenIncomingCall;
        m.ButtonPressed[0] = m.ButtonPressed[1] = m.ButtonPressed[2] = 0;
        m.BusySmsPending = 0;
        m.KnobLocked = 0;
        m.UnknownCaller = 0;
        LockLayout& l = g.layout;
        l.TrackX = 20;
        l.TrackY = 600;
        l.KnobY = 600;
        l.KnobStartX = 20;
        l.KnobEndX = 400;
        // Halfway between 20 and 400, so a two-way slider has 190 pixels to travel to either end.
        l.KnobRestX = 210;
        l.KnobWidth = 60;
        FlatImage(g.gfx.KnobImage, g.display, 120, 40, 0x07E0);
        g.content.KnobX = r.s2e ? l.KnobRestX : l.KnobStartX;
        const bool waiting = r.call_type == CallWaiting;
        // The frame width is 100, so this makes two frames for a waiting call and four otherwise.
        FlatImage(g.gfx.ButtonsImage, g.display, waiting ? 200 : 400, 40, 0xF800);
        g.gfx.ButtonsFrameWidth = 100;
        FlatImage(g.gfx.PanelBoxImage, g.display, 400, 40, 0x001F);
        g.dialer.WideButtonWidth = 200;
    }

    void Tap(LONG x, LONG y) {
        Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(x, y));
        Feed(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    // The knob pressed and dragged step by step to an end of the track.
    void Slide(bool far) {
        const LockLayout& l = g.layout;
        LONG x = g.content.KnobX + l.KnobWidth / 2, y = l.KnobY + 10;
        Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(x, y));
        ASSERT_EQ(g.modes.PenOnKnob, 1);
        // From the start, the 380 pixels to the far end take 19 moves of 20, from the middle about
        // 10. The handler ends the loop by clearing PenOnKnob; the limit of 30 stops a drag that
        // never arrives.
        for (int i = 0; i < 30 && g.modes.PenOnKnob; i++) {
            x += far ? 20 : -20;
            Feed(WM_MOUSEMOVE, 1, MAKELPARAM(x, y));
        }
        Feed(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    void Act(const Row& r) {
        const LockLayout& l = g.layout;
        switch (r.action) {
        case TapAnswer:
        case TapRow1:
        case TapWide:
            // The same point serves three actions, because the screen set up before decides which
            // control lies there.
            Tap(l.TrackX + 10, l.TrackY + 10);
            break;
        case TapIgnore:
            // On the 480 wide screen this is x = 410, y = 610, over the right-hand button.
            Tap(g.ScreenWidth - l.TrackX - 50, l.TrackY + 10);
            break;
        case TapRow2:
            Tap(l.TrackX + 10, l.TrackY - row_gap + 10);
            break;
        case TapRow3:
            Tap(l.TrackX + 10, l.TrackY - 2 * row_gap + 10);
            break;
        case SlideFar:
            Slide(true);
            break;
        case SlideStart:
            Slide(false);
            break;
        case Key:
            Feed(WM_KEYDOWN, r.vk);
            Feed(WM_KEYUP, r.vk);
            break;
        }
    }

    // Matches the key as well as the message, so the right message with a wrong key counts as
    // none.
    int Sent(UINT msg, WPARAM key) {
        int n = 0;
        for (const WindowMessageSeen& s : SeenBy(service))
            n += s.msg == msg && s.w == key;
        return n;
    }
};

// The slider's ends change meaning: the far end answers on a one-way slider but ignores on a
// two-way one, where the start end answers. Keys that ignore an incoming call also leave the busy
// SMS pending; ending the current call to take a waiting one does not.
const Row kRows[] = {
    {"answer button", 0, 0, 0, 1, 1, TapAnswer, 0, {WM_PhoneKey, 0x70}},
    {"ignore button offers the busy SMS", 0, 0, 0, 1, 1, TapIgnore, 0, {WM_PhoneKey, 0x71, 0, 1}},
    {"left soft key answers", 0, 0, 0, 1, 1, Key, 0x70, {WM_PhoneKey, 0x70}},
    {"talk answers", 0, 0, 0, 1, 2, Key, 0x72, {WM_PhoneKey, 0x70}},
    {"right soft key ignores", 0, 0, 0, 1, 1, Key, 0x71, {WM_PhoneKey, 0x71, 0, 1}},
    {"end ignores with its own key", 0, 0, 0, 1, 1, Key, 0x73, {WM_PhoneKey, 0x73, 0, 1}},
    {"a volume key mutes the ring", 0, 0, 0, 1, 1, Key, 0x75, {0, 0, 2}},
    {"one-way slider: the far end answers", 1, 0, 0, 1, 1, SlideFar, 0, {WM_PhoneKey, 0x70}},
    {"one-way slider: talk does nothing without S2AAnsKey", 1, 0, 0, 1, 1, Key, 0x72, {}},
    {"one-way slider: talk answers with S2AAnsKey", 1, 0, 1, 1, 1, Key, 0x72, {WM_PhoneKey, 0x70}},
    {"one-way slider: end ignores with S2AEndKey",
     1,
     0,
     0,
     1,
     1,
     Key,
     0x73,
     {WM_PhoneKey, 0x73, 0, 1}},
    {"one-way slider: end does nothing without S2AEndKey", 1, 0, 0, 0, 1, Key, 0x73, {}},
    {"Slide2Answer 1 unlocked: buttons", 1, 0, 0, 1, 2, TapAnswer, 0, {WM_PhoneKey, 0x70}},
    {"two-way slider: the far end ignores", 2, 1, 0, 1, 2, SlideFar, 0, {WM_PhoneKey, 0x71, 0, 1}},
    {"two-way slider: the start end answers", 2, 1, 0, 1, 2, SlideStart, 0, {WM_PhoneKey, 0x70}},
    {"waiting: row 1 ends and answers", 1, 0, 0, 1, 3, TapRow1, 0, {WM_PhoneKey, 0x73}},
    {"waiting: row 2 holds and answers", 1, 0, 0, 1, 3, TapRow2, 0, {WM_PhoneKey, 0x70}},
    {"waiting: row 3 ignores", 1, 0, 0, 1, 3, TapRow3, 0, {WM_PhoneKey, 0x71, 0, 1}},
    {"waiting: end ends and answers", 0, 0, 0, 1, 3, Key, 0x73, {WM_PhoneKey, 0x73}},
    {"waiting: a volume key leaves the ring", 0, 0, 0, 1, 3, Key, 0x75, {}},
    {"dialing: the button ends", 0, 0, 0, 1, 4, TapWide, 0, {WM_EndCallerKey, 0x73}},
    {"dialing: right soft key ends with it", 0, 0, 0, 1, 4, Key, 0x71, {WM_EndCallerKey, 0x71}},
    {"dialing: end", 0, 0, 0, 1, 4, Key, 0x73, {WM_EndCallerKey, 0x73}},
    {"dialing: talk does nothing", 0, 0, 0, 1, 4, Key, 0x70, {}},
};

TEST_F(CallerControlsTest, EachControlSendsItsKey) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        g_recorded.clear();
        Screen(r);
        Act(r);
        if (r.want.msg) {
            // The message reaches another window, so it is waited for instead of being expected at
            // once.
            EXPECT_TRUE(PumpUntil([&] { return Sent(r.want.msg, r.want.key) == 1; }));
        }
        // Lets late messages in before the count, so that a second or unwanted one is caught too;
        // a row that wants nothing relies on this alone.
        PumpMessages();
        int phone_keys = 0;
        for (const WindowMessageSeen& s : SeenBy(service))
            phone_keys += s.msg == WM_PhoneKey || s.msg == WM_EndCallerKey;
        EXPECT_EQ(phone_keys, r.want.msg ? 1 : 0);
        EXPECT_EQ(Count(taskbar, WM_HOTKEY), r.want.hotkeys);
        EXPECT_EQ(g.modes.BusySmsPending, r.want.busy);
        // A timer left running could fire during the next row and send or change something there.
        KillAllTimer(g, false);
    }
}

TEST_F(CallerControlsTest, AReleaseOffThePressedButtonDoesNothing) {
    Row r = {"", 0, 0, 0, 1, 1, TapAnswer, 0, {}};
    Screen(r);
    const LockLayout& l = g.layout;
    Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(l.TrackX + 10, l.TrackY + 10));
    EXPECT_EQ(g.modes.ButtonPressed[0], 1);
    // The release lands on the ignore button at x = 410, while the press was on the answer button
    // at x = 30.
    Feed(WM_LBUTTONUP, 0, MAKELPARAM(g.ScreenWidth - l.TrackX - 50, l.TrackY + 10));
    PumpMessages();
    EXPECT_EQ(g.modes.ButtonPressed[0], 0);
    EXPECT_EQ(Count(service, WM_PhoneKey), 0) << "not even the ignore button under the release";

    g.modes.UnknownCaller = 1; // an unknown caller is never offered the busy SMS
    Act({"", 0, 0, 0, 1, 1, TapIgnore, 0, {}});
    // The recorded messages are not cleared after the first half, but that half sent none, so 1 is
    // this tap's own.
    EXPECT_TRUE(PumpUntil([&] { return Count(service, WM_PhoneKey) == 1; }));
    EXPECT_EQ(g.modes.BusySmsPending, 0);
}

} // namespace
