// What veyra does with the service's messages and with those it posts itself.
#include "common/image_load.h"
#include "common/log.h"
#include "common/sound_profile.h"
#include "lock_closers.h"
#include "lock_globals.h"
#include "emergency_dialer.h"
#include "lock_later.h"
#include "password_pad.h"
#include "slider_forms.h"
#include "transitions.h"
#include "unlock.h"
#include "lock_screen_draw.h"
#include "lock_settings.h"
#include "lock_show.h"
#include "lock_sounds.h"
#include "lock_timers.h"
#include "lock_wndproc.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"

namespace {

// Turns each message into a change of state and, mostly, a request to redraw. HandleServiceMessage
// is a single switch: wparam usually carries the new value, and the low byte of lparam is the
// quiet flag handed on to RequestScreenTimer. Longer reactions, such as an arriving call or the
// backlight going off, sit in the helpers before it. Many cases look at ScreenState first, because
// the lock, preview, call, pad and power-off screens share one set of modes. A message dropped for
// its state or a setting still counts as handled.
BYTE Quiet(LPARAM lparam) {
    return (BYTE)(lparam & 0xFF);
}

// A count message replaces its kind's count and renders its badge.
void SetCount(LockGlobals& g, BYTE kind, WPARAM count) {
    // The kind indexes the array unchecked, so callers pass one of the Notify constants. A count
    // of 0 takes the same path and has its badge rendered too.
    g.counts[kind] = (DWORD)count;
    RenderBadgeCount(g, kind);
}

// The dialer counts as a pad screen because it opens from the pad and is left through it.
bool PadShown(const LockGlobals& g) {
    return g.modes.ScreenState == ScreenPasswordPad || g.modes.ScreenState == ScreenEmergencyDialer;
}

bool DialerInCall(const LockGlobals& g) {
    return DialerCallInProgress(g);
}

// Resets the values that go with the knob's movement as one set, when a call ends and when the pad
// is dropped without a fade.
void KnobBackToRest(LockGlobals& g) {
    g.content.ShimmerPhase = 0;
    g.content.AccDx = g.content.AccDt = 0;
    g.content.LabelAlpha = 0;
    g.content.KnobX = KnobRestPosition(g);
}

void RunCaller(LockGlobals& g, WPARAM wparam, LPARAM lparam) {
    LockModes& m = g.modes;
    WriteLog(u"RunCaller: %d(%0X)", (int)(lparam & 0xFF), (unsigned)wparam);
    // An emergency call is never dropped or covered for another call.
    if (m.ScreenState == ScreenEmergencyDialer && DialerCallInProgress(g)) {
        WriteLog(u"RunCaller: emergency call");
        return;
    }
    // Set only after the emergency check, so a refused call leaves the earlier type in place.
    m.CallType = (BYTE)(lparam & 0xFF);
    // Read before the pad is left, since the curtain test further down still needs to know whether
    // it was there.
    bool pad = PadShown(g);
    if (pad) LeavePadScreen(g, true, true);
    // The old screen is taken down while ScreenState still belongs to it; the new state is set
    // afterwards.
    AllToNormal(g);
    m.CallerNameShown = 0;
    // For this type wparam is a window handle, and the curtains are not touched.
    if (m.CallType == CallDialing) {
        m.ScreenState = ScreenOutgoingCall;
        RunDialingScreen(g, (HWND)wparam);
        return;
    }
    // The curtains open only for a locked screen, and neither for a waiting call nor when the pad
    // has just been left.
    if (m.LockedFlag && m.CallType != CallWaiting && !pad) OpenCurtains(g, true, true);
    m.ScreenState = ScreenIncomingCall;
    RunIncomingCaller(g);
}

void LockPassword(LockGlobals& g) {
    // Settings are read again here, so a password switched on or off since the last load counts
    // for this lock.
    LoadPasswordSettings(g);
    WriteLog(u"WM_LOCK_PASSWORD %d", g.settings.PasswordLock);
    if (!g.settings.PasswordLock) return;
    // One second further back than the password time, so that the very next unlock asks
    // even within the same second.
    SaveLastLockTime(GetLocalSeconds() - g.settings.PasswordTime - 1);
    StartLockTimer(g, WM_Starting, 0);
    // Posted rather than called, so the sound waits until this handler has returned and LockedFlag
    // is set.
    PostMessageW(g.LockWindow, WM_PlayLockSound, 0, 0);
    g.modes.LockedFlag = 1;
}

void ShowNotification(LockGlobals& g, WPARAM wparam) {
    LockModes& m = g.modes;
    WriteLog(u"WM_ShowNotification %d", (int)wparam);
    if (m.ScreenState == ScreenPowerOff) return;
    if (m.ScreenState != ScreenReminderPreview) {
        // With no reminder preview on screen, a first try is set up for 500 ms later. The try
        // count starts at 0 for a nonzero wparam and at 20 otherwise.
        m.PreviewTryCount = wparam ? 0 : 20;
        StartLockTimer(g, REMINDER_TRY_TIMER, 500);
        return;
    }
    // Starts zeroed, so a read that writes nothing counts as no active reminder and leads to the
    // close timer.
    WCHAR active[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell\\Reminders", u"Active", active,
                      MAX_PATH);
    if (active[0]) {
        // wcscmp gives 0 for equal strings: the count becomes 1 if the active reminder is already
        // the one shown, and 0 if another has taken its place.
        m.PreviewTryCount = wcscmp(active, g.content.ShownReminder) == 0 ? 1 : 0;
        StartLockTimer(g, REMINDER_TRY_TIMER, 500);
    } else {
        // Nothing is active any more, so the preview stays for ten seconds and then closes.
        StartLockTimer(g, REMINDER_CLOSE_TIMER, 10000);
    }
    WriteLog(u"Active N:%s(%s)", active, g.content.ShownReminder);
}

void BacklightOff(LockGlobals& g, bool fade) {
    if (fade) WriteLog(u"WM_BACKLIGHT_OFF %d", g.modes.ScreenState);
    // The screen of an emergency call stays as it is, with or without the fade.
    if (DialerInCall(g)) return;
    if (PadShown(g)) {
        if (fade) {
            PadSlideOut(g, false);
        } else {
            // The dialer has to give way to the pad first, so that UnloadPasswordPad finds the pad
            // in place.
            if (g.modes.ScreenState == ScreenEmergencyDialer) RestorePadFromDialer(g);
            UnloadPasswordPad(g);
            KnobBackToRest(g);
            g.modes.KnobLocked = 0;
        }
    }
    // Reached on each path but the emergency call, also right after PadSlideOut.
    AllToNormal(g);
    // Tested after AllToNormal, so what counts is a target still set by then.
    if (g.modes.SlideTarget != TargetNone) SetUnlockSlider(g);
}

void ChangeCallForwarding(LockGlobals& g, WPARAM on) {
    // The old image goes first, so with forwarding off, or a path that does not fit, the image is
    // left empty.
    ResetImage(g.content.DivertedImage, TRUE);
    if (!on) return;
    WCHAR path[MAX_PATH];
    if (_snwprintf(path, MAX_PATH, u"%s\\gfx\\diverted.png", g.InstallDir) < 0) return;
    LoadImageFile(g.content.DivertedImage, g.display, path, 0, 0, 0, FALSE);
}

void ChangeHeadset(LockGlobals& g, WPARAM bits) {
    // The service passes the two headset bits 0x10 and 0x04 through.
    BYTE& cell = g.content.StatusIcons[3];
    // Bit 0x04 is tested last and wins: 0x10 gives 8, 0x04 or 0x14 gives 9, neither gives 0.
    cell = (bits & 0x10) ? 8 : 0;
    if (bits & 0x04) cell = 9;
}

} // namespace

