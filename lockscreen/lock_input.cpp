// The placeholders' input entries, routed by ScreenState: the lock screen's own controls,
// the knob, the previews, the pad and the dialer. The caller, volume, busy-SMS and
// power-off screens handle their own input.
#include "lock_input.h"

#include "common/log.h"
#include "common/scale.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "lock_settings.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "pad_input.h"
#include "pavo.h"
#include "previews.h"
#include "protocol/protocol.h"
#include "slider.h"
#include "time/time.h"
#include "window/message.h"

#include <algorithm>

namespace {

// Turns pen and key events into actions according to ScreenState. PenDown, PenMove and PenUp first
// store the pen position in g.content, where helpers such as KnobDown and NearButton read it. A
// press mostly records state: flags such as PlayPressed, NoticePressed or PenOnKnob, and often the
// press point and tick. The release checks these to decide whether it was a tap and on what, then
// clears them, so clearing too early loses the tap. KeyDown and KeyUp share PenOnKnob and
// MusicVolumeDrag with the pen, which lets a key slide the knob or change the volume by the same
// state.
bool IsPreview(BYTE state) {
    return state == ScreenReminderPreview || state == ScreenMessagePreview ||
           state == ScreenMissedCallPreview || state == ScreenTaskPreview;
}

bool IsPad(BYTE state) {
    return state == ScreenPasswordPad || state == ScreenEmergencyDialer;
}

bool MusicBarOpen(const LockGlobals& g) {
    return IsMusicControlShown(g) && g.settings.PavoControl && g.content.MusicShown;
}

// Copies the current pen position, so PenX and PenY must be set before. IsLockTap and PreviewTap
// measure the release against this point.
void MarkPress(LockGlobals& g) {
    g.content.TouchDownTick = GetTickCount();
    g.content.PressPointX = g.content.PenX;
    g.content.PressPointY = g.content.PenY;
}

// The notice icons right to left; the index of the icon under (x, y) or -1. Every icon
// missed has its press flag cleared.
int NoticeIconAt(LockGlobals& g, LONG x, LONG y, bool strict) {
    const LockLayout& l = g.layout;
    LONG w = g.gfx.NoticeFrameWidth, at = l.NoticeRowX;
    int hit = -1;
    // Kinds with a count of 0 take up no place: the loop skips them without moving the position,
    // so the icons stand without gaps. With w = 40 the step is 48, so from NoticeRowX = 400 the
    // next icons start at 352 and 304.
    for (int k = g.settings.LastShownKind; k >= 0; k--) {
        if (g.counts[k] == 0) {
            if (!strict) g.modes.NoticePressed[k] = 0;
            continue;
        }
        // The strict test compares x only; its caller, MainScreenTap, has already checked y
        // against the notice row.
        bool inside = strict ? at < x && x < at + w
                             : InRect(x, y, at, l.NoticeY, w, l.NoticeHitBottom - l.NoticeY);
        if (inside && hit < 0) {
            hit = k;
            // A strict search changes no flag, because the release still has to read
            // NoticePressed. The other kind of search goes on after a hit to clear the icons
            // further left, and the caller sets the flag of the hit.
            if (strict) return k;
        } else if (!strict) {
            g.modes.NoticePressed[k] = 0;
        }
        at -= (LONG)(w * 1.2);
    }
    return hit;
}

// Returns true when the press is taken; on the lock screen PenDown tries the knob only after a
// false. The music bar comes first, then the notice icons, then the open area.
bool MainControlsDown(LockGlobals& g) {
    LockModes& m = g.modes;
    const LockLayout& l = g.layout;
    const LockGraphics& x = g.gfx;
    LONG px = g.content.PenX, py = g.content.PenY;
    if (MusicBarOpen(g)) {
        // The play picture's size serves as the hit box of all three buttons.
        LONG bw = x.PlayImage.width, bh = x.PlayImage.height;
        if (InRect(px, py, l.PlayX, l.MusicBarY, bw, bh)) {
            m.PlayPressed = 1;
            PressFeedback(g);
            return true;
        }
        if (InRect(px, py, l.ForwardX, l.MusicBarY, bw, bh)) {
            m.ForwardPressed = 1;
            PressFeedback(g);
            g.content.TouchDownTick = GetTickCount();
            return true;
        }
        if (InRect(px, py, l.BackwardX, l.MusicBarY, bw, bh)) {
            m.BackwardPressed = 1;
            PressFeedback(g);
            g.content.TouchDownTick = GetTickCount();
            return true;
        }
        LONG kw = x.VolumeKnobImage.width, kh = x.VolumeKnobImage.height;
        // The grab area is three knobs wide and high, starting one knob up and to the left. With
        // kw = 20 and the knob at x = 100 it spans 80 to 140.
        if (InRect(px, py, l.MusicVolumeKnobX - kw, l.MusicVolumeKnobY - kh, 3 * kw, 3 * kh)) {
            m.MusicVolumeDrag = 1;
            return true;
        }
    }
    if (g.content.LastCallShown == 2) return false;
    int k = NoticeIconAt(g, px, py, false);
    if (k >= 0) {
        m.NoticePressed[k] = 1;
        MarkPress(g);
        return true;
    }
    // Claims the rest of the area above the bottom bar without setting a flag; the marked point
    // lets MainScreenTap judge the release.
    if (py >= ScaleForDpi(16) && py < l.BottomBarY) {
        MarkPress(g);
        return true;
    }
    return false;
}

bool KnobDown(LockGlobals& g) {
    const LockLayout& l = g.layout;
    LONG kw = l.KnobWidth, kh = g.gfx.KnobImage.height;
    // KnobX and KnobY are the middle of the knob, and the hit box reaches further right and down
    // than the picture. With kw = 60, kh = 40 and the knob at (50, 300), it covers x 20 to 140 and
    // y 280 to 340.
    LONG left = g.content.KnobX - kw / 2, top = l.KnobY - kh / 2;
    if (!g.settings.NoSoftKey &&
        InRect(g.content.PenX, g.content.PenY, left, top, kw + kw, kh + kh / 2)) {
        TakeKnob(g);
        return true;
    }
    g.modes.PenOnKnob = 0;
    return false;
}

void PreviewDown(LockGlobals& g) {
    const LockLayout& l = g.layout;
    const Image& box = g.gfx.PanelBoxImage;
    if (InRect(g.content.PenX, g.content.PenY, l.PanelX, l.PanelY, box.width, box.height)) {
        MarkPress(g);
        return;
    }
    int k = NoticeIconAt(g, g.content.PenX, g.content.PenY, false);
    if (k >= 0) {
        g.modes.NoticePressed[k] = 1;
        MarkPress(g);
    }
}

void ClearMainPresses(LockGlobals& g) {
    // The second bound keeps the loop within the notice kinds even if LastShownKind is larger.
    for (int k = 0; k <= g.settings.LastShownKind && k < NotifyKindCount; k++)
        g.modes.NoticePressed[k] = 0;
}

void MusicVolumeMove(LockGlobals& g) {
    const Image& bar = g.gfx.VolumeBarOffImage;
    // A pen too far above the bar is ignored, and an empty bar picture must not reach the division
    // below.
    if (g.content.PenY < g.layout.MusicVolumeKnobY - bar.height || bar.width <= 0) return;
    // The clamp keeps the result within 0 to 100 when the pen leaves the bar sideways. On a bar
    // 200 wide starting at x = 60, a pen at 110 gives v = 50 and a volume of 25.
    LONG v = std::clamp<LONG>(g.content.PenX - g.layout.MusicVolumeBarX, 0, bar.width);
    g.content.MusicVolume = (DWORD)(v * 100 / bar.width);
    PostToPavo(WM_COMMAND, PAVO_SET_VOLUME, (LPARAM)g.content.MusicVolume);
}

// Inside the button grown by s(10) on every side.
bool NearButton(const LockGlobals& g, LONG bx, LONG by) {
    const Image& b = g.gfx.PlayImage;
    // The press has to hit the button itself, while the release may miss it by this margin.
    LONG s = ScaleForDpi(10);
    return InRect(g.content.PenX, g.content.PenY, bx - s, by - s, b.width + 2 * s,
                  b.height + 2 * s);
}

// Returns true when a bar press was pending, even if the release missed the button and no command
// goes out. A forward or backward press that has already repeated as a seek does not also change
// the track; PenUp clears its flag and the count.
bool MusicBarTap(LockGlobals& g) {
    LockModes& m = g.modes;
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    UINT command = 0;
    if (m.PlayPressed) {
        m.PlayPressed = 0;
        if (NearButton(g, l.PlayX, l.MusicBarY)) command = PAVO_PLAY_PAUSE;
    } else if (m.ForwardPressed && !c.SeekRepeatCount) {
        m.ForwardPressed = 0;
        if (NearButton(g, l.ForwardX, l.MusicBarY)) command = PAVO_NEXT;
    } else if (m.BackwardPressed && !c.SeekRepeatCount) {
        m.BackwardPressed = 0;
        if (NearButton(g, l.BackwardX, l.MusicBarY)) command = PAVO_PREVIOUS;
    } else if (m.MusicVolumeDrag) {
        m.MusicVolumeDrag = 0;
        command = PAVO_VOLUME_DONE;
    } else {
        return false;
    }
    // A missed release also moves the press point to the corner (0, 0), so that it no longer
    // passes for a tap elsewhere on the screen.
    if (command)
        PavoCommand(g, command);
    else
        c.PressPointX = c.PressPointY = 0;
    return true;
}

// The first and the second clock style take turns; an empty folder to switch to changes
// nothing.
void SwitchClock(LockGlobals& g) {
    LockSettings& s = g.settings;
    LockModes& m = g.modes;
    // Cuts text that is too long to chars - 1 characters and terminates it in every case.
    auto copy = [](WCHAR* to, const WCHAR* from, size_t chars) {
        size_t i = 0;
        for (; i + 1 < chars && from[i]; i++)
            to[i] = from[i];
        to[i] = 0;
    };
    // ClockPath and TimeFormat hold the style in use, and the Input copies keep the first style
    // for the way back. LoadGraphics empties Clock2Path when its folder has no clock images, which
    // turns the switch off.
    if (m.ClockChoice == 0 && s.Clock2Path[0]) {
        copy(s.ClockPath, s.Clock2Path, CLOCK_PATH_CHARS);
        copy(s.TimeFormat, s.Time2Format, TIME_FORMAT_CHARS);
        m.ClockChoice = 1;
    } else if (m.ClockChoice == 1 && s.InputClockPath[0]) {
        copy(s.ClockPath, s.InputClockPath, CLOCK_PATH_CHARS);
        copy(s.TimeFormat, s.InputTimeFormat, TIME_FORMAT_CHARS);
        m.ClockChoice = 0;
    } else {
        return;
    }
    g.content.ClockFade = 0;
    // The new clock has to be in place before StepDateLine, which aims the date line at
    // ClockHeight.
    LoadClock(g);
    m.ScreenState = ScreenLock;
    UpdateClock(g);
    StepDateLine(g);
    LayoutScreen(g);
    LayoutTopBar(g);
}

void ToggleMusicBar(LockGlobals& g) {
    LockContent& c = g.content;
    c.MusicShown = !c.MusicShown;
    // Kept in the registry, so the choice outlasts this process.
    WriteRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", c.MusicShown);
    UpdateMusicTitle(g);
    LayoutTopBar(g);
    RequestScreenTimer(g, 0);
    SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
}

} // namespace

