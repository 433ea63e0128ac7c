// Closing the caller screen: whether the lock screen stays, steps aside for the call in
// progress or hides, what becomes of the busy-SMS offer, the return after a call, and the
// call window's elapsed-time control.
#include "call_screens.h"
#include "lock_test_support.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "registry/state.h"

namespace {

// Each test drives the call state by hand: the registry values under System\State\Phone say
// whether a call is active or ringing, the fields of g say what the screen shows, and then the
// function under test is called directly. The base fixture's setup runs first, because the screen
// size is applied to the g it leaves behind.
class EndCallerTest : public LockWindowTest {
  protected:
    void SetUp() override {
        LockWindowTest::SetUp();
        UseTestScreen(g, 480, 800);
    }

    // A failed ASSERT here leaves only this helper, not the test that called it, so the test goes
    // on with the failure recorded.
    static void SetPhone(LPCWSTR name, DWORD v) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", name, v), S_OK);
    }

    // The starting point for EndCaller: a call ringing on a locked phone. FrameHold and
    // HiddenForCall are zeroed so that a 1 seen afterwards was set by the code under test.
    // LockedFlag and the registry values are left to the test, which sets them before EndCaller.
    void Ringing() {
        Front();
        g.modes.ScreenState = ScreenIncomingCall;
        g.modes.CallType = CallIncomingLocked;
        g.modes.FrameHold = 0;
        g.call.HiddenForCall = 0;
    }
};

