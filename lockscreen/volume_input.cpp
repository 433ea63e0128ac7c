// Touches and keys on the volume overlay: the bars follow the pen with a dead zone around
// the fill's top, the buttons switch the profile, and a release or key that changes
// nothing closes the overlay.
#include "call_screens.h"

#include "common/log.h"
#include "common/sound_profile.h"
#include "lock_globals.h"
#include "lock_input.h"
#include "lock_timers.h"
#include "sound/sound.h"

#include <algorithm>

namespace {

// Turns pen and key input on the volume overlay into calls of the level and profile setters. A
// pen-down handler clears the touch flags and sets the one for what was hit, the move handlers
// shift a level by one step per event, and VolumePenUp reads the flags to choose a toggle, a beep,
// a ring preview or closing. The flags in g.call are the memory between these calls. Positions
// come from g.content, which the move handlers fill themselves but the pen-down handlers expect to
// be set already.
constexpr DWORD kBarStep = 4369, kFifth = 13107;

bool InBar(const LockGlobals& g, LONG bar_x) {
    const LockLayout& l = g.layout;
    const LONG step = l.VolumeBarStep;
    // The touch area is larger than the bar: 4 steps above its top, the 15 steps of the bar and 4
    // steps below, 23 in total. The slack lets a drag reach both ends.
    return InRect(g.content.PenX, g.content.PenY, bar_x, l.VolumeTop - 4 * step,
                  g.gfx.VolumeBarImage.width, 23 * step);
}

bool InButton(const LockGlobals& g, LONG y) {
    const LockLayout& l = g.layout;
    return InRect(g.content.PenX, g.content.PenY, l.VolumeButtonX, y, l.VolumeButtonWidth,
                  g.gfx.VolumeButtonImage.height);
}

// The pen's step on a bar, 0..15 from the top.
int PenStep(const LockGlobals& g) {
    const LONG step = g.layout.VolumeBarStep;
    if (step <= 0) return 0;
    // With a step of 20 and a top of 100, a pen at 165 gives 65 / 20 = 3. The slack above and
    // below the bar counts as step 0 or 15.
    return std::clamp((int)((g.content.PenY - g.layout.VolumeTop) / step), 0, 15);
}

// The pen's raw step (not clamped) for the drag rules.
LONG PenRawStep(const LockGlobals& g) {
    // Left unclamped because the ends depend on it: going from level 14 to 15 needs a step below
    // 0, and going from level 1 to 0 needs one above 15.
    const LONG step = g.layout.VolumeBarStep;
    return step > 0 ? (g.content.PenY - g.layout.VolumeTop) / step : 0;
}

void CloseNow(LockGlobals& g) {
    // The closing itself is left to the timer's handler, so the input handler that called this can
    // still finish.
    StartLockTimer(g, VOLUME_CLOSE_TIMER, 0);
}

bool IsUpKey(UINT key) {
    return key == 0x21 || key == 0x26 || key == 0x75;
}

bool IsDownKey(UINT key) {
    return key == 0x22 || key == 0x28 || key == 0x76;
}

} // namespace

void RingerPenDown(LockGlobals& g) {
    CallState& c = g.call;
    const LockLayout& l = g.layout;
    c.VibratePressed = c.SilentPressed = c.VolumeChanged = c.RingBarTouched = 0;
    // A press on a button is just marked here. The profile changes on release, and then only if
    // the pen is still on the button.
    if (InButton(g, l.VolumeButtonY2)) {
        c.VibratePressed = 1;
    } else if (InButton(g, l.VolumeButtonY1)) {
        c.SilentPressed = 1;
    } else if (InBar(g, l.VolumeLeftX)) {
        // Step 0 gives 0xFFFF, step 5 gives 65535 - 21845 = 43690, step 15 gives 0.
        SetSystemVolumeLinked(g, 0xFFFF - kBarStep * (DWORD)PenStep(g));
        c.VolumeChanged = 1;
    } else if (InBar(g, l.VolumeRightX)) {
        // Three pen steps make one ring level: steps 0 to 2 give 5, step 7 gives 5 - 2 = 3, and
        // step 15 gives 0.
        int n = std::clamp(PenStep(g) / 3, 0, 5);
        SetRingLevelLinked(g, (DWORD)(5 - n));
        c.RingBarTouched = 1;
    }
    RequestScreenTimer(g, 0);
}

void InCallPenDown(LockGlobals& g) {
    CallState& c = g.call;
    c.VolumeChanged = 0;
    // A touch beside the bar leaves VolumeChanged at 0, which makes the release close the overlay.
    if (!InBar(g, g.layout.VolumeBarX)) return;
    SetInCallVolume(g, 0xFFFF - kBarStep * (DWORD)PenStep(g));
    c.VolumeChanged = 1;
    RequestScreenTimer(g, 0);
}