bool HandleServiceMessage(LockGlobals& g, UINT message, WPARAM wparam, LPARAM lparam) {
    LockModes& m = g.modes;
    LockContent& c = g.content;
    // Taken for every message, though some use lparam otherwise: WM_RunCaller carries the call
    // type there and WM_ServiceLockState a second flag.
    BYTE quiet = Quiet(lparam);
    switch (message) {
    case WM_UpdateBattery:
        UpdateBattery(g, (BYTE)(wparam & 0xFF), quiet);
        WriteLog(u"WM_UpdateBattery %d", (int)lparam);
        break;
    case WM_PowerOffDevice:
        PowerOffDevice(g);
        break;
    case WM_EndCaller:
        WriteLog(u"WM_EndCaller %d", (int)wparam);
        // The dialing screen ends the same way once dialing stops.
        if (m.ScreenState != ScreenIncomingCall && m.ScreenState != ScreenOutgoingCall) break;
        EndCaller(g, wparam);
        // Follows EndCaller, so the rest position is asked for in the state that call leaves
        // behind.
        KnobBackToRest(g);
        break;
    case WM_CHANGE_SN_PHONESIGNALSTRENGTH:
        SetSignalLevel(g, (BYTE)(wparam & 0xFF));
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_PHONEMISSEDCALLS:
        SetCount(g, NotifyMissedCalls, wparam);
        WriteLog(u"WM_CHANGE_PHONEMISSEDCALLS");
        // While FrameHold is set the count and badge are still brought up to date; only the redraw
        // is left out.
        if (!m.FrameHold) RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_MESSAGINGSMSUNREAD:
    case WM_CHANGE_MESSAGINGTOTALEMAILUNREAD: {
        bool sms = message == WM_CHANGE_MESSAGINGSMSUNREAD;
        SetCount(g, sms ? NotifySms : NotifyEmail, wparam);
        WriteLog(sms ? u"WM_CHANGE_MESSAGINGSMSUNREAD %d"
                     : u"WM_CHANGE_MESSAGINGTOTALEMAILUNREAD %d",
                 (int)wparam);
        RequestScreenTimer(g, quiet);
        // The same numbers as MessageKind: 0 for SMS, 2 for mail.
        BYTE kind = sms ? 0 : 2;
        // A preview of this kind already on screen is loaded afresh, by way of WM_ShowMessage and
        // its delay. A count of 0 leaves it alone.
        if (wparam > 0 && m.ScreenState == ScreenMessagePreview && m.MessageKind == kind)
            PostMessageW(g.LockWindow, WM_ShowMessage, kind, 0);
        break;
    }
    case WM_CHANGE_MESSAGINGMMSUNREAD:
        // With MMS switched off the count keeps its old value, and the message is still reported
        // as handled.
        if (!g.settings.ShowMMS) break;
        SetCount(g, NotifyMms, wparam);
        WriteLog(u"WM_CHANGE_MESSAGINGMMSUNREAD");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD:
        SetCount(g, NotifyVoicemail, wparam);
        WriteLog(u"WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_TASKSACTIVE:
        SetCount(g, NotifyTask, wparam);
        WriteLog(u"WM_CHANGE_TASKSACTIVE");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_FLEXMAILUNREAD:
        SetCount(g, NotifyFlexMail, wparam);
        WriteLog(u"WM_CHANGE_FLEXMAILUNREAD");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_WLMUNREAD:
        SetCount(g, NotifyWindowsLive, wparam);
        WriteLog(u"WM_CHANGE_WLMUNREAD");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_REMINDER:
        SetCount(g, NotifyReminder, wparam);
        WriteLog(u"WM_CHANGE_REMINDER");
        RequestScreenTimer(g, quiet);
        if (wparam == 0 &&
            (m.ScreenState == ScreenLock || m.ScreenState == ScreenReminderPreview)) {
            // Set even when coming from the plain lock screen, so Notify2Normal runs from the
            // reminder preview state in both cases.
            m.ScreenState = ScreenReminderPreview;
            Notify2Normal(g);
        }
        break;
    case WM_CallConnection:
        // The four call progress messages matter only to the emergency dialer; on other screens
        // they are swallowed without a trace.
        if (m.ScreenState != ScreenEmergencyDialer) break;
        m.EmergencyCallState = EmergencyConnected;
        DialerCallConnected(g);
        StartLockTimer(g, EMERGENCY_TIMER, 1000);
        // The count goes back to 0 before its timer starts, so the repeats begin afresh for this
        // call.
        m.RepeatLockCount = 0;
        StartLockTimer(g, WM_StartRepeatLock, 200);
        RequestScreenTimer(g, quiet);
        SetOffLCD(g, 0, 0);
        break;
    case WM_CallDialing:
        if (m.ScreenState != ScreenEmergencyDialer) break;
        m.EmergencyCallState = EmergencyDialing;
        DialerCallDialing(g);
        m.RepeatLockCount = 0;
        StartLockTimer(g, WM_StartRepeatLock, 200);
        RequestScreenTimer(g, quiet);
        SetOffLCD(g, 0, 0);
        break;
    case WM_CallDisconnected:
        if (m.ScreenState != ScreenEmergencyDialer) break;
        // The state changes at once, while the screen keeps its last look until the timer runs out
        // after three seconds.
        m.EmergencyCallState = EmergencyReady;
        DialerCallDisconnected(g);
        // The pause before the redraw runs on a timer, so calls keep arriving meanwhile.
        StartLockTimer(g, EMERGENCY_END_TIMER, 3000);
        break;
    case WM_CallBusy:
        if (m.ScreenState != ScreenEmergencyDialer) break;
        m.EmergencyCallState = EmergencyReady;
        DialerCallBusy(g);
        // Unlike a disconnected call, a busy line is redrawn without a pause.
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_SN_PHONEOPERATORNAME:
        UpdateOperatorName(g);
        WriteLog(u"WM_CHANGE_SN_PHONEOPERATORNAME %d", (int)lparam);
        RequestScreenTimer(g, quiet);
        break;
    case WM_ChangeNextAlarm:
        if (!g.settings.ShowAlarm) break;
        UpdateNextAlarm(g);
        // The alarm image's height shifts the appointments and the band below it, so the top bar
        // is laid out again before the redraw.
        LayoutTopBar(g);
        WriteLog(u"Change Next Alarm");
        RequestScreenTimer(g, quiet);
        break;
    case WM_StopAllTimer:
        WriteLog(u"WM_StopAllTimer");
        KillAllTimer(g, false);
        break;
    case WM_Unlocked:
        if (m.ScreenState == ScreenPasswordPad || m.ScreenState == ScreenPowerOff ||
            m.ScreenState == ScreenIncomingCall)
            break;
        SlideUnlockDone(g, wparam == 1);
        break;
    case WM_CHANGE_SN_PHONERINGER:
        UpdateSoundProfile(&c.StatusIcons[0]);
        WriteLog(u"WM_CHANGE_SN_PHONERINGER");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_SN_BLUETOOTH:
        c.StatusIcons[1] = (wparam & 1) ? 4 : 0;
        WriteLog(u"WM_CHANGE_SN_BLUETOOTH");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_SN_WIFI:
        // Only bit 1 counts here: 2 and 3 give icon 5, while 1 gives none.
        c.StatusIcons[2] = (wparam & 2) ? 5 : 0;
        WriteLog(u"WM_CHANGE_SN_WIFI");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_BT_HEADPHONE:
        c.StatusIcons[3] = wparam ? 8 : 0;
        WriteLog(u"WM_CHANGE_BT_HEADPHONE");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_BT_MSHEADPHONE:
        ChangeHeadset(g, wparam);
        WriteLog(u"WM_CHANGE_BT_MSHEADPHONE");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_HEADPHONE:
        // Three messages write cell 3, two for Bluetooth and this one, so the last to arrive
        // decides the icon.
        c.StatusIcons[3] = wparam ? 6 : 0;
        WriteLog(u"WM_CHANGE_HEADPHONE");
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_CONNECTIONSCOUNT:
        c.StatusIcons[4] = wparam ? 7 : 0;
        UpdateOperatorName(g);
        WriteLog(u"WM_CHANGE_CONNECTIONSCOUNT %d", (int)lparam);
        RequestScreenTimer(g, quiet);
        break;
    case WM_RunCaller:
        RunCaller(g, wparam, lparam);
        break;
    case WM_Redraw:
        RequestScreenTimer(g, quiet);
        break;
    case WM_UpdateLastCall:
        UpdateLastCallPanel(g, (HWND)wparam);
        break;
    case WM_ChangeWallpaper:
        // Moves on to the next slide, but only on the plain lock screen and not under the music
        // controls.
        if (m.ScreenState == ScreenLock && !IsMusicControlShown(g)) NextSlide(g);
        break;
    case WM_CHANGE_WALLPAPER:
        // Not to be confused with WM_ChangeWallpaper, which differs only in spelling: this one
        // reads the wallpaper paths again, and puts the position back to 1.0 before the image is
        // loaded.
        ReloadWallpaperPaths(g);
        UpdateWallpaper(g);
        c.WallpaperPosition = 1.0;
        LoadWallpaper(g);
        break;
    case WM_CHANGE_MUSICTITLE:
        UpdateMusicTitle(g);
        LayoutTopBar(g);
        break;
    case WM_CHANGE_MUSICALBUM:
        UpdateMusicAlbum(g);
        break;
    case WM_CHANGE_MUSICSTATUS:
        c.MusicStatus = (BYTE)(wparam & 0xFF);
        break;
    case WM_CHANGE_MUSICVOLUME:
        c.MusicVolume = (DWORD)wparam;
        // Draws at once instead of asking for the screen timer, so the quiet flag has no effect
        // here.
        DrawFrame(g, AlphaOpaque, AlphaOpaque);
        break;
    case WM_CHANGE_WEATHER:
        RequestWeatherRefresh(g);
        break;
    case WM_PlayLockSound:
        PlayLockSound(g);
        break;
    case WM_VolumeControl:
        if (wparam == 1) {
            // An overlay already open is not opened a second time, and none appears over the
            // power-off screen.
            if (m.ScreenState != ScreenRingerVolume && m.ScreenState != ScreenInCallVolume &&
                m.ScreenState != ScreenPowerOff)
                OpenVolumeOverlay(g);
        } else {
            // Any value but 1 closes the overlay, through a timer with no delay instead of a
            // direct call.
            StartLockTimer(g, VOLUME_CLOSE_TIMER, 0);
        }
        break;
    case WM_CHANGE_CALLERNUMBER:
        if (g.settings.CallerID) CallerNumberChanged(g);
        break;
    case WM_CHANGE_CALLERNAME:
        if (g.settings.CallerID) CallerNameChanged(g);
        break;
    case WM_UpdateInCall:
        UpdateInCallPanel(g, (HWND)wparam);
        break;
    case WM_SetTalking:
        m.IsTalking = wparam != 0;
        break;
    case WM_SetDialing:
        m.IsDialing = wparam != 0;
        break;
    case WM_CHANGE_CFUSTATE:
        ChangeCallForwarding(g, wparam);
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        c.DataConnectionLevel = (BYTE)(wparam & 0xFF);
        UpdateOperatorName(g);
        WriteLog(u"WM_CHANGE_CELLSYSTEMCONNECTED %d", (int)lparam);
        RequestScreenTimer(g, quiet);
        break;
    case WM_CHANGE_ACTIVESYNC:
        c.ActiveSyncState = (BYTE)(wparam & 0xFF);
        WriteLog(u"Active Sync %d", c.ActiveSyncState);
        break;
    case WM_CHANGE_OWNER:
        UpdateOwnerLine(g);
        break;
    case WM_UPDATEAPPOINTMENT:
        WriteLog(u"WM_UPDATEAPPOINTMENT");
        if (!g.settings.ShowAppointment) break;
        GetAP(g);
        // Follows GetAP, because the height of the appointment lines decides the height of the
        // band.
        LayoutTopBar(g);
        RequestScreenTimer(g, quiet);
        break;
    case WM_ServiceLockState:
        // The new state is dropped on these screens, not kept for later, so ServiceLocked holds
        // its earlier value.
        if (m.ScreenState == ScreenRingerVolume || m.ScreenState == ScreenIncomingCall ||
            m.ScreenState == ScreenPowerOff)
            break;
        WriteLog(u"Corvel Locked: %d, %d", (int)wparam, (int)lparam);
        m.ServiceLocked = wparam == 1;
        // The timers stop only when both values are 1; a lock with another lparam leaves them
        // running.
        if (m.ServiceLocked && lparam == 1) KillAllTimer(g, false);
        break;
    case WM_BACKLIGHT_OFF:
        BacklightOff(g, true);
        break;
    case WM_BacklightOffNoFade:
        BacklightOff(g, false);
        break;
    case WM_CHANGE_INCOMINGPROPNAME:
        if (g.settings.CallerID && m.ScreenState == ScreenIncomingCall) UpdateIncomingProperty(g);
        break;
    case WM_CHANGE_INCOMINGCALLERNAME:
        if (g.settings.CallerID && m.ScreenState == ScreenIncomingCall) UpdateIncomingCaller(g);
        break;
    case WM_PowerKeyEndCall:
        // Only marks the SMS as pending; nothing is sent at this point. For an unknown caller the
        // mark is not set.
        if (g.settings.SendBusySMS && !m.UnknownCaller) m.BusySmsPending = 1;
        break;
    case WM_SetLockedFlag:
        m.LockedFlag = wparam != 0;
        break;
    case WM_LOCK_PASSWORD:
        LockPassword(g);
        break;
    case WM_ShowNotification:
        ShowNotification(g, wparam);
        break;
    case WM_ShowMessage:
        if (m.ScreenState == ScreenPowerOff) break;
        m.PreviewTryCount = 0;
        // Stored at once and read after the delay, so of two messages within 300 ms the later kind
        // is the one found.
        m.MessageKind = (BYTE)wparam;
        StartLockTimer(g, WM_StartMessage, 300);
        WriteLog(u"WM_ShowMessage %d", (int)wparam);
        break;
    case WM_RepeatLock:
        m.RepeatLockCount = 0;
        StartLockTimer(g, WM_StartRepeatLock, 400);
        break;
    case WM_ShutDown:
        WriteLog(u"WM_ShutDown %d", (int)wparam);
        if (wparam) {
            // The screen is about to close here, so its own close timer is stopped first and
            // cannot fire afterwards.
            StopLockTimer(g, POWER_OFF_CLOSE_TIMER);
            ShutDown2Normal(g, true);
        } else if (m.ScreenState != ScreenPowerOff && m.ScreenState != ScreenIncomingCall) {
            // The volume overlay is put away before the power-off screen takes over. A request
            // during an incoming call, or with that screen already open, does nothing.
            VolumeControl2Normal(g);
            ShowPowerOffScreen(g);
        }
        break;
    default:
        // Tells the caller that the message is not one of these, so that it can deal with it
        // itself.
        return false;
    }
    return true;
}
