// The offer to text a busy message to a caller the user ignored: over the lock screen when
// it stays up after the call, else over the application in front on a dimmed picture of
// it. Send, Cancel or 12 s without an answer close it.
#include "call_screens.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "lock_globals.h"
#include "lock_input.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "power/power.h"
#include "theme_file.h"
#include "window/window.h"

namespace {

// Counted from the moment the prompt opens and started afresh each time the pen is lifted.
constexpr UINT kCloseMs = 12000;

// The gap is used left of, between and right of the buttons. A box 300 wide with a 240 wide strip
// gives cells of 120 and a gap of 20: the buttons start at 20 and 160 within the panel, and the
// second ends 20 before its edge.
LONG ButtonX(const LockGlobals& g, int i) {
    const LockLayout& l = g.layout;
    const LONG x1 = l.PanelX + l.BusySmsButtonGap;
    return i == 0 ? x1 : x1 + g.gfx.ButtonsFrameWidth + l.BusySmsButtonGap;
}

LONG ButtonY(const LockGlobals& g) {
    const LockGraphics& x = g.gfx;
    return g.layout.PanelY + x.PanelBoxImage.height - x.ButtonsImage.height - ScaleForDpi(6);
}

} // namespace

// Loads the panel, works out its place and starts the close timer. Both variants share the drawing
// and pen code and differ in ScreenState, in the fade they start with and in what lies behind the
// panel.
void ShowBusySmsPrompt(LockGlobals& g, bool over_app) {
    LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    LockModes& m = g.modes;
    const LockSettings& s = g.settings;
    WriteLog(u"Pt loading gfx");
    LoadGfxFile(g, x.PanelBoxImage, u"", u"ptbox.png");
    LoadGfxFile(g, x.ButtonsImage, u"", u"ptbutton.png");
    // The strip holds two cells side by side, so one button is half its width.
    x.ButtonsFrameWidth = x.ButtonsImage.width / 2;
    const Image& box = x.PanelBoxImage;
    // The question is drawn into the box image itself, 10 scaled pixels in from the edges, so
    // painting the box later shows both. A box that failed to load or is too narrow would leave no
    // width for the text and is left as it is.
    if (box.width > ScaleForDpi(20)) {
        Image question;
        RenderText(question, g.display, s.TextFontSize, 700, s.TextColour, x.texts.SendSMS,
                   DT_CENTER | DT_WORDBREAK, box.width - ScaleForDpi(20), box.height, 0,
                   s.TextBackground, s.ShadowFlag, s.ShadowOffset);
        DrawImageOnImage(x.PanelBoxImage, g.display, question, ScaleForDpi(10), ScaleForDpi(10), 0,
                         0, 0, 0, BlitColorKey, AlphaOpaque);
    }
    l.PanelX = (g.ScreenWidth - box.width) / 2;
    l.PanelY = (g.ScreenHeight - box.height) / 2;
    // Uses the whole strip's width, which is both buttons together; the rest of the box is split
    // into three equal gaps.
    l.BusySmsButtonGap = (box.width - x.ButtonsImage.width) / 3;
    m.ButtonPressed[0] = m.ButtonPressed[1] = 0;
    m.ScreenState = over_app ? ScreenBusySmsOverApp : ScreenBusySmsOnLock;
    if (!over_app) {
        m.PanelFade = 2;
    } else {
        // The window in front and the screen's picture must be taken before the lock window is
        // shown, or both would be the lock screen's own.
        g.PrevFrontWindow = GetForegroundWindow();
        CaptureScreen(x.WallpaperImage, g.display);
        CopyImageToBackBuffer(x.WallpaperImage, g.display, 11);
        LoadImageFile(x.WallpaperImage, g.display, nullptr, FitNone, 0, 0, FALSE);
        // WallpaperImage served to hold the captured screen, so the real wallpaper is gone until
        // UnloadBusySmsPrompt reloads it. A frame count of 0 keeps the animation code at its first
        // frame.
        x.WallpaperFrameCount = 0;
        ResumeDisplay(g.display);
        RequestScreenTimer(g, 0);
        ShowWindow(g.LockWindow, SW_SHOW);
        SetForegroundWindow(g.LockWindow);
        SetFocus(g.LockWindow);
        m.PanelFade = AlphaOpaque;
    }
    SetSystemPowerState(nullptr, POWER_STATE_ON, 0);
    StartLockTimer(g, BUSY_SMS_CLOSE_TIMER, kCloseMs);
}

// reload_wallpaper is for the prompt over an application, whose screen capture replaced the
// wallpaper image.
void UnloadBusySmsPrompt(LockGlobals& g, bool reload_wallpaper) {
    ResetImage(g.gfx.PanelBoxImage, TRUE);
    ResetImage(g.gfx.ButtonsImage, TRUE);
    g.gfx.ButtonsFrameWidth = 0;
    if (reload_wallpaper) ReloadWallpaper(g);
}

// Tests the last stored pen position: 0 for Send, 1 for Cancel, -1 for neither. It needs the sizes
// and gap set by ShowBusySmsPrompt.
int BusySmsButtonAt(const LockGlobals& g) {
    const LockGraphics& x = g.gfx;
    for (int i = 0; i < 2; i++)
        if (InRect(g.content.PenX, g.content.PenY, ButtonX(g, i), ButtonY(g), x.ButtonsFrameWidth,
                   x.ButtonsImage.height))
            return i;
    return -1;
}

// Remembers which button the press began on, for BusySmsPenUp to compare. Clearing both first
// means at most one is ever marked.
void BusySmsPenDown(LockGlobals& g) {
    LockModes& m = g.modes;
    m.ButtonPressed[0] = m.ButtonPressed[1] = 0;
    int hit = BusySmsButtonAt(g);
    if (hit < 0) {
        RequestScreenTimer(g, 0);
        return;
    }
    m.ButtonPressed[hit] = 1;
    PressFeedback(g);
}

void BusySmsPenUp(LockGlobals& g) {
    LockModes& m = g.modes;
    // Must come before the branches below: over an application they set the same timer to 0, and
    // this restart would undo that.
    StartLockTimer(g, BUSY_SMS_CLOSE_TIMER, kCloseMs);
    const bool over_app = m.ScreenState == ScreenBusySmsOverApp;
    // A button acts only when the press began on it: a stray swipe must not send.
    const int hit = BusySmsButtonAt(g);
    // Over an application the state is left alone and closing goes through the timer; on the lock
    // screen the state simply returns to ScreenLock. Either is done before the message is sent.
    if (hit == 0 && m.ButtonPressed[0]) {
        m.ButtonPressed[0] = 0;
        if (over_app)
            StartLockTimer(g, BUSY_SMS_CLOSE_TIMER, 0);
        else
            m.ScreenState = ScreenLock;
        SendBusySms(g);
    } else if (hit == 1 && m.ButtonPressed[1]) {
        m.ButtonPressed[1] = 0;
        if (over_app)
            StartLockTimer(g, BUSY_SMS_CLOSE_TIMER, 0);
        else
            m.ScreenState = ScreenLock;
    } else {
        // Released elsewhere than it was pressed: the mark is dropped and the prompt stays open
        // for another 12 s.
        m.ButtonPressed[0] = m.ButtonPressed[1] = 0;
    }
    RequestScreenTimer(g, 0);
}