// Needs both the delay and a pen that stayed near the press point on each axis. Where s(20) is 20,
// a press at (100, 200) and a release at (115, 190) pass, but a release at (120, 200) does not.
bool IsLockTap(const LockGlobals& g) {
    const LockContent& c = g.content;
    LONG near = ScaleForDpi(20);
    return IsPastTapDelay(g) && labs(c.PenX - c.PressPointX) < near &&
           labs(c.PenY - c.PressPointY) < near;
}

// True means the release was dealt with, not that a tap happened: a press that was too short or
// moved too far also returns true, so PenUp clears the notice flags. Only dual labels give false.
bool PreviewTap(LockGlobals& g) {
    if (g.modes.DualLabels) return false;
    const LockContent& c = g.content;
    LONG near = ScaleForDpi(20);
    if (GetTickCount() - c.TouchDownTick <= 160 || labs(c.PenX - c.PressPointX) >= near ||
        labs(c.PenY - c.PressPointY) >= near)
        return true;
    // Runs while ScreenState still names the preview; the change to ScreenLock follows.
    DismissPreview(g);
    g.modes.ScreenState = ScreenLock;
    WriteLog(u"Dismiss Notify %d", g.modes.SlideTarget);
    return true;
}

// Draws at once, so callers set their pressed flag first to have it in this frame.
void PressFeedback(LockGlobals& g) {
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
    if (g.settings.HapticFeedback) PostToService(WM_Vibrate, 35, 0);
}