// The rows share one window and one set of globals, so each begins with Ringing and ends by
// undoing what EndCaller left. A request to stay (stay = 1) is honoured at once; with 0 the locked
// phone still stays unless the active call count is non-zero, and an unlocked phone hides.
TEST_F(EndCallerTest, TheLockScreenStaysUnlessACallIsInProgress) {
    struct Row {
        const char* name;
        WPARAM stay;
        BYTE locked, in_call, busy, rings_later;
        bool visible, hidden_for_call;
        BYTE prompt; // the state after the busy-SMS decision: 0 none, 9 or 10
    } rows[] = {
        {"stays locked", 1, 1, 0, 0, 0, true, false, 0},
        {"stays locked with the offer over the lock screen", 1, 1, 0, 1, 0, true, false, 9},
        {"answered while locked: steps aside for the call", 0, 1, 1, 0, 0, false, true, 0},
        {"locked without a call: stays as if asked", 0, 1, 0, 0, 0, true, false, 0},
        {"locked without a call, ignored: the offer on the lock", 0, 1, 0, 1, 0, true, false, 9},
        {"unlocked: hides, the offer over the application later", 0, 0, 0, 1, 0, false, false, 10},
        {"unlocked: another call rings, no offer", 0, 0, 0, 1, 1, false, false, 0},
        {"unlocked without the offer", 0, 0, 1, 0, 0, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Ringing();
        g.modes.LockedFlag = r.locked;
        g.modes.BusySmsPending = r.busy;
        SetPhone(u"Active Call Count", r.in_call);
        SetPhone(u"Status", 0);
        // Messages recorded while the ringing screen was set up are dropped, so the
        // WM_UnhideTaskBar count below covers EndCaller alone.
        g_recorded.clear();
        EndCaller(g, r.stay);
        EXPECT_EQ(IsWindowVisible(g.LockWindow) != 0, r.visible);
        // Not visible has two meanings: stepping aside for a call sets HiddenForCall and starts
        // CALL_END_TIMER, which brings the lock screen back later, while hiding on an unlocked
        // phone sets neither.
        EXPECT_EQ(g.call.HiddenForCall != 0, r.hidden_for_call);
        EXPECT_EQ(TimerRan(CALL_END_TIMER), r.hidden_for_call);
        EXPECT_EQ(g.modes.CallType, CallNone);
        // Staying goes by visibility alone, so the row that steps aside for a call counts as not
        // staying: no frame hold, no WM_Starting timer, and the task bar is given back once.
        const bool stays = r.visible;
        EXPECT_EQ(g.modes.FrameHold, stays ? 1 : 0) << "the lock time is kept";
        EXPECT_EQ(TimerRan(WM_Starting), stays);
        EXPECT_EQ(Count(service, WM_UnhideTaskBar), stays ? 0 : 1);
        if (r.prompt == 9) {
            EXPECT_EQ(g.modes.ScreenState, ScreenBusySmsOnLock);
        } else {
            // This holds for the prompt 10 row too: straight after EndCaller the state is the
            // plain lock screen, and the offer appears only when its timer runs.
            EXPECT_EQ(g.modes.ScreenState, ScreenLock);
            // The offer over an application waits 1500 ms and looks whether a call rings.
            EXPECT_EQ(TimerRan(BUSY_SMS_TIMER), r.busy != 0 && !stays);
            if (r.busy && !stays) {
                // Status is written between EndCaller and the timer, since the handler is what
                // looks at it. Calling OnLockTimer directly saves the wait: with Status 0 the
                // offer comes up over the application, with a second call ringing the state stays
                // ScreenLock.
                SetPhone(u"Status", r.rings_later ? 0x10000 : 0);
                OnLockTimer(g, BUSY_SMS_TIMER);
                EXPECT_EQ(g.modes.ScreenState, r.prompt == 10 ? ScreenBusySmsOverApp : ScreenLock);
            }
        }
        // The next row reuses these globals, so the prompt state, the frame hold and the running
        // timers must go, or TimerRan and the state checks would see this row's leftovers.
        g.modes.ScreenState = ScreenLock;
        g.modes.FrameHold = 0;
        KillAllTimer(g, false);
        StopLockTimer(g, BUSY_SMS_CLOSE_TIMER);
    }
}

// CallEndCheck is called by hand in place of its timer, through both ways the wait can end: the
// call has been over for 3 seconds, or the lock window is already in front.
TEST_F(EndCallerTest, HiddenForACallTheLockScreenComesBackWhenItIsOver) {
    Ringing();
    g.modes.LockedFlag = 1;
    SetPhone(u"Active Call Count", 1);
    EndCaller(g, 0);
    ASSERT_EQ(g.call.HiddenForCall, 1);
    // The desktop is put in front so that the lock window is not. With the lock window in front
    // the first check would end the wait at once, as the second half of the test shows.
    ShowWindow(GetDesktopWindow(), SW_SHOW);
    SetForegroundWindow(GetDesktopWindow());
    PumpMessages();

    CallEndCheck(g); // the call goes on
    EXPECT_EQ(g.call.HiddenForCall, 1);
    SetPhone(u"Active Call Count", 0);
    CallEndCheck(g); // over: the quiet time starts
    EXPECT_EQ(g.call.HiddenForCall, 1);
    EXPECT_FALSE(TimerRan(WM_Starting));
    // The start of the quiet time is moved back instead of sleeping. 2000 ms is short of the 3
    // seconds; 1100 more makes at least 3100 ms, and the next check brings the lock screen back.
    g.call.NoCallSinceTick -= 2000;
    CallEndCheck(g);
    EXPECT_EQ(g.call.HiddenForCall, 1) << "not yet 3 s";
    g.call.NoCallSinceTick -= 1100;
    CallEndCheck(g);
    EXPECT_EQ(g.call.HiddenForCall, 0);
    EXPECT_EQ(g.modes.FrameHold, 1) << "back without recording a new lock time";
    EXPECT_TRUE(TimerRan(WM_Starting));
    EXPECT_EQ(g.modes.LockedFlag, 1);

    // The service's re-lock came first: the lock window in front ends the wait.
    Ringing();
    g.modes.LockedFlag = 1;
    SetPhone(u"Active Call Count", 1);
    EndCaller(g, 0);
    ASSERT_EQ(g.call.HiddenForCall, 1);
    // The active call count is still 1 here, so it is the window in front that ends the wait, not
    // the end of the call. No return is needed then, hence no WM_Starting timer.
    Front();
    CallEndCheck(g);
    EXPECT_EQ(g.call.HiddenForCall, 0);
    EXPECT_FALSE(TimerRan(CALL_END_TIMER));
    EXPECT_FALSE(TimerRan(WM_Starting));
}

// FindElapsedTimeWindow keeps the handle it found in ElapsedTimeWindow and renders its text into
// LastCallTimeImage. A kept handle must be dropped once the window behind it is gone.
TEST_F(EndCallerTest, TheElapsedTimeControlIsForgottenOnceGone) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    // The class name ends in 7 here and in 2 in the panel test below, so the search must accept
    // both.
    wc.lpszClassName = u"MS_PHONE_ELAPSEDTIME7";
    RegisterClassW(&wc);
    HWND call = MakeRecorder(u"CallDialog");
    HWND elapsed = CreateWindowExW(0, u"MS_PHONE_ELAPSEDTIME7", u"0:05", WS_CHILD, 0, 0, 10, 10,
                                   call, 0, 0, nullptr);
    ASSERT_NE(elapsed, 0u);
    ASSERT_TRUE(FindElapsedTimeWindow(g, call));
    EXPECT_EQ(g.call.ElapsedTimeWindow, elapsed);
    EXPECT_GT(g.gfx.LastCallTimeImage.width, 0);

    DestroyWindow(elapsed);
    // Emptied by hand, so that a width above 0 after the next call would show that the destroyed
    // control had been read.
    ResetImage(g.gfx.LastCallTimeImage, TRUE);
    EXPECT_TRUE(FindElapsedTimeWindow(g, 0)) << "the timer's call without a window";
    EXPECT_EQ(g.call.ElapsedTimeWindow, 0u);
    EXPECT_EQ(g.gfx.LastCallTimeImage.width, 0) << "a destroyed control is not read";
    EXPECT_FALSE(FindElapsedTimeWindow(g, call)) << "looked for again: none left";

    // The next call's control is found afresh, and forgotten after the last-call panel.
    HWND next = CreateWindowExW(0, u"MS_PHONE_ELAPSEDTIME7", u"0:09", WS_CHILD, 0, 0, 10, 10, call,
                                0, 0, nullptr);
    ASSERT_TRUE(FindElapsedTimeWindow(g, call));
    EXPECT_EQ(g.call.ElapsedTimeWindow, next);
    // This control still exists, unlike the first one: the last-call panel drops the handle
    // because the call is over, not because the window is gone.
    UpdateLastCallPanel(g, call);
    EXPECT_EQ(g.call.ElapsedTimeWindow, 0u);
}

} // namespace