void RingerPenMove(LockGlobals& g, LONG x, LONG y) {
    g.content.PenX = x;
    g.content.PenY = y;
    CallState& c = g.call;
    const LockLayout& l = g.layout;
    // A drag that began on a button stays with that button: it moves no bar, and leaving the
    // button does not close the overlay.
    if (c.VibratePressed || c.SilentPressed) return;
    const LONG p = PenRawStep(g);
    if (InBar(g, l.VolumeLeftX)) {
        DWORD v = ReadWaveVolume();
        // The fill's top is at row 15 - t, and that row with one on each side is the dead zone. At
        // 43690, t is 10: rows 4 to 6 do nothing, row 7 lowers to 39321 and row 3 raises to 48059.
        LONG t = (LONG)(v / kBarStep);
        if (p > 16 - t) {
            if (v == kBarStep) {
                ToggleSilent(g);
                return;
            }
            SystemVolumeDown(g, v, kBarStep);
            c.VolumeChanged = 1;
        } else if (p < 14 - t) {
            SystemVolumeUp(g, v, kBarStep);
            c.VolumeChanged = 1;
        }
    } else if (InBar(g, l.VolumeRightX)) {
        // f is the row of the fill's top, three rows per level. Level 3 gives f = 6, so rows 5 to
        // 7 hold, row 8 asks for 2 and row 4 for 4.
        LONG u = (LONG)ReadRingLevel(), f = 15 - 3 * u;
        LONG nu = u;
        if (p > f + 1)
            nu = std::max<LONG>(u - 1, 0);
        else if (p < f - 1)
            nu = std::min<LONG>(u + 1, 5);
        // At level 0 or 5 a further drag outward yields the same level, so nothing is written and
        // no preview is prepared.
        if (nu != u) {
            SetRingLevelLinked(g, (DWORD)nu);
            c.RingBarTouched = 1;
        }
    } else {
        CloseNow(g);
        return;
    }
    RequestScreenTimer(g, 0);
}

void InCallPenMove(LockGlobals& g, LONG x, LONG y) {
    g.content.PenX = x;
    g.content.PenY = y;
    if (!InBar(g, g.layout.VolumeBarX)) {
        CloseNow(g);
        return;
    }
    const LONG p = PenRawStep(g);
    // Read again on each move, so a step starts from the device's present volume. At 0xFFFF, t is
    // 15 and row 2 is the first that lowers it, to 61166.
    DWORD v = GetInCallVolume(g);
    LONG t = (LONG)(v / kBarStep);
    if (p > 16 - t) {
        InCallVolumeDown(g, v, kBarStep);
        g.call.VolumeChanged = 1;
    } else if (p < 14 - t) {
        InCallVolumeUp(g, v, kBarStep);
        g.call.VolumeChanged = 1;
    }
    RequestScreenTimer(g, 0);
}

void VolumePenUp(LockGlobals& g) {
    CallState& c = g.call;
    const LockLayout& l = g.layout;
    if (g.modes.ScreenState == ScreenInCallVolume) {
        if (c.VolumeChanged) {
            MessageBeep(1);
            c.VolumeChanged = 0;
        } else {
            CloseNow(g);
        }
        return;
    }
    if (c.VibratePressed) {
        c.VibratePressed = 0;
        // Restarted even if the pen has left the button: sliding off cancels the toggle but keeps
        // the overlay open for another 3 seconds.
        StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
        if (InButton(g, l.VolumeButtonY2)) {
            ToggleVibrate(g);
            MessageBeep(1);
        }
    } else if (c.SilentPressed) {
        c.SilentPressed = 0;
        StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
        if (InButton(g, l.VolumeButtonY1)) {
            ToggleSilent(g);
            MessageBeep(1);
        }
    } else if (c.VolumeChanged) {
        MessageBeep(1);
        c.VolumeChanged = 0;
    } else if (c.RingBarTouched) {
        // A ring level makes no sound by itself, so the release plays a sample at the new level.
        PlayRingPreview(g);
        c.RingBarTouched = 0;
    } else {
        CloseNow(g);
    }
    RequestScreenTimer(g, 0);
}

void VolumeKeyDown(LockGlobals& g, UINT key) {
    if (key == 0x5B) {
        CloseNow(g);
        return;
    }
    if (g.modes.ScreenState == ScreenInCallVolume) {
        DWORD v = GetInCallVolume(g);
        WriteLog(u"Current VC:%d", (int)v);
        if (IsUpKey(key)) {
            // A key moves three bar steps at once, so five presses cover the whole range.
            // SetInCallVolume also restarts the close timer; other keys just ask for a redraw.
            InCallVolumeUp(g, v, kFifth);
            MessageBeep(1);
        } else if (IsDownKey(key)) {
            InCallVolumeDown(g, v, kFifth);
            MessageBeep(1);
        }
        RequestScreenTimer(g, 0);
        return;
    }
    StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
    DWORD v = ReadWaveVolume();
    WriteLog(u"Current VC:%0X", (unsigned)v);
    // A reference, not a copy: the toggles below refresh this same byte through SetSoundType.
    BYTE& profile = g.content.StatusIcons[0];
    if (IsUpKey(key)) {
        WriteLog(u"Volume Up %d", profile);
        // Volume up leaves vibrate for silent, and the next press leaves silent for normal. Volume
        // down goes the opposite way.
        if (profile == SoundIconVibrate) {
            ToggleSilent(g);
        } else {
            if (profile == SoundIconSilent) {
                ToggleSilent(g);
                // SetSystemVolume writes a volume only when this byte says normal; with another
                // value it would just switch the sound on. v was read before the toggle, so a
                // start from 0 ends at one fifth, not two.
                profile = SoundIconNormal;
            }
            SystemVolumeUp(g, v, kFifth);
            MessageBeep(1);
        }
    } else if (IsDownKey(key)) {
        WriteLog(u"Volume Down %d", profile);
        if (profile == SoundIconSilent) {
            SystemVolumeDown(g, v, v);
            ToggleVibrate(g);
        } else if (profile == SoundIconNormal) {
            SystemVolumeDown(g, v, kFifth);
            // From 26214 the volume drops to 13107 with a beep. From 13107 or less it has reached
            // 0, so the profile turns silent and no beep is played.
            if (v > kFifth)
                MessageBeep(1);
            else
                ToggleSilent(g);
        }
    }
    RequestScreenTimer(g, 0);
}