// The first area that matches wins: notices, clock, music bar, appointments. With the music
// control in use, its branch returns on every path and the appointments are not reached.
void MainScreenTap(LockGlobals& g) {
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    if (IsLockTap(g) && l.NoticeY < c.PenY && c.PenY < l.NoticeHitBottom) {
        int k = NoticeIconAt(g, c.PenX, c.PenY, true);
        // The release must land on an icon whose flag the press set, so sliding onto another icon
        // does not open it.
        if (k >= 0 && g.modes.NoticePressed[k]) {
            UnreadAction(g, (BYTE)k);
            return;
        }
    }
    if (IsLockTap(g) && ScaleForDpi(16) < c.PenY && c.PenY < l.DateY) {
        SwitchClock(g);
        return;
    }
    if (IsMusicControlShown(g) && g.settings.PavoControl) {
        if (c.MusicShown && MusicBarTap(g)) return;
        if (!IsLockTap(g) || c.LastCallShown == 2) return;
        LONG bar = ScaleForDpi(16) + l.TopBandHeight;
        // A tap on the bar's strip between the buttons must not fold the bar away.
        if (c.MusicShown && bar <= c.PenY && c.PenY < bar + g.gfx.PressedImage.height) return;
        ToggleMusicBar(g);
        return;
    }
    if (g.settings.ShowAppointment && IsLockTap(g) && l.AppointmentsY < c.PenY &&
        c.PenY < l.TopBandBottom + g.gfx.TriangleImage.height) {
        c.AppointmentFade = 0;
        // Switches between one line and the full number. With ShowAppointment = 4, a count of 4
        // becomes 1, and a count of 1 becomes 4.
        c.AppointmentLineCount =
            c.AppointmentLineCount == g.settings.ShowAppointment ? 1 : g.settings.ShowAppointment;
        LayoutTopBar(g);
        WriteLog(u"Appointment shown pressed.");
        RequestScreenTimer(g, 0);
    }
}