namespace {

// LastCallShown goes from 2 for the call in progress to 1 for the last call and 0 for no panel.
// The appointment line count is put aside on the way in and restored on the way out: 3, 0, 3.
TEST_F(EndCallerTest, ThePanelShowsTheCallInProgressAndThenTheLastCall) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"MS_PHONE_ELAPSEDTIME2";
    RegisterClassW(&wc);
    HWND call = MakeRecorder(u"CallWindow");
    CreateWindowExW(0, u"MS_PHONE_ELAPSEDTIME2", u"0:05", WS_CHILD, 0, 0, 10, 10, call, 0, 0,
                    nullptr);
    LockContent& c = g.content;
    c.AppointmentLineCount = 3;
    UpdateInCallPanel(g, call);
    EXPECT_EQ(c.LastCallShown, 2);
    EXPECT_EQ(c.AppointmentLineCount, 0) << "put aside while the call goes on";
    EXPECT_GT(g.gfx.LastCallTitleImage.width, 0);
    EXPECT_GT(g.gfx.LastCallTimeImage.width, 0);
    EXPECT_TRUE(TimerRan(CALL_TIME_TIMER));

    // No name yet: the last-call panel needs one.
    UpdateLastCallPanel(g, call);
    EXPECT_EQ(c.AppointmentLineCount, 3) << "the appointments back";
    EXPECT_FALSE(TimerRan(WM_ResetLastCall));
    // Writing the registry draws nothing by itself; CallerNameChanged reads the value and renders
    // the name image that the last-call panel requires.
    RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Caller Name", u"Ann Example");
    CallerNameChanged(g);
    ASSERT_GT(g.gfx.LastCallNameImage.width, 0);
    // The width stands in for the text: a different width after the number arrives would mean the
    // number had replaced the name.
    const LONG name_width = g.gfx.LastCallNameImage.width;
    RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Caller Number", u"5551234");
    CallerNumberChanged(g);
    EXPECT_EQ(g.gfx.LastCallNameImage.width, name_width) << "the name is kept over the number";
    UpdateLastCallPanel(g, call);
    EXPECT_EQ(c.LastCallShown, 1);
    EXPECT_TRUE(TimerRan(WM_ResetLastCall));

    // Without a window: at once while the service is locked, else gone.
    g.modes.ServiceLocked = 0;
    UpdateLastCallPanel(g, 0);
    EXPECT_EQ(c.LastCallShown, 0);
    EXPECT_EQ(g.gfx.LastCallNameImage.width, 0);
}

// The label is rendered into ClockImages[2]. The second text is longer and would give a wider
// image, so an unchanged width shows that the first label was kept.
TEST_F(EndCallerTest, TheNumbersLabelComesOncePerCall) {
    g.settings.CallerID = 1;
    RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Incoming Caller PropName",
                      u"Mobile");
    UpdateIncomingProperty(g);
    const LONG first = g.gfx.ClockImages[2].width;
    ASSERT_GT(first, 0);
    RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Incoming Caller PropName",
                      u"A much longer label");
    UpdateIncomingProperty(g);
    EXPECT_EQ(g.gfx.ClockImages[2].width, first);
}

} // namespace
