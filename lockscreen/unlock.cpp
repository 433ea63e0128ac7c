/*
 * Takes a finished slide to one of three ends: an accepted password opens the curtains and
 * unlocks, a due password slides the pad in, and otherwise the phone unlocks at once. Unlock then
 * tells the service, clears the locked state, brings up what the slide was aimed at, the music
 * player or a configured program, and hides the window last. A password therefore takes two passes
 * through SlideUnlockDone, joined by ScreenState and PasswordAccepted.
 */
#include "unlock.h"

#include "common/helpers.h"
#include "common/log.h"
#include "lock_closers.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_settings.h"
#include "lock_show.h"
#include "lock_sounds.h"
#include "lock_timers.h"
#include "password_pad.h"
#include "pavo.h"
#include "previews.h"
#include "kernel/handle.h"
#include "process/process.h"
#include "protocol/protocol.h"
#include "slider.h"
#include "slider_forms.h"
#include "transitions.h"
#include "window/message.h"
#include "window/window.h"

namespace {

constexpr LONG kHiddenShimmer = 3360;

bool MusicToFront(const LockGlobals& g) {
    return IsMusicControlShown(g) && !g.settings.NoPavo;
}

void OpenTarget(LockGlobals& g) {
    LockModes& m = g.modes;
    switch (m.SlideTarget) {
    case TargetReminder:
        if (IsMusicControlShown(g)) {
            HWND player = FindWindowW(u"Pavo", u"Pavo");
            if (player) ShowWindow(player, SW_MINIMIZE);
        }
        LaunchReminder(g);
        break;
    case TargetMessage: {
        static const BYTE kinds[] = {NotifySms, NotifyMms, NotifyEmail};
        // The range check must come first, as MessageKind indexes the table. With no such message
        // waiting, nothing is opened.
        if (m.MessageKind < 3 && g.counts[kinds[m.MessageKind]] > 0) {
            LaunchMessaging(g, m.MessageKind + 2);
            RemoveMessageNotification(g);
        }
        break;
    }
    case TargetMissedCalls:
        LaunchCallLog(g);
        break;
    case TargetVoicemail:
        LaunchPhone(g);
        break;
    case TargetFlexMail:
        LaunchFlexMail(g);
        break;
    case TargetWindowsLive:
        LaunchWindowsLive(g);
        break;
    case TargetTasks:
        LaunchTasks(g);
        break;
    default:
        break;
    }
}

} // namespace

bool IsPasswordDue(BYTE password_lock, LONGLONG password_time, LONGLONG last, LONGLONG now) {
    if (!password_lock) return false;
    // A clock set back would otherwise skip the password; a time of 0 means always.
    return last == 0 || password_time == 0 || now < last || now - last > password_time;
}

void SlideUnlockDone(LockGlobals& g, bool forced) {
    LockModes& m = g.modes;
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    // Only a right entry on the pad that is showing counts; a stale flag never unlocks.
    bool accepted = m.PasswordAccepted && m.ScreenState == ScreenPasswordPad;
    m.PasswordAccepted = 0;
    m.PenOnKnob = 0;
    m.KnobLocked = 1;
    // The knob snaps to the end of the side it was pulled to; exactly at rest counts as the start
    // side.
    c.KnobX = c.KnobX > l.KnobRestX ? l.KnobEndX : l.KnobStartX;
    c.ShimmerPhase = kHiddenShimmer;
    StopLockTimer(g, REMINDER_TRY_TIMER);
    StopLockTimer(g, WM_StartMessage);
    UpdateSmallClock(g);
    SlideEndFeedback(g);
    LoadPasswordSettings(g);
    LONGLONG last = LoadLastLockTime(), now = GetLocalSeconds();
    if (g.settings.DebugOn) {
        WriteLog(u"Last Sec %0X", (unsigned)(ULONGLONG)last);
        WriteLog(u"PasswordTime %d", (int)g.settings.PasswordTime);
        WriteLog(u"Elapsed %d", (int)(now - last));
    }
    if (accepted) {
        ResumeDisplay(g.display);
        ResetAnimLCD(g);
        // The curtains carry the pad away with them, so its images are unloaded only afterwards.
        OpenCurtains(g, !MusicToFront(g), false);
        Preview2Normal(g);
        UnloadPasswordPad(g);
        // Passes no sound because the curtains are already open; Unlock would open them a second
        // time.
        Unlock(g, false, forced);
    } else if (IsPasswordDue(g.settings.PasswordLock, g.settings.PasswordTime, last, now)) {
        ResumeDisplay(g.display);
        ResetAnimLCD(g);
        PlayUnlockSound(g);
        BuildPasswordPad(g);
        PadSlideIn(g, false);
        Preview2Normal(g);
        // Set once the pad has slid in; from here on an accepted entry can count.
        m.ScreenState = ScreenPasswordPad;
        BuildPadKeyLabels(g);
    } else {
        Unlock(g, true, forced);
        Preview2Normal(g);
    }
    SetSliderLabel(g, g.gfx.texts.UnlockText);
}

// sound decides more than the sound: without it no curtains open and the desktop is not brought
// up. forced skips the slide's target.
int Unlock(LockGlobals& g, bool sound, bool forced) {
    LockModes& m = g.modes;
    LockContent& c = g.content;
    WriteLog(u"UNLOCK");
    PostToService(WM_Unlocked, 0, 0);
    m.LockedFlag = 0;
    m.PasswordAccepted = 0;
    ClearHiddenForCall(g);
    if (sound) PlayUnlockSound(g);
    SaveLastLockTime(0);
    KillAllTimer(g, true);
    if (c.LastCallShown == 1) {
        c.LastCallShown = 0;
        LayoutTopBar(g);
    }
    if (!forced && m.SlideTarget != TargetNone) {
        if (sound) OpenCurtains(g, true, false);
        OpenTarget(g);
        SetUnlockSlider(g);
    } else if (MusicToFront(g)) {
        if (sound) OpenCurtains(g, IsChargingBatteryShown(g) && !g.settings.BatteryOnTop, true);
        SendToPavo(g, WM_SETFOCUS, 1, 0);
    } else if (!RunUnlockProgram(g) && sound) {
        OpenCurtains(g, true, false);
        if (g.settings.Unlock2Home) {
            HWND desktop = GetDesktopWindow();
            ShowWindow(desktop, SW_SHOW);
            SetForegroundWindow(desktop);
        }
    }
    ResetBadgeFades(g);
    c.ShimmerPhase = 0;
    c.AccDx = 0;
    c.AccDt = 0;
    c.LabelAlpha = 0;
    c.KnobX = KnobRestPosition(g);
    m.KnobLocked = 0;
    // Hidden last, after the knob and fades are back at rest for the next showing.
    ShowWindow(g.LockWindow, SW_HIDE);
    return 1;
}

bool RunUnlockProgram(LockGlobals& g) {
    (void)g;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WCHAR program[MAX_PATH] = u"";
    bool read = ReadSettingText(key, u"UnlockRunEXE", program, MAX_PATH);
    RegCloseKey(key);
    // A missing entry or file returns false, so Unlock goes on to the curtains.
    if (!read || !program[0] || !FileExists(program)) return false;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Asks for the process handle, which then has to be closed here.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = program;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
    if (info.hProcess) CloseHandle(info.hProcess); // nothing waits for it
    return true;
}