void StepDateLine(LockGlobals& g) {
    LockLayout& l = g.layout;
    LONG target = g.gfx.ClockHeight + ScaleForDpi(28);
    // Goes half of the remaining way per call, so repeated calls slow down towards the target.
    // From 100 to a target of 128 it passes 114, 121, 124, 126 and 127, then stays there because 1
    // / 2 is 0.
    l.DateY += (target - l.DateY) / 2;
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
}

void MusicVolumeKey(LockGlobals& g, UINT key) {
    // Signed, so that stepping below zero can be clamped: 2 - 4 gives -2 and then 0, where a DWORD
    // would wrap. At the top, 97 + 6 gives 103 and then 100.
    int v = (int)g.content.MusicVolume;
    if (key == 0x26 || key == 0x75)
        v += 6;
    else if (key == 0x28 || key == 0x76)
        v -= 4;
    else
        return;
    g.content.MusicVolume = (DWORD)std::clamp(v, 0, 100);
    PostToPavo(WM_COMMAND, PAVO_SET_VOLUME, (LPARAM)g.content.MusicVolume);
    // Makes KeyUp finish the change with PAVO_VOLUME_DONE instead of treating the key as a track
    // command.
    g.modes.MusicVolumeDrag = 1;
}

// Sent on release, so holding a key down does not skip through several tracks.
void MusicKeyRelease(LockGlobals&, UINT key) {
    if (key == 0x25)
        PostToPavo(WM_COMMAND, PAVO_PREVIOUS, 0);
    else if (key == 0x27)
        PostToPavo(WM_COMMAND, PAVO_NEXT, 0);
    else if (key == 0x0D)
        PostToPavo(WM_COMMAND, PAVO_PLAY_PAUSE, 0);
}

