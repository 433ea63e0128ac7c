/*
 * Carries out what each timer of the lock window does when it fires, with OnLockTimer as the
 * single way in. Window timers repeat until killed, so one-shot cases stop their own timer before
 * acting, while the retry cases count passes in LockModes and stop at a limit. ScreenTimerRunning
 * decides whether a tick draws: RequestScreenTimer sets it, KillAllTimer clears it. SetOffLCD
 * stamps the time from which DisplayOffCheck measures its countdown. A suspended display has to be
 * resumed before a redraw is requested, or the request is dropped.
 */
#include "lock_timers.h"

#include "common/log.h"
#include "lock_closers.h"
#include "lock_globals.h"
#include "emergency_dialer.h"
#include "lock_later.h"
#include "password_pad.h"
#include "slider.h"
#include "slider_forms.h"
#include "transitions.h"
#include "lock_input.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_show.h"
#include "kernel/kernel.h"
#include "time/time.h"
#include "protocol/protocol.h"
#include "window/message.h"
#include "window/window.h"

namespace {

// Display-off when a countdown fires: only for the lock window in front, off the screens
// that keep the display on, after a whole period, on the matching power source.
void DisplayOffCheck(LockGlobals& g, UINT id) {
    // Stopped before any test, so every early return below leaves this countdown off until
    // SetOffLCD starts it again.
    StopLockTimer(g, id);
    if (GetForegroundWindow() != g.LockWindow) return;
    const LockModes& m = g.modes;
    if (id == OFF_LCD_TIMER)
        WriteLog(u"OFF_LCD_TIMER State=%d AC=%d", m.ScreenState, g.content.OnAcPower);
    switch (m.ScreenState) {
    case ScreenIncomingCall:
    case ScreenOutgoingCall:
    case ScreenPowerOff:
    case ScreenRingerVolume:
        return;
    case ScreenEmergencyDialer:
        // The dialer alone does not hold the display on; only a call in progress does.
        if (DialerCallInProgress(g)) return;
        break;
    default:
        break;
    }
    bool ac_timer = id == AC_OFF_LCD_TIMER;
    DWORD period = (ac_timer ? g.settings.ACOffLCD : g.settings.OffLCD) * 1000u;
    // Drops a tick still queued from an earlier countdown, since SetOffLCD has moved the stamp on.
    // The unsigned difference stays right when the tick counter wraps: set at 0xFFFFFF00 and read
    // at 0x100 gives 512 ms.
    if (GetTickCount() - m.OffLcdSetTick < period) return;
    // Both countdowns run side by side, and only the one matching the present power source may
    // act.
    if (ac_timer != (g.content.OnAcPower != 0)) return;
    RequestDisplayOff(g, ac_timer ? g.settings.ACBlankScreen : g.settings.BlankScreen);
}

// The slider moves before the frame is drawn, so the frame shows its new place. A seek repeat ends
// the tick early and skips the glide step.
void AnimationTick(LockGlobals& g) {
    LockModes& m = g.modes;
    if (!m.KnobLocked) SliderTick(g);
    if (m.ScreenTimerRunning) {
        if (m.ScreenState == ScreenIncomingCall && !m.BusySmsPending && IsIncomingCall())
            SetForegroundWindow(g.LockWindow);
        DrawFrame(g, AlphaOpaque, AlphaOpaque);
    }
    if (m.SeekButtonHeld) {
        // The wait is 1300 ms until SeekRepeatCount is nonzero, then 300 ms. At 66 ms a tick, 19
        // ticks make 1254 ms and 20 make 1320, so the first repeat comes about 20 ticks after the
        // touch.
        DWORD wait = g.content.SeekRepeatCount ? SEEK_REPEAT_NEXT_MS : SEEK_REPEAT_FIRST_MS;
        if (GetTickCount() - g.content.TouchDownTick > wait) {
            SeekRepeat(g);
            return;
        }
    }
    if (!m.PenOnKnob) GlideStep(g);
}

// A preview is built on the first pass, the lock window re-asserted on six passes.
void PreviewRetry(LockGlobals& g, UINT id) {
    LockModes& m = g.modes;
    bool reminder = id == REMINDER_TRY_TIMER;
    if (!reminder) WriteLog(u"WM_StartMessage %d", m.PreviewTryCount);
    // Open panels are put back to normal before the new one loads. Nothing in this function sets
    // the count back to 0, so a new preview is built only if the count was cleared beforehand.
    if (m.PreviewTryCount == 0) {
        bool pad = m.ScreenState == ScreenPasswordPad || m.ScreenState == ScreenEmergencyDialer;
        if (!reminder) ResetBadgeFades(g);
        if (pad) PadSlideOut(g, false);
        BusySms2Normal(g);
        Msg2Normal(g);
        Task2Normal(g);
        MissedCall2Normal(g);
        if (reminder) {
            LoadReminderPanel(g);
            SetSlideTarget(g, m.SlideTarget, true);
            ResetBadgeFades(g);
            g.content.IconFade[NotifyReminder] = AlphaOpaque;
        } else {
            static const LPCWSTR caches[] = {u"Software\\Kestrin\\Veyra\\SMS",
                                             u"Software\\Kestrin\\Veyra\\MMS",
                                             u"Software\\Kestrin\\Veyra\\Message"};
            static const BYTE kinds[] = {NotifySms, NotifyMms, NotifyEmail};
            // One index serves both tables, so their rows must stay in the same order. A
            // MessageKind of 3 or more falls back to row 0, the SMS row.
            BYTE kind = m.MessageKind < 3 ? m.MessageKind : 0;
            // If the panel does not load, the slide target and the icon fade stay as they were.
            if (LoadMessagePanel(g, caches[kind])) {
                SetSlideTarget(g, TargetMessage, true);
                g.content.IconFade[kinds[kind]] = AlphaOpaque;
            }
        }
    }
    if (m.LockedFlag)
        FadeInStart(g, false);
    else
        StopLockTimer(g, id);
    if (m.PreviewTryCount == 5 || (reminder && m.PreviewTryCount == 25)) StopLockTimer(g, id);
    m.PreviewTryCount++;
}

// Acts only in the two busy-SMS states; in any other state the late timer changes nothing.
void BusySmsClose(LockGlobals& g) {
    LockModes& m = g.modes;
    if (m.ScreenState == ScreenBusySmsOverApp) {
        // The earlier window is brought forward before the lock window is hidden. The handle is
        // cleared once used, so it is not restored twice.
        if (g.PrevFrontWindow && IsWindowVisible(g.PrevFrontWindow)) {
            ShowWindow(g.PrevFrontWindow, SW_SHOW);
            SetForegroundWindow(g.PrevFrontWindow);
            g.PrevFrontWindow = 0;
        }
        m.PanelFade = 0;
        UnloadBusySmsPrompt(g, true);
        KillAllTimer(g, true);
        ShowWindow(g.LockWindow, SW_HIDE);
    } else if (m.ScreenState == ScreenBusySmsOnLock) {
        // Here the lock screen stays in view, so its display-off countdowns start afresh.
        SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    } else {
        return;
    }
    m.ScreenState = ScreenLock;
}

// Serves two timers that share RepeatLockCount. The caller variant goes on only in the power-off
// and incoming-call states and otherwise stops at once.
void RepeatLock(LockGlobals& g, UINT id) {
    LockModes& m = g.modes;
    if (id == WM_StartRepeatLock) {
        WriteLog(u"WM_StartRepeatLock %d(%d) S=%d", m.LockedFlag, m.RepeatLockCount, m.ScreenState);
        if (m.LockedFlag)
            FadeInStart(g, false);
        else
            StopLockTimer(g, id);
    } else {
        WriteLog(u"WM_StartRepeatCallerLock %d(%d) S=%d", m.LockedFlag, m.RepeatLockCount,
                 m.ScreenState);
        if (m.ScreenState == ScreenPowerOff) {
            SetSlideForeground(g);
        } else if (m.ScreenState == ScreenIncomingCall) {
            HideCallWindows(g);
        } else {
            StopLockTimer(g, id);
            return;
        }
    }
    // Tested before the increment, so a count that began at 0 stops the timer on the ninth pass.
    if (m.RepeatLockCount == 8) StopLockTimer(g, id);
    m.RepeatLockCount++;
    if (id == WM_StartRepeatLock) RequestScreenTimer(g, 0);
}

} // namespace

