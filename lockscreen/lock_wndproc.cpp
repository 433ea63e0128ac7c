/*
 * Receives every message of the lock window and passes it to the part that handles it: keys and
 * pen to the input functions, timers to OnLockTimer, and unknown messages to HandleServiceMessage
 * before the system default. Activation, focus and rotation are handled here, and what they do
 * depends on ScreenState. All three do nothing while StartupPending is set. Focus resumes the
 * display and starts the timers, and losing activation stops them.
 */
#include "lock_wndproc.h"

#include "common/log.h"
#include "common/scale.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_input.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "window/message.h"
#include "window/paint.h"
#include "window/window.h"
#include "window/keyboard.h"

namespace {

void OnActivate(LockGlobals& g, WPARAM wparam, LPARAM lparam) {
    LockModes& m = g.modes;
    WriteLog(u"WM_ACTIVATE %d 0x%0X S=%d", (int)wparam, (unsigned)lparam, m.ScreenState);
    if (m.StartupPending) return;
    if (LOWORD(wparam) == 0) {
        // A ringing call keeps its timers when another window takes over, so AnimationTick can
        // bring the lock window back to the front.
        if (m.ScreenState == ScreenIncomingCall && !m.BusySmsPending) return;
        // The closing is left to a timer, which runs after this message is done; KillAllTimer
        // below does not stop that id.
        if (m.ScreenState == ScreenPowerOff) StartLockTimer(g, POWER_OFF_CLOSE_TIMER, 0);
        if (!m.LockedFlag) FullScreenOff(g);
        KillAllTimer(g, true);
        return;
    }
    if (m.ScreenState != ScreenIncomingCall) UpdateClock(g);
    g.content.ShimmerSweeps = 1;
    if (m.ScreenState != ScreenLock) return;
    // The countdown runs only while the lock window is in front. Otherwise both countdowns are
    // cleared.
    if (GetForegroundWindow() == g.LockWindow) {
        DrawFrame(g, AlphaOpaque, AlphaOpaque);
        SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    } else {
        SetOffLCD(g, 0, 0);
    }
}

// States in which OnSetFocus cancels the display-off countdowns. DisplayOffCheck has its own,
// different list, so a new state has to be considered in both places.
bool KeepsDisplayOn(BYTE state) {
    switch (state) {
    case ScreenIncomingCall:
    case ScreenOutgoingCall:
    case ScreenPasswordPad:
    case ScreenEmergencyDialer:
    case ScreenBusySmsOnLock:
    case ScreenBusySmsOverApp:
    case ScreenPowerOff:
        return true;
    default:
        return false;
    }
}

void OnSetFocus(LockGlobals& g, WPARAM wparam) {
    LockModes& m = g.modes;
    WriteLog(u"WM_SETFOCUS %d(S=%d)", (int)wparam, m.ScreenState);
    // A wparam of 2 takes effect only if the lock window is already in front; other values bring
    // it there.
    if (wparam == 2 && GetForegroundWindow() != g.LockWindow) return;
    if (m.StartupPending) return;
    if (m.ScreenState == ScreenIncomingCall && !m.BusySmsPending) return;
    FullScreenOn(g);
    ShowWindow(g.LockWindow, SW_SHOW);
    SetForegroundWindow(g.LockWindow);
    if (m.ScreenState != ScreenLock) {
        // Resuming comes first, because RequestScreenTimer refuses while the display is suspended.
        ResumeDisplay(g.display);
        RequestScreenTimer(g, 0);
        SetAllTimer(g);
        // Has to follow SetAllTimer, which has just started the countdowns that this clears.
        if (KeepsDisplayOn(m.ScreenState)) SetOffLCD(g, 0, 0);
        return;
    }
    UpdateClock(g);
    if (!m.LockedFlag) StartLockTimer(g, WEATHER_WAKE_TIMER, 1000);
    g.content.ShimmerSweeps = 1;
    // A plain focus on an unlocked screen goes through the WM_Starting timer and its fade-in. In
    // other cases the display and timers start at once.
    if (wparam == 0 && !m.LockedFlag) {
        StartLockTimer(g, WM_Starting, 0);
    } else {
        ResumeDisplay(g.display);
        SetAllTimer(g);
    }
    if (g.settings.DebugOn) {
        WCHAR active[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell", u"Active Application", active,
                          MAX_PATH);
        WriteLog(u"WM_SETFOCUS: %s", active);
    }
}

// Tells HandleLockMessage which messages to log without their parameters while the password pad is
// open.
bool IsInputMessage(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
        return true;
    default:
        return false;
    }
}

// Pen points come as two signed 16-bit halves.
void PenPoint(LPARAM lparam, LONG& x, LONG& y) {
    // The cast keeps the sign: a low half of 0xFFF6 is -10, where the bare word would give 65526.
    x = (SHORT)LOWORD(lparam);
    y = (SHORT)HIWORD(lparam);
    RemapTouchPoint(x, y);
}

} // namespace