void SeekRepeat(LockGlobals& g) {
    LockModes& m = g.modes;
    // Only the music bar's buttons repeat; the dialer's back key has its own flag.
    if (m.ScreenState != ScreenLock || !g.content.MusicShown) return;
    if (!m.ForwardPressed && !m.BackwardPressed) return;
    // A count above 0 tells MusicBarTap that the press was a seek; the fresh tick below restarts
    // the hold time.
    g.content.SeekRepeatCount++;
    g.content.TouchDownTick = GetTickCount();
    PavoCommand(g, m.ForwardPressed ? PAVO_FORWARD_STEP : PAVO_BACKWARD_STEP);
}

void PenDown(LockGlobals& g, LONG x, LONG y) {
    LockModes& m = g.modes;
    g.content.PenX = x;
    g.content.PenY = y;
    BYTE s = m.ScreenState;
    bool took_knob = false;
    if (s == ScreenLock) {
        // The knob gets the press only when no main control took it.
        if (!MainControlsDown(g)) took_knob = KnobDown(g);
    } else if (IsPreview(s)) {
        // With dual labels the panel and the notices take no press, except in the task preview;
        // the knob is tried either way.
        if (s == ScreenTaskPreview || !m.DualLabels) PreviewDown(g);
        took_knob = KnobDown(g);
    } else if (IsPad(s)) {
        PadPenDown(g);
    } else if (s == ScreenIncomingCall || s == ScreenOutgoingCall) {
        CallerPenDown(g);
    } else if (s == ScreenRingerVolume) {
        RingerPenDown(g);
    } else if (s == ScreenInCallVolume) {
        InCallPenDown(g);
    } else if (s == ScreenBusySmsOnLock || s == ScreenBusySmsOverApp) {
        BusySmsPenDown(g);
    } else if (s == ScreenPowerOff) {
        // Cleared first, so a press beside the cancel button leaves no old flag behind.
        m.ButtonPressed[2] = 0;
        if (PowerOffCancelHit(g)) {
            m.ButtonPressed[2] = 1;
            PressFeedback(g);
        } else {
            took_knob = KnobDown(g);
        }
    }
    // Worked out after the routing above, which may have set either flag.
    m.SeekButtonHeld = m.ForwardPressed || m.BackwardPressed;
    PulseSystemLock(g);
    if (took_knob && !IsSlide2AnswerCall(g)) ResetAnimLCD(g);
}

void PenMove(LockGlobals& g, LONG x, LONG y) {
    g.content.PenX = x;
    g.content.PenY = y;
    BYTE s = g.modes.ScreenState;
    if (s == ScreenRingerVolume) {
        RingerPenMove(g, x, y);
        return;
    }
    if (s == ScreenInCallVolume) {
        InCallPenMove(g, x, y);
        return;
    }
    if (IsPad(s)) return;
    // A volume drag goes before the knob, so one movement never drives both.
    if (g.modes.MusicVolumeDrag)
        MusicVolumeMove(g);
    else if (g.modes.PenOnKnob)
        KnobPenMove(g);
}

