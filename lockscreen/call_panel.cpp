// The texts of the in-call and last-call panel in the top band: who the call is with,
// "connected" or "Last Call", and the duration read from the call window's elapsed-time
// control. The panel itself is drawn with the top band.
#include "call_screens.h"

#include "common/log.h"
#include "font/font.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/window.h"

namespace {

constexpr WCHAR kElapsedClass[] = u"MS_PHONE_ELAPSEDTIME";
// The length leaves out the terminator, so the comparison accepts any class name that begins with
// these 20 characters.
constexpr size_t kElapsedClassChars = 20;

void RenderPanelText(LockGlobals& g, Image& image, LONG weight, LPCWSTR text) {
    const LockSettings& s = g.settings;
    g.gfx.RenderLabelText(image, g.sizes.CallerFontSize, weight, s.TextColour, text, DT_SINGLELINE,
                          0, 0, 0, s.TextBackground);
}

// Window handles can be reused, so a live handle alone proves nothing; the class name has to match
// too.
bool IsElapsedControl(HWND w) {
    if (!w || !IsWindow(w)) return false;
    WCHAR cls[64] = {};
    GetClassNameW(w, cls, 64);
    return wcsncmp(cls, kElapsedClass, kElapsedClassChars) == 0;
}

// Only direct children are searched, and the first match wins.
HWND FindElapsedChild(HWND call_window) {
    for (HWND child = GetWindow(call_window, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        if (IsElapsedControl(child)) return child;
    return 0;
}

void FreePanelImages(LockGlobals& g) {
    ResetImage(g.gfx.LastCallNameImage, TRUE);
    ResetImage(g.gfx.LastCallTitleImage, TRUE);
    ResetImage(g.gfx.LastCallTimeImage, TRUE);
}

// Name and number share LastCallNameImage, and the name has precedence. Once a name is drawn,
// CallerNameShown makes later numbers return early. An empty name clears the flag, so the next
// number change may draw again; until then the old image stays.
void CallerText(LockGlobals& g, LPCWSTR value, bool name) {
    WCHAR text[CALLER_TEXT_CHARS] = {};
    if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", value, text,
                                 CALLER_TEXT_CHARS)))
        text[0] = 0;
    WriteLog(name ? u"In Caller Name:%s" : u"In Caller Number:%s", text);
    if (name) {
        g.modes.CallerNameShown = text[0] ? 1 : 0;
        if (!text[0]) return;
    } else if (!text[0] || g.modes.CallerNameShown) {
        return;
    }
    RenderPanelText(g, g.gfx.LastCallNameImage, 700, text);
}

} // namespace

bool FindElapsedTimeWindow(LockGlobals& g, HWND call_window) {
    // This is a reference, so assigning to kept updates the shared handle that RenderCallTime
    // reads.
    HWND& kept = g.call.ElapsedTimeWindow;
    // A kept control that was destroyed (or whose handle went to another window) is
    // looked for again rather than read.
    if (kept && !IsElapsedControl(kept)) kept = 0;
    // With no call window the result is true even if no control is kept; RenderCallTime then draws
    // nothing. False means that a given window has no elapsed-time child.
    if (kept || !call_window) {
        RenderCallTime(g);
        return true;
    }
    HWND found = FindElapsedChild(call_window);
    if (!found) return false;
    kept = found;
    RenderCallTime(g);
    return true;
}

// The handle is checked again here because the control may have gone since it was found. A missing
// control or an empty text leaves the last rendered time in place, which lets the panel keep
// showing the final duration.
void RenderCallTime(LockGlobals& g) {
    HWND w = g.call.ElapsedTimeWindow;
    if (!IsElapsedControl(w)) return;
    WCHAR text[CALLER_TEXT_CHARS] = {};
    GetWindowTextW(w, text, CALLER_TEXT_CHARS);
    if (!text[0]) return;
    RenderPanelText(g, g.gfx.LastCallTimeImage, 700, text);
    WriteLog(u"Last Elapsed (%s)", text);
}

void SetLastCallTitle(LockGlobals& g, LPCWSTR title) {
    WCHAR text[40];
    swprintf(text, 40, u"%s ", title);
    RenderPanelText(g, g.gfx.LastCallTitleImage, 400, text);
}

void CallerNumberChanged(LockGlobals& g) {
    CallerText(g, u"Caller Number", false);
}

void CallerNameChanged(LockGlobals& g) {
    CallerText(g, u"Caller Name", true);
}

void UpdateInCallPanel(LockGlobals& g, HWND call_window) {
    LockContent& c = g.content;
    if (!FindElapsedTimeWindow(g, call_window)) return;
    // The count is saved only when it is not zero, so a repeated update cannot overwrite it. With
    // 3 lines, the first update saves 3 and sets the count to 0; the second sees 0 and leaves the
    // saved 3 alone.
    if (c.AppointmentLineCount) {
        g.call.SavedAppointmentLines = c.AppointmentLineCount;
        c.AppointmentLineCount = 0;
    }
    c.MusicShown = 0;
    SetLastCallTitle(g, g.gfx.texts.Connected);
    // LastCallShown is 2 during a call, 1 for the last-call panel and 0 when neither is shown.
    c.LastCallShown = 2;
    c.LastCallAlpha = AlphaOpaque;
    c.LastCallFadeStep = 0;
    LayoutTopBar(g);
    // The timer is started with 1000 ms for the running duration; UpdateLastCallPanel stops it.
    StartLockTimer(g, CALL_TIME_TIMER, 1000);
    WriteLog(u"Update In Call (%0X)", (unsigned)(UINT_PTR)call_window);
    RequestScreenTimer(g, 0);
}

// With a call window the panel turns into "Last Call" if both a duration control and a name image
// exist. Without one the panel is closed, either through the reset timer while the service is
// locked or directly here.
void UpdateLastCallPanel(LockGlobals& g, HWND call_window) {
    LockContent& c = g.content;
    StopLockTimer(g, CALL_TIME_TIMER);
    // While music is shown the appointment lines stay saved, so a later update can still restore
    // them.
    if (!c.MusicShown && g.call.SavedAppointmentLines) {
        c.AppointmentLineCount = g.call.SavedAppointmentLines;
        g.call.SavedAppointmentLines = 0;
    }
    c.AppointmentFade = 0;
    if (call_window) {
        // The search also reads the duration one last time, so it has to run before the handle is
        // dropped at the end.
        if (FindElapsedTimeWindow(g, call_window) && g.gfx.LastCallNameImage.width > 0) {
            SetLastCallTitle(g, g.gfx.texts.LastCall);
            c.LastCallShown = 1;
            c.LastCallAlpha = AlphaOpaque;
            c.LastCallFadeStep = 0;
            LayoutTopBar(g);
            // The last-call panel gets 5000 ms before its reset; the locked branch below uses the
            // same timer with no delay.
            StartLockTimer(g, WM_ResetLastCall, 5000);
            WriteLog(u"Update Last Call (%0X)", (unsigned)(UINT_PTR)call_window);
            RequestScreenTimer(g, 0);
            PostMessageW(g.LockWindow, WM_RepeatLock, 0, 0);
        }
    } else if (g.modes.ServiceLocked) {
        StartLockTimer(g, WM_ResetLastCall, 0);
    } else {
        c.LastCallShown = 0;
        LayoutTopBar(g);
        FreePanelImages(g);
    }
    // The call is over: its control is not read again for the next call.
    g.call.ElapsedTimeWindow = 0;
    RequestScreenTimer(g, 0);
}