void OnOrientationChange(LockGlobals& g) {
    LockModes& m = g.modes;
    WriteLog(u"WM_WINDOWPOSCHANGED");
    if (m.StartupPending) return;
    BYTE angle = GetScreenAngle();
    // The same message also comes when the window is moved, shown or hidden, so only a changed
    // angle goes on.
    if (angle == g.DeviceOrientation) return;
    g.DeviceOrientation = angle;
    bool volume = m.ScreenState == ScreenRingerVolume || m.ScreenState == ScreenInCallVolume;
    // With rotation ignored only the display learns the angle; DrawOrientation and the layout stay
    // as they are. Otherwise the display turns first and the layout is computed after it.
    if (g.settings.IgnoreScreenRotation) {
        SetDisplayOrientation(g.display, angle);
        if (m.ScreenState == ScreenIncomingCall) {
            ReloadWallpaper(g);
            AwakeCallerID(g);
        } else if (volume) {
            // Setting the running timer again gives the volume panel a full 3 seconds after the
            // turn.
            StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
        } else {
            ReloadWallpaper(g);
        }
    } else {
        ApplyDisplayRotation(g.display, angle);
        g.DrawOrientation = angle;
        LayoutScreen(g);
        if (g.settings.ShowAppointment && g.settings.TopCurtain != 2) {
            // The appointment is fetched before the top bar is laid out.
            GetAP(g);
            LayoutTopBar(g);
        } else if (m.ScreenState != ScreenIncomingCall) {
            LayoutTopBar(g);
        }
        g.content.WallpaperPosition = 1.0;
        ReloadWallpaper(g);
        if (m.ScreenState == ScreenIncomingCall)
            AwakeCallerID(g);
        else if (volume)
            StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
    }
    // The turned picture is drawn at once instead of when something next moves.
    RequestScreenTimer(g, 0);
}

LRESULT HandleLockMessage(LockGlobals& g, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Timer messages are not logged; the 66 ms tick alone would add about 15 lines a second.
    if (message == WM_TIMER) {
    } else if (g.modes.ScreenState == ScreenPasswordPad && IsInputMessage(message)) {
        // Keys, characters and pen places would tell the PIN.
        WriteLog(u"Message:0x%0X (pad)", message);
    } else {
        WriteLog(u"Message:0x%0X 0x%0X 0x%0X", message, (unsigned)wparam, (unsigned)lparam);
    }
    LONG x = 0, y = 0;
    switch (message) {
    case WM_CREATE:
        return OnLockCreate(g, window);
    case WM_CLOSE:
    case WM_DESTROY:
        CloseLockScreen(g, message, wparam);
        return 0;
    case WM_ACTIVATE:
        OnActivate(g, wparam, lparam);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(g, wparam);
        return 0;
    case WM_KILLFOCUS:
        if (g.modes.ScreenState != ScreenIncomingCall) WriteLog(u"WM_KILLFOCUS");
        return 0;
    case WM_PAINT:
        // Frames are drawn by DrawFrame, not here. Without validating, the system would keep
        // sending WM_PAINT.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
    case WM_CANCELMODE:
        return 0;
    case WM_MOVE:
    case WM_SIZE:
    case WM_SETTINGCHANGE:
        WriteLog(u"WM_%0X", message);
        if (g.settings.IgnoreScreenRotation) return DefWindowProcW(window, message, wparam, lparam);
        return 0;
    case WM_WINDOWPOSCHANGED:
        OnOrientationChange(g);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        UINT key = (UINT)wparam;
        // When the input method has taken the key, the real one has to be asked for before the
        // arrow keys are remapped.
        if (message == WM_KEYDOWN && key == VK_PROCESS_KEY) key = ImmGetVirtualKey(window);
        RemapArrowKey(key);
        if (message == WM_KEYDOWN)
            KeyDown(g, key);
        else
            KeyUp(g, key);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        PenPoint(lparam, x, y);
        PenDown(g, x, y);
        return 0;
    case WM_MOUSEMOVE:
        PenPoint(lparam, x, y);
        PenMove(g, x, y);
        return 0;
    case WM_LBUTTONUP:
        PenPoint(lparam, x, y);
        PenUp(g, x, y);
        return 0;
    case WM_TIMER:
        OnLockTimer(g, (UINT)wparam);
        return 0;
    case WM_WeatherReady:
        WeatherHandOver(g, wparam);
        return 0;
    default:
        // False means the message is not one of the program's own, so the system default answers
        // it.
        if (HandleServiceMessage(g, message, wparam, lparam)) return 0;
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK LockWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return HandleLockMessage(g_lock, window, message, wparam, lparam);
}