// Starting an id that already runs replaces its period and restarts the wait. Even with 0 ms the
// work comes later through the message loop, after the caller has returned.
void StartLockTimer(LockGlobals& g, UINT id, UINT ms) {
    SetTimer(g.LockWindow, id, ms, nullptr);
}

void StopLockTimer(LockGlobals& g, UINT id) {
    KillTimer(g.LockWindow, id);
}

void OnLockTimer(LockGlobals& g, UINT id) {
    LockModes& m = g.modes;
    switch (id) {
    case OFF_LCD_TIMER:
    case AC_OFF_LCD_TIMER:
        DisplayOffCheck(g, id);
        break;
    case SCREEN_TIMER:
        AnimationTick(g);
        break;
    case CLOCK_TIMER:
        UpdateClock(g);
        PadClockTick(g);
        break;
    case WM_Starting:
        StopLockTimer(g, id);
        WriteLog(u"WM_Starting");
        FadeInStart(g, true);
        break;
    case CALLER_CLOCK_TIMER:
        UpdateSmallClock(g);
        break;
    case WM_ResetLastCall:
        StopLockTimer(g, id);
        g.content.LastCallFadeStep = 2;
        WriteLog(u"WM_ResetLastCall");
        RequestScreenTimer(g, 0);
        break;
    case VOLUME_CLOSE_TIMER:
        StopLockTimer(g, id);
        VolumeControl2Normal(g);
        break;
    case ANSWER_TIMER:
        StopLockTimer(g, id);
        m.KnobLocked = 0;
        PostToService(WM_PhoneKey, PHONE_KEY_ANSWER, 0);
        break;
    case IGNORE_TIMER:
        StopLockTimer(g, id);
        IgnoreCall(g, PHONE_KEY_IGNORE);
        break;
    case BUSY_SMS_TIMER:
        StopLockTimer(g, id);
        // The prompt is held back if a call is ringing when the delay ends.
        if (!IsIncomingCall()) ShowBusySmsPrompt(g, true);
        break;
    case BUSY_SMS_CLOSE_TIMER:
        StopLockTimer(g, id);
        BusySmsClose(g);
        break;
    case REMINDER_TRY_TIMER:
    case WM_StartMessage:
        PreviewRetry(g, id);
        break;
    case REMINDER_CLOSE_TIMER:
        StopLockTimer(g, id);
        // The state may have changed since the timer was set, so only a reminder preview still
        // showing is closed.
        if (m.ScreenState == ScreenReminderPreview) {
            SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
            m.ScreenState = ScreenLock;
        }
        break;
    case EMERGENCY_END_TIMER:
        StopLockTimer(g, id);
        RequestScreenTimer(g, 0);
        SetAllTimer(g);
        break;
    case WM_StartRepeatLock:
    case WM_StartRepeatCallerLock:
        RepeatLock(g, id);
        break;
    case EMERGENCY_TIMER:
        if (m.ScreenState != ScreenEmergencyDialer)
            StopLockTimer(g, id);
        else
            EmergencyTimerTick(g);
        break;
    case POWER_OFF_CLOSE_TIMER:
        StopLockTimer(g, id);
        ShutDown2Normal(g, false);
        break;
    case WEATHER_WAKE_TIMER:
        StopLockTimer(g, id);
        WakeWeatherWorker(g); // absorbed while a refresh runs
        break;
    case CALL_TIME_TIMER:
        FindElapsedTimeWindow(g, 0);
        RequestScreenTimer(g, 0);
        break;
    case CALL_END_TIMER:
        CallEndCheck(g);
        break;
    case RING_PREVIEW_TIMER:
        EndRingPreview(g);
        break;
    case KNOB_RESET_TIMER:
        StopLockTimer(g, id);
        m.KnobLocked = 0;
        // With the fade at 0 the knob reappears at its rest position and DrawBottomBar brings it
        // up by 4 a frame.
        g.content.KnobX = KnobRestPosition(g);
        g.content.KnobFade = 0;
        break;
    default:
        break;
    }
}

