/*
 * Takes down overlays and previews and puts the lock screen's state back. Each closer compares
 * ScreenState with its own screens, stops the timers it knows of, changes the state and releases
 * what the panel had loaded. The volume and power-off screens also give the foreground back to
 * PrevFrontWindow through HandForegroundBack. AllToNormal chains the closers, and Preview2Normal
 * is the variant for the unlock.
 */
#include "lock_closers.h"

#include "common/log.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "slider_forms.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "window/window.h"

namespace {

// The window that was in front before the overlay gets it back; when that was the lock
// window itself its display-off countdowns restart, otherwise veyra steps aside.
void HandForegroundBack(LockGlobals& g) {
    HWND prev = g.PrevFrontWindow;
    // The window may have been destroyed or hidden since the overlay opened, so the handle is
    // checked before it is shown again.
    if (prev && IsWindow(prev) && IsWindowVisible(prev)) {
        ShowWindow(prev, SW_SHOW);
        SetForegroundWindow(prev);
    }
    if (prev && prev == g.LockWindow) {
        SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    } else {
        KillAllTimer(g, true);
        ShowWindow(g.LockWindow, SW_HIDE);
    }
}

// ScreenState is already ScreenLock when unload runs, so unload cannot learn from it which panel
// was up.
void ClosePanel(LockGlobals& g, void (*unload)(LockGlobals&), bool clear_target) {
    g.modes.PanelFade = 0;
    g.modes.ScreenState = ScreenLock;
    unload(g);
    if (clear_target) g.modes.SlideTarget = TargetNone;
}

} // namespace

void BusySms2Normal(LockGlobals& g) {
    // Kept from before the reset, because UnloadBusySmsPrompt must still be told whether the
    // prompt lay over an application.
    BYTE state = g.modes.ScreenState;
    if (state != ScreenBusySmsOnLock && state != ScreenBusySmsOverApp) return;
    StopLockTimer(g, BUSY_SMS_CLOSE_TIMER);
    g.modes.PanelFade = 0;
    g.modes.ScreenState = ScreenLock;
    UnloadBusySmsPrompt(g, state == ScreenBusySmsOverApp);
}

void Notify2Normal(LockGlobals& g) {
    WriteLog(u"Notify2Normal %d", g.modes.ScreenState);
    if (g.modes.ScreenState != ScreenReminderPreview) return;
    StopLockTimer(g, REMINDER_TRY_TIMER);
    StopLockTimer(g, REMINDER_CLOSE_TIMER);
    ClosePanel(g, UnloadReminderPanel, true);
}

void Msg2Normal(LockGlobals& g) {
    WriteLog(u"Msg2Normal %d", g.modes.ScreenState);
    if (g.modes.ScreenState != ScreenMessagePreview) return;
    StopLockTimer(g, WM_StartMessage);
    ClosePanel(g, UnloadMessagePanel, true);
}

void Task2Normal(LockGlobals& g) {
    if (g.modes.ScreenState == ScreenTaskPreview) ClosePanel(g, UnloadTaskPanel, true);
}

void MissedCall2Normal(LockGlobals& g) {
    if (g.modes.ScreenState == ScreenMissedCallPreview) ClosePanel(g, UnloadMissedCallPanel, true);
}

void VolumeControl2Normal(LockGlobals& g) {
    BYTE state = g.modes.ScreenState;
    if (state != ScreenRingerVolume && state != ScreenInCallVolume) return;
    EndRingPreview(g);
    PostToService(WM_VolumeControl, 0, 0);
    WriteLog(u"VolumeControl2Normal %0X", (unsigned)(UINT_PTR)g.PrevFrontWindow);
    HandForegroundBack(g);
    g.modes.ScreenState = ScreenLock;
    ReloadWallpaper(g);
    ClosePhoneDevice(g);
}

// With no_animation the screen goes at once. The closing log line is written even when the
// power-off screen was not up.
void ShutDown2Normal(LockGlobals& g, bool no_animation) {
    if (g.modes.ScreenState == ScreenPowerOff) {
        WriteLog(u"ShutDown2Normal %0X slide=%0X", (unsigned)(UINT_PTR)g.PrevFrontWindow,
                 (unsigned)(UINT_PTR)g.LockWindow);
        if (!no_animation) AnimateShutDown(g, 1, -1);
        HandForegroundBack(g);
        StopLockTimer(g, POWER_OFF_CLOSE_TIMER);
        // The power-off screen can cover another screen, so the saved state returns here instead
        // of ScreenLock. PrevFrontWindow is cleared only now because HandForegroundBack reads it.
        g.modes.ScreenState = g.modes.SavedScreenState;
        g.PrevFrontWindow = 0;
        FreePowerOffImages(g);
        ReloadWallpaper(g);
        if (!g.settings.NoSoftKey) LoadSliderArrows(g);
        PlaceSliderAtBottom(g);
        g.modes.ButtonPressed[2] = 0;
        SetUnlockSlider(g);
        PostToService(WM_ShutDown, 1, 0);
    }
    WriteLog(u"ShutDown2Normal End");
}

// ShutDown2Normal has to come first: it may bring back a saved state that a later closer then
// handles. With ScreenReminderPreview saved, it restores 11 and Notify2Normal closes that preview;
// in the reverse order the preview would stay up.
void AllToNormal(LockGlobals& g) {
    ShutDown2Normal(g, false);
    VolumeControl2Normal(g);
    BusySms2Normal(g);
    Notify2Normal(g);
    Msg2Normal(g);
    Task2Normal(g);
    MissedCall2Normal(g);
}

void Preview2Normal(LockGlobals& g) {
    switch (g.modes.ScreenState) {
    case ScreenReminderPreview:
        StopLockTimer(g, REMINDER_CLOSE_TIMER);
        // SlideTarget survives, unlike in Notify2Normal, since it names what the completed slide
        // opens.
        ClosePanel(g, UnloadReminderPanel, false);
        break;
    case ScreenMessagePreview:
        ClosePanel(g, UnloadMessagePanel, false);
        break;
    case ScreenTaskPreview:
        ClosePanel(g, UnloadTaskPanel, false);
        break;
    case ScreenMissedCallPreview:
        ClosePanel(g, UnloadMissedCallPanel, false);
        break;
    default:
        break;
    }
    // Reached from the default case too, so the badge fades are reset even when no preview was up.
    ResetBadgeFades(g);
}