void PenUp(LockGlobals& g, LONG x, LONG y) {
    LockModes& m = g.modes;
    g.content.PenX = x;
    g.content.PenY = y;
    // Runs before ScreenState is read and while PenOnKnob is still set, so a change of state made
    // there decides how this release is routed.
    GlideDecision(g);
    BYTE s = m.ScreenState;
    if (s == ScreenLock) {
        if (m.PenOnKnob) {
            ResetAnimLCD(g);
            m.PenOnKnob = 0;
            // Without inertia, nothing of this drag's movement may carry over.
            if (!g.settings.SliderInertia) g.content.AccDx = 0, g.content.AccDt = 0;
        } else {
            MainScreenTap(g);
            // Only now may the flags and the seek count go, because MainScreenTap reads them to
            // tell what was pressed.
            ClearMainPresses(g);
            g.content.SeekRepeatCount = 0;
            m.ForwardPressed = m.BackwardPressed = 0;
        }
    } else if (IsPreview(s)) {
        if (m.PenOnKnob) {
            ResetAnimLCD(g);
            m.PenOnKnob = 0;
        } else if (PreviewTap(g)) {
            ClearMainPresses(g);
        }
    } else if (IsPad(s)) {
        PadPenUp(g);
    } else if (s == ScreenPowerOff) {
        m.PenOnKnob = 0;
        PowerOffPenUp(g);
    } else if (IsSlide2AnswerCall(g) && s == ScreenIncomingCall) {
        // On a call answered by sliding, letting go only drops the knob; the button release is not
        // run.
        m.PenOnKnob = 0;
    } else {
        ButtonRelease(g);
    }
    m.SeekButtonHeld = m.ForwardPressed || m.BackwardPressed;
}

void KeyDown(LockGlobals& g, UINT key) {
    LockModes& m = g.modes;
    BYTE s = m.ScreenState;
    bool slide_key = key == 0x27 || key == 0x5C || key == 0x1B;
    if (s == ScreenLock || IsPreview(s)) {
        // DpadOn and KnobLocked hold back keys only on the lock screen and the previews; the pad,
        // caller and volume screens get theirs regardless.
        if (!g.settings.DpadOn || m.KnobLocked) return;
        if (s == ScreenLock && MusicBarOpen(g) && !g.settings.NoSoftKey && !m.KeyAutoSlide)
            MusicVolumeKey(g, key);
        if (slide_key) {
            ResetAnimLCD(g);
            // Marks the knob as held, as a pen would, and KeyAutoSlide tells that a key is doing
            // it. While that lasts, the volume keys above are ignored; KeyUp clears both.
            m.PenOnKnob = 1;
            m.KeyAutoSlide = 1;
        }
    } else if (IsPad(s)) {
        PadHardwareKey(g, key);
    } else if (s == ScreenIncomingCall || s == ScreenOutgoingCall) {
        CallerKeyDown(g, key);
    } else if (s == ScreenRingerVolume || s == ScreenInCallVolume) {
        VolumeKeyDown(g, key);
    }
}

void KeyUp(LockGlobals& g, UINT key) {
    LockModes& m = g.modes;
    // Letting go of any key drops the knob, whatever the screen.
    m.PenOnKnob = 0;
    m.KeyAutoSlide = 0;
    if (m.ScreenState == ScreenLock) {
        ResetAnimLCD(g);
        // A release ends either a volume change or sends a track command, never both.
        if (m.MusicVolumeDrag) {
            m.MusicVolumeDrag = 0;
            PostToPavo(WM_COMMAND, PAVO_VOLUME_DONE, 0);
        } else if (g.settings.DpadOn && !m.KnobLocked && MusicBarOpen(g) && !g.settings.NoSoftKey) {
            MusicKeyRelease(g, key);
        }
        return;
    }
    CheckReleasedButton(g, key);
}

// Covers the screens with release handlers of their own; in the other states it does nothing.
void ButtonRelease(LockGlobals& g) {
    switch (g.modes.ScreenState) {
    case ScreenIncomingCall:
    case ScreenOutgoingCall:
        CallerButtonRelease(g);
        break;
    case ScreenRingerVolume:
    case ScreenInCallVolume:
        VolumePenUp(g);
        break;
    case ScreenBusySmsOnLock:
    case ScreenBusySmsOverApp:
        BusySmsPenUp(g);
        break;
    default:
        break;
    }
}

void CheckReleasedButton(LockGlobals& g, UINT key) {
    const BYTE s = g.modes.ScreenState;
    if (IsPad(s)) {
        PadKeyRelease(g, key); // never logged: the keys would tell the password
        return;
    }
    WriteLog(u"CheckReleasedButton S=%d K=%d", s, (int)key);
    // Beyond the pad, only the caller screens act on a released key; for the rest the log line is
    // all that happens.
    if (s == ScreenIncomingCall || s == ScreenOutgoingCall) CallerKeyReleased(g, key);
}