// A value of 0 stops that countdown. Both share one stamp, so changing either restarts the measure
// for both; 30 and 60 give periods of 30000 and 60000 ms.
void SetOffLCD(LockGlobals& g, BYTE seconds, BYTE ac_seconds) {
    WriteLog(u"SetOffLCD %d(AC=%d)", seconds, ac_seconds);
    g.modes.OffLcdSetTick = GetTickCount();
    if (seconds > 0)
        StartLockTimer(g, OFF_LCD_TIMER, seconds * 1000u);
    else
        StopLockTimer(g, OFF_LCD_TIMER);
    if (ac_seconds > 0)
        StartLockTimer(g, AC_OFF_LCD_TIMER, ac_seconds * 1000u);
    else
        StopLockTimer(g, AC_OFF_LCD_TIMER);
}

void SetScreenTimer(LockGlobals& g) {
    StartLockTimer(g, SCREEN_TIMER, SCREEN_TICK_MS);
    WriteLog(u"Set Screen Timer");
}

void KillScreenTimer(LockGlobals& g) {
    StopLockTimer(g, SCREEN_TIMER);
    WriteLog(u"Kill Screen Timer");
}

// Stops the two display-off countdowns, the animation and the clock; timers with other ids keep
// running, such as a pending POWER_OFF_CLOSE_TIMER.
void KillAllTimer(LockGlobals& g, bool suspend) {
    SetOffLCD(g, 0, 0);
    KillScreenTimer(g);
    if (suspend) SuspendDisplay(g.display);
    // Without this, RequestScreenTimer would take the animation for running and never start it
    // again.
    g.modes.ScreenTimerRunning = 0;
    StopLockTimer(g, CLOCK_TIMER);
    WriteLog(u"KillAllTimer s=%d", suspend ? 1 : 0);
}

void RequestScreenTimer(LockGlobals& g, BYTE quiet) {
    // A running timer is left alone, because setting it again on each request would keep pushing
    // the next tick back.
    if (IsDisplaySuspended(g.display) || quiet || g.modes.ScreenTimerRunning) return;
    g.modes.ScreenTimerRunning = 1;
    SetScreenTimer(g);
}

void SetAllTimer(LockGlobals& g) {
    // Started whatever the flag says; the request after it then sets the flag, unless the display
    // is suspended.
    SetScreenTimer(g);
    RequestScreenTimer(g, 0);
    StartLockTimer(g, CLOCK_TIMER, 1000);
    SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    WriteLog(u"SetAllTimer");
}

void ResetAnimLCD(LockGlobals& g) {
    SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    g.content.ShimmerSweeps = 1;
    WriteLog(u"ResetAnimLCD");
    RequestScreenTimer(g, 0);
}

// The pad and panels are closed and one full frame is drawn before the timers stop, so the last
// picture is the plain lock screen. The service is told last.
void RequestDisplayOff(LockGlobals& g, BYTE blank) {
    if (g.modes.ScreenState == ScreenPasswordPad || g.modes.ScreenState == ScreenEmergencyDialer) {
        PadSlideOut(g, false);
        g.content.ClockFade = AlphaOpaque;
    }
    AllToNormal(g);
    ResumeDisplay(g.display);
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
    KillAllTimer(g, false);
    PostToService(blank ? WM_OffDisplay : WM_IdleOff, 0, 0);
}
