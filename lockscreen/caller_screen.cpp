// The caller screen: built when the service reports a call, animated in and out, and
// closed when the service says the call was picked up or ended. The screen never talks to
// the line; answers and ignores go to the service as phone keys.
#include "call_screens.h"

#include "common/contact_picture.h"
#include "emergency_dialer.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "gdi/gdi.h"
#include "kernel/thread.h"
#include "font/font.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "shell/shell.h"
#include "slider_forms.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "theme_file.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

#include <algorithm>

namespace {

constexpr LONG kHiddenShimmer = 3360;
// CallEndCheck wants this long without a call before it brings the lock screen back, so a short
// gap between two calls does not trigger it.
constexpr DWORD kCallEndQuietMs = 3000;
constexpr UINT kCallEndCheckMs = 1000;

// Mode 2 puts the picture beside the texts. That affects the text width, the curtain's minimum
// height and whether the picture moves in the fold.
bool PictureBeside(const LockGlobals& g) {
    return g.settings.CallerID == 2;
}

bool CentredTexts(const LockGlobals& g) {
    return g.settings.CallerID == 1 || g.settings.CallerID == 3;
}

// A font of the caller texts; the caller deletes it.
HFONT CallerFont() {
    return CreateTahomaFont(ScaleForDpi(20), 600, FALSE);
}

void RenderWithFont(LockGlobals& g, Image& image, HFONT font, LPCWSTR text, UINT flags,
                    LONG box_width, LONG box_height) {
    const LockSettings& s = g.settings;
    g.gfx.RenderLabelTextWithFont(image, font, s.TextColour, text, flags, box_width, box_height, 0,
                                  s.TextBackground);
}

// The name into ClockImages[0]: centred and wrapped in modes 1 and 3, else left-aligned
// beside the picture. An empty name makes no image.
void RenderCallerName(LockGlobals& g, HFONT font, LPCWSTR name, bool narrow_always) {
    Image& image = g.gfx.ClockImages[0];
    // Resetting the image matters because the slot may still hold an earlier name, which the
    // painter would go on drawing.
    if (!name[0]) {
        ResetImage(image, FALSE);
        return;
    }
    if (CentredTexts(g)) {
        RenderWithFont(g, image, font, name, DT_CENTER | DT_WORDBREAK, g.ScreenWidth,
                       g.ScreenHeight);
        return;
    }
    // The name wraps in the space left by the picture: a screen 320 wide with a 60-pixel picture
    // and a gap of 15 leaves 245. The lower limit of 1 keeps the box width positive when the
    // picture is wider than the screen.
    LONG width = g.ScreenWidth;
    if (g.call.CallerPictureLoaded || narrow_always)
        width -= g.gfx.CallerPictureImage.width + ScaleForDpi(15);
    RenderWithFont(g, image, font, name, DT_WORDBREAK, std::max<LONG>(width, 1), g.ScreenHeight);
}

void ReadSettingsText(LPCWSTR name, WCHAR* out, size_t chars) {
    out[0] = 0;
    // A failed read counts as an empty text, so callers only have to look at the first character.
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, out, (UINT)chars)))
        out[0] = 0;
    // The last character is forced to zero, so the text ends inside the buffer whatever the read
    // left there.
    out[chars - 1] = 0;
}

void ReadPhoneText(LPCWSTR name, WCHAR* out, size_t chars) {
    out[0] = 0;
    if (FAILED(
            RegistryGetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", name, out, (UINT)chars)))
        out[0] = 0;
    out[chars - 1] = 0;
}

// A text cut into a buffer of chars characters.
void CopyText(WCHAR* to, size_t chars, LPCWSTR from) {
    size_t n = 0;
    // The loop stops one short of the capacity to keep room for the terminator; chars must
    // therefore be at least 1.
    for (; n + 1 < chars && from[n]; n++)
        to[n] = from[n];
    to[n] = 0;
}

void FoldFrame(LockGlobals& g, BYTE alpha, DWORD start) {
    DrawFrame(g, alpha, alpha);
    // Each step takes at least 50 ms, measured from before the positions were moved. A frame drawn
    // in 20 ms sleeps for 30, and a slower one goes on at once.
    DWORD spent = GetTickCount() - start;
    if (spent < 50) Sleep(50 - spent);
}

// Folds the screen's parts in (6 steps) or out (5 steps) and puts every value back.
void FoldCaller(LockGlobals& g, bool in) {
    LockLayout& l = g.layout;
    LockGraphics& x = g.gfx;
    const LONG caller_top = g.sizes.CallerTop;
    // These point at the live layout values because DrawFrame reads the positions from there. The
    // animation moves the real layout and has to restore it at the end.
    LONG* top[] = {&g.sizes.StatusBarHeight, &g.sizes.CallerTop, &l.CallerTextY, &l.CallerPictureY};
    // The picture moves with the top parts only in mode 2; in the other modes it keeps its place
    // while the rest folds.
    const int top_count = PictureBeside(g) ? 4 : 3;
    LONG* bottom[] = {&g.call.CallerCurtainY, &l.TrackY, &l.KnobY};
    LONG final_top[4], final_bottom[3];
    for (int i = 0; i < 4; i++)
        final_top[i] = *top[i];
    for (int i = 0; i < 3; i++)
        final_bottom[i] = *bottom[i];
    LONG label_y[2] = {x.StartLabel.GetY(), x.EndLabel.GetY()};
    const LONG h = g.call.CallerTopCurtainImage.height, sh = g.ScreenHeight;
    // The hidden phase makes DrawSlider skip the labels and their fade while the parts are moving.
    g.content.ShimmerPhase = kHiddenShimmer;
    if (in) {
        // Folding in starts with the top parts one curtain height above the screen and the bottom
        // parts just below it.
        for (int i = 0; i < top_count; i++)
            *top[i] = -h;
        for (int i = 0; i < 3; i++)
            *bottom[i] = sh;
        LONG labels[2] = {sh, sh};
        for (int k = 1; k <= 6; k++) {
            DWORD start = GetTickCount();
            // Integer division may leave the last step short. With h 68 and a final value of 20,
            // each step is 88 / 6 = 14, so six steps end at 16; the restore after the loop puts in
            // the exact 20.
            for (int i = 0; i < top_count; i++)
                *top[i] += (h + final_top[i]) / 6;
            for (int i = 0; i < 3; i++)
                *bottom[i] -= (sh - final_bottom[i]) / 6;
            for (int i = 0; i < 2; i++)
                labels[i] -= (sh - label_y[i]) / 6;
            x.StartLabel.SetY(labels[0]);
            x.EndLabel.SetY(labels[1]);
            // The alpha climbs from 5 to 30 over the six steps, so the screen fades in while it
            // moves.
            FoldFrame(g, (BYTE)(5 * k), start);
        }
    } else {
        // Frames have to reach the display during the fold-out, so a suspended display is resumed
        // for it and suspended again afterwards.
        bool suspended = IsDisplaySuspended(g.display) != 0;
        if (suspended) ResumeDisplay(g.display);
        static const BYTE kOut[5] = {24, 18, 12, 6, 0};
        LONG labels[2] = {label_y[0], label_y[1]};
        for (int k = 0; k < 5; k++) {
            DWORD start = GetTickCount();
            for (int i = 0; i < top_count; i++)
                *top[i] -= (h + final_top[i]) / 5 + (i == 0 ? 1 : 0);
            // The extra pixel makes up for the division. From 333 to a screen height of 400, each
            // step is 67 / 5 + 1 = 14, and five steps reach 403, past the edge.
            for (int i = 0; i < 3; i++)
                *bottom[i] += (sh - final_bottom[i]) / 5 + 1;
            for (int i = 0; i < 2; i++)
                labels[i] += (sh - label_y[i]) / 5 + 1;
            x.StartLabel.SetY(labels[0]);
            x.EndLabel.SetY(labels[1]);
            FoldFrame(g, kOut[k], start);
        }
        if (suspended) SuspendDisplay(g.display);
    }
    g.content.ShimmerPhase = 0;
    // The saved targets go back even for parts that did not move, so the layout is ready for the
    // next normal frame.
    for (int i = 0; i < 4; i++)
        *top[i] = final_top[i];
    for (int i = 0; i < 3; i++)
        *bottom[i] = final_bottom[i];
    g.sizes.StatusBarHeight = ScaleForDpi(16);
    g.sizes.CallerTop = caller_top;
    x.StartLabel.SetY(label_y[0]);
    x.EndLabel.SetY(label_y[1]);
}

void HideTopmost(LPCWSTR cls, LPCWSTR title, LPCWSTR log) {
    HWND w = FindWindowW(cls, title);
    // Only a topmost window is hidden, since only such a window would stay above the lock screen.
    // FindWindowW returns a single match, so further windows of the class are not looked at.
    if (!w || !(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST)) return;
    WriteLog(log, (unsigned)(UINT_PTR)w);
    ShowWindow(w, SW_HIDE);
}

// The clock gets its images back after they held the caller's texts.
void RebuildClock(LockGlobals& g) {
    // All four images are dropped, including the picture frame in slot 3, before LoadClock runs.
    for (Image& image : g.gfx.ClockImages)
        ResetImage(image, TRUE);
    g.pad.PadLabelsBuilt = 0;
    LoadClock(g);
    // Clearing the last texts and setting hour and minute to 255, which no real time has, makes
    // the remembered time differ from the current one, so UpdateClock cannot take the clock as up
    // to date.
    g.clock.LastTimeText[0] = 0;
    g.clock.LastClockChars[0] = 0;
    g.clock.LastClockHour = g.clock.LastMinute = 255;
    g.modes.ScreenState = ScreenLock;
    UpdateClock(g);
}

} // namespace

bool IsCallInProgress() {
    DWORD count = 0;
    // A value that cannot be read counts as no call. EndCaller then keeps the lock screen up
    // instead of hiding it.
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Active Call Count",
                                &count)))
        return false;
    return count > 0;
}

// Loads the control images that suit CallType and the slide settings, so CallType must be set
// beforehand. The frame width set here is what both the painter and the hit tests divide the strip
// by.
void LoadCallerButtons(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    LockModes& m = g.modes;
    g.content.KnobX = g.layout.KnobStartX;
    m.ButtonPressed[0] = m.ButtonPressed[1] = 0;
    if (m.CallType == CallWaiting) {
        LoadWideButton(g, u"buttonR.png");
        LoadGfxFile(g, x.ButtonsImage, u"", u"buttonL.png");
        // This strip has two frames, unpressed and pressed, because a waiting call draws its
        // ignore and answer rows from the same image.
        x.ButtonsFrameWidth = x.ButtonsImage.width / 2;
        const LockSettings& s = g.settings;
        HFONT font = CreateTahomaFont(g.sizes.CallerFontSize, 700, FALSE);
        // Two language texts and the joint: 2 × 260 + 4 characters at most.
        WCHAR text[2 * 260 + 4];
        auto render = [&](Image& image, LPCWSTR t) {
            x.RenderLabelTextWithFont(image, font, s.TextColour, t, DT_SINGLELINE, 0, 0, 0,
                                      s.TextBackground);
        };
        render(x.IgnoreLabelImage, x.texts.Ignore);
        // The label joins two language texts, for example "Hold + Answer" if those are the texts
        // loaded.
        swprintf(text, sizeof text / sizeof text[0], u"%s + %s", x.texts.HoldCall, x.texts.Answer);
        render(g.call.AnswerLabelImage, text);
        swprintf(text, sizeof text / sizeof text[0], u"%s + %s", x.texts.EndCall, x.texts.Answer);
        render(g.call.EndAnswerLabelImage, text);
        DeleteObject(font);
        return;
    }
    LoadGfxFile(g, x.ButtonsImage, u"", u"buttons.png");
    // Four frames here: two for answer, then two for ignore.
    x.ButtonsFrameWidth = x.ButtonsImage.width / 4;
    if (IsSlide2AnswerCall(g) && g.settings.Slide2End) {
        // This form starts from the rest position instead of KnobStartX, the point from which
        // DrawSlider measures its blend.
        g.content.KnobX = g.layout.KnobRestX;
        // The second arrow picture is used only when SliderPosition is set and the file loads;
        // otherwise the plain one is taken.
        if (!(g.settings.SliderPosition && LoadKnobPicture(g, u"s2earrows2.png")))
            LoadKnobPicture(g, u"s2earrows.png");
    }
}

void LoadDialButton(LockGlobals& g) {
    LoadWideButton(g, u"buttonD.png");
}

void LoadFallbackCallerPicture(LockGlobals& g, LPCWSTR name) {
    Image& picture = g.gfx.CallerPictureImage;
    // Modes 1 and 3 load the file at its own size, mode 2 fits it into a box of 60 scaled pixels,
    // and other modes show no fallback picture.
    switch (g.settings.CallerID) {
    case 1:
    case 3:
        LoadGfxFile(g, picture, u"", name);
        break;
    case 2: {
        WCHAR path[MAX_PATH];
        LONG side = ScaleForDpi(60);
        if (GfxFilePath(g, path, u"", name))
            LoadImageFile(picture, g.display, path, FitBox, side, side, FALSE);
        else
            ResetImage(picture, TRUE);
        break;
    }
    default:
        ResetImage(picture, TRUE);
        break;
    }
}

// Builds the incoming screen from the stored name and number. The images must all be rendered
// before AwakeCallerID, which measures them for the curtain and the layout and then shows the
// window.
void RunIncomingCaller(LockGlobals& g) {
    LockModes& m = g.modes;
    LockGraphics& x = g.gfx;
    const BYTE mode = g.settings.CallerID;
    LoadCallerButtons(g);
    WCHAR name[CALLER_TEXT_CHARS], number[CALLER_TEXT_CHARS];
    ReadSettingsText(u"IncomingName", name, CALLER_TEXT_CHARS);
    ReadSettingsText(u"IncomingNumber", number, CALLER_TEXT_CHARS);
    m.UnknownCaller = 0;
    // Old texts must not survive into this call. An empty slot 2 also lets UpdateIncomingProperty
    // run again, and slot 3 is refilled only in mode 3 with a contact picture.
    for (int i = 0; i < 4; i++)
        ResetImage(x.ClockImages[i], FALSE);
    // The contact is looked up with the number as it was stored, before any formatting changes its
    // characters.
    if (LoadContactPicture(x.CallerPictureImage, g.display, mode, number, ScaleForDpi(60))) {
        g.call.CallerPictureLoaded = 1;
        if (mode == 3) {
            Image& frame = x.ClockImages[3];
            CreateBlankImage(frame, g.display, x.CallerPictureImage.width + ScaleForDpi(8),
                             x.CallerPictureImage.height + ScaleForDpi(8), 255, FALSE, 0);
        }
    } else {
        LPCWSTR fallback = mode == 3 ? u"fnopic.png" : u"nopic.png";
        // The comparison covers the first 7 characters only, so a longer text that begins with
        // "unknown" also counts.
        bool unknown = wcsncmp(number, u"unknown", 7) == 0;
        if (unknown || wcsncmp(number, u"outofarea", 9) == 0) {
            CopyText(number, CALLER_TEXT_CHARS, unknown ? x.texts.Unknown : u"Out of Area");
            fallback = mode == 3 ? u"funknown.png" : u"unknown.png";
            // The flag keeps the replacement text from being formatted as a number, and stops
            // IgnoreCall from preparing a busy SMS for a caller without a number.
            m.UnknownCaller = 1;
        }
        // In mode 2 the fallback picture also takes up room beside the name, so it counts as
        // loaded and RenderCallerName narrows the text.
        g.call.CallerPictureLoaded = mode == 2 ? 1 : 0;
        LoadFallbackCallerPicture(g, fallback);
    }
    if (!m.UnknownCaller && IsPlainNumber(number) && g.settings.CanonicalFormat)
        FormatCanonicalNumber(number, CALLER_TEXT_CHARS, g.settings.CanonicalPrefix);
    HFONT font = CallerFont();
    RenderCallerName(g, font, name, false);
    RenderWithFont(g, x.ClockImages[1], font, number, DT_SINGLELINE, 0, 0);
    DeleteObject(font);
    AwakeCallerID(g);
}

// Takes the caller's texts from the call window's own child control instead of the registry. If
// there is no such child, only the dial button has been loaded and the screen is not brought up.
void RunDialingScreen(LockGlobals& g, HWND call_window) {
    LockGraphics& x = g.gfx;
    LoadDialButton(g);
    WriteLog(u"RD %0X", (unsigned)(UINT_PTR)call_window);
    HWND info = 0;
    for (HWND child = call_window ? GetWindow(call_window, GW_CHILD) : 0; child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR cls[64] = {};
        GetClassNameW(child, cls, 64);
        // Comparing 21 characters without the terminator matches any class name that starts with
        // this text.
        if (wcsncmp(cls, u"MS_PHONE_CALLERIDINFO", 21) == 0) {
            info = child;
            break;
        }
    }
    if (!info) return;
    WCHAR text[CALLER_TEXT_CHARS] = {};
    GetWindowTextW(info, text, CALLER_TEXT_CHARS);
    WCHAR line1[CALLER_TEXT_CHARS], line2[CALLER_TEXT_CHARS];
    SplitCallerText(text, line1, CALLER_TEXT_CHARS, line2, CALLER_TEXT_CHARS);
    for (int i = 0; i < 4; i++)
        ResetImage(x.ClockImages[i], FALSE);
    if (LoadContactPicture(x.CallerPictureImage, g.display, g.settings.CallerID, line2,
                           ScaleForDpi(60))) {
        g.call.CallerPictureLoaded = 1;
    } else {
        // An outgoing call without a contact picture shows none at all; the fallback pictures are
        // for incoming calls.
        ResetImage(x.CallerPictureImage, TRUE);
        g.call.CallerPictureLoaded = 0;
    }
    // The 8 extra characters hold "dialing ": 8 plus at most 259 from line2 plus the terminator
    // make 268, the exact size.
    WCHAR dialing[CALLER_TEXT_CHARS + 8];
    swprintf(dialing, sizeof dialing / sizeof dialing[0], u"dialing %s", line2);
    HFONT font = CallerFont();
    RenderCallerName(g, font, line1, false);
    if (CentredTexts(g))
        RenderWithFont(g, x.ClockImages[1], font, dialing, 0, g.ScreenWidth, g.ScreenHeight);
    else
        RenderWithFont(g, x.ClockImages[1], font, dialing, DT_SINGLELINE, 0, 0);
    DeleteObject(font);
    const LockSettings& s = g.settings;
    // The name is also rendered for the call panel now. UpdateLastCallPanel shows "Last Call" only
    // if this image has a width.
    x.RenderLabelText(x.LastCallNameImage, s.TextFontSize, 700, s.TextColour, line1, DT_SINGLELINE,
                      0, 0, 0, s.TextBackground);
    AwakeCallerID(g);
}

// The common end of both call screens: sizes the curtains from the rendered texts, lays everything
// out, shows the window and starts the animation. Callers must have filled ClockImages 0 and 1
// first.
void AwakeCallerID(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    // Old timers are stopped before the clock timer and the timers of StartCallerScreen are
    // started.
    KillAllTimer(g, false);
    g.content.ShimmerPhase = 0;
    WriteLog(u"AwakeCallerID");
    if (g.settings.TopCurtain) {
        // The curtain is as high as both text lines plus a margin: two lines of 24 and a margin of
        // 20 give 68. Mode 2 needs at least 68 scaled pixels, enough for its 60-pixel picture.
        LONG h = ScaleForDpi(20) + x.ClockImages[0].height + x.ClockImages[1].height;
        if (PictureBeside(g)) h = std::max(h, ScaleForDpi(68));
        ResizeImage(g.call.CallerTopCurtainImage, g.display, x.TopBarImage, 1, h);
    } else {
        ResetImage(g.call.CallerTopCurtainImage, TRUE);
    }
    UpdateSmallClock(g);
    if (!g.settings.NoSoftKey) {
        g.call.CallerCurtainY = g.layout.BottomBarY;
        if (g.modes.CallType == CallWaiting) {
            // The two extra rows of a waiting call reach 100 above the track, so the curtain is
            // 100 higher (160 instead of 60) and starts 100 further up.
            MakeBottomCurtain(g, ScaleForDpi(160));
            g.call.CallerCurtainY -= ScaleForDpi(100);
        } else {
            MakeBottomCurtain(g, ScaleForDpi(60));
        }
    }
    // The layout must be final before StartCallerScreen, because the fold takes the current
    // positions as its targets.
    LayoutCallerInfo(g);
    StartLockTimer(g, CALLER_CLOCK_TIMER, 1000);
    ShowWindow(g.LockWindow, SW_SHOW);
    SetForegroundWindow(g.LockWindow);
    StartCallerScreen(g);
    // A busy SMS left pending from an earlier call is dropped; IgnoreCall sets the flag again for
    // this one.
    g.modes.BusySmsPending = 0;
}

// The order matters: other topmost windows are hidden first, the slider labels are built before
// the fold reads their positions, and the display is resumed before the first animated frame.
void StartCallerScreen(LockGlobals& g) {
    LockModes& m = g.modes;
    HideCallWindows(g);
    m.ButtonPressed[0] = m.ButtonPressed[1] = m.ButtonPressed[2] = 0;
    BuildSliderLabels(g);
    ResumeDisplay(g.display);
    CallerAnimation(g);
    RequestScreenTimer(g, 0);
    SetScreenTimer(g);
    m.RepeatLockCount = 0;
    StartLockTimer(g, WM_StartRepeatCallerLock, 200);
    FullScreenOn(g);
}

void HideCallWindows(LockGlobals& g) {
    HideTopmost(u"menu_worker", u"", u"Hide menu_worker %0X");
    HideTopmost(u"Dialog", u"", u"Hide Dialog %0X");
    HideTopmost(u"MS_SIPBUTTON", nullptr, u"Hide MS_SIPBUTTON %0X");
    FullScreenOn(g);
}

void CallerAnimation(LockGlobals& g) {
    WriteLog(u"Caller Animation");
    FoldCaller(g, true);
}

void EndCallerAnimation(LockGlobals& g) {
    WriteLog(u"EndCaller Animation");
    FoldCaller(g, false);
}

// Closes the caller screen in one of two ways: folding back into the lock screen, or hiding the
// window. Both paths then release the call's images and restore the clock, slider and curtain, so
// the next display of the lock screen finds its normal state.
void EndCaller(LockGlobals& g, WPARAM stay_locked) {
    LockModes& m = g.modes;
    LockGraphics& x = g.gfx;
    StopLockTimer(g, WM_StartRepeatLock);
    StopLockTimer(g, WM_StartRepeatCallerLock);
    m.KnobLocked = 0;
    KillAllTimer(g, false);
    StopLockTimer(g, CALLER_CLOCK_TIMER);
    // While the phone counts as locked the screen steps aside only for a call in progress,
    // and comes back by itself once it is over; with no call it simply stays.
    bool hide_for_call = false;
    // A request to hide is overruled while LockedFlag is set and no call is active: stay_locked
    // becomes 1 and the code below takes the staying path.
    if (!stay_locked && m.LockedFlag) {
        if (IsCallInProgress())
            hide_for_call = true;
        else
            stay_locked = 1;
    }
    if (stay_locked) {
        // The fold still draws the buttons, texts and curtains, so it has to finish before their
        // images are released.
        EndCallerAnimation(g);
    } else {
        PostToService(WM_UnhideTaskBar, 0, 0);
        FullScreenOff(g);
        ShowWindow(g.LockWindow, SW_HIDE);
        SuspendDisplay(g.display);
    }
    SetUnlockSlider(g);
    ResetImage(x.CallerPictureImage, TRUE);
    ResetImage(x.IgnoreLabelImage, TRUE);
    ResetImage(g.call.AnswerLabelImage, TRUE);
    ResetImage(g.call.EndAnswerLabelImage, TRUE);
    ResetImage(x.PanelBoxImage, TRUE);
    ResetImage(x.ButtonsImage, TRUE);
    ResetImage(g.call.CallerTopCurtainImage, TRUE);
    g.call.ElapsedTimeWindow = 0;
    RebuildClock(g);
    // LoadCallerButtons may have replaced the knob picture for the call, so the lock screen's own
    // arrows are loaded again.
    if (g.settings.Slide2End) LoadSliderArrows(g);
    if (x.AlbumShown) UpdateMusicAlbum(g);
    // A waiting call made this curtain 160 high; the lock screen gets the 60 version back.
    if (!g.settings.NoSoftKey) MakeBottomCurtain(g, ScaleForDpi(60));
    WriteLog(u"EndCaller: %d R=%d", (int)stay_locked, m.BusySmsPending);
    g.content.ShimmerPhase = 0;
    g.content.LabelAlpha = 0;
    g.content.KnobX = KnobRestPosition(g);
    m.CallType = CallNone;
    m.KeyAutoSlide = 0;
    if (hide_for_call) {
        // The watch starts only here, after KillAllTimer and after the window is hidden.
        // NoCallSeen is cleared so that the quiet time is counted afresh.
        g.call.HiddenForCall = 1;
        g.call.NoCallSeen = 0;
        StartLockTimer(g, CALL_END_TIMER, kCallEndCheckMs);
    }
    // Only the value 1 restarts the lock and shows the SMS prompt at once; any other value leaves
    // a pending prompt to the timer below.
    if (stay_locked == 1) {
        m.FrameHold = 1;
        StartLockTimer(g, WM_Starting, 0);
        if (m.BusySmsPending) ShowBusySmsPrompt(g, false);
    } else if (m.BusySmsPending) {
        StartLockTimer(g, BUSY_SMS_TIMER, 1500);
    }
}

// Runs on CALL_END_TIMER, about once a second. If no call is seen first at tick 10000, the checks
// near 11000 and 12000 wait, and the one at 13000 or later brings the lock screen back.
void CallEndCheck(LockGlobals& g) {
    CallState& c = g.call;
    // If the lock window is already in front there is nothing to bring back, so the watch ends.
    if (!c.HiddenForCall || GetForegroundWindow() == g.LockWindow) {
        ClearHiddenForCall(g);
        return;
    }
    if (IsCallInProgress()) {
        // One check that finds a call resets the quiet time, so the 3000 ms have to pass without
        // an active call at any check.
        c.NoCallSeen = 0;
        return;
    }
    DWORD now = GetTickCount();
    if (!c.NoCallSeen) {
        c.NoCallSeen = 1;
        c.NoCallSinceTick = now;
        return;
    }
    // The unsigned subtraction stays correct when GetTickCount wraps around to zero.
    if (now - c.NoCallSinceTick < kCallEndQuietMs) return;
    WriteLog(u"Call over: back to the lock");
    // The watch is stopped before the lock is restarted, so this path is taken once per hidden
    // call.
    ClearHiddenForCall(g);
    g.modes.FrameHold = 1;
    StartLockTimer(g, WM_Starting, 0);
}

void ClearHiddenForCall(LockGlobals& g) {
    g.call.HiddenForCall = 0;
    g.call.NoCallSeen = 0;
    StopLockTimer(g, CALL_END_TIMER);
}

// Sends the caller's choice of key to the service; it does not close the screen itself. The busy
// SMS is only marked as pending here, and EndCaller acts on the mark when the screen closes.
void IgnoreCall(LockGlobals& g, WPARAM key) {
    KillAllTimer(g, false);
    PostToService(WM_PhoneKey, key, 0);
    if (g.settings.SendBusySMS && !g.modes.UnknownCaller) g.modes.BusySmsPending = 1;
}

// Refreshes a caller screen that is already up from the phone's state keys. Without both a number
// and a name it returns early and leaves the screen as it was.
void UpdateIncomingCaller(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    WCHAR number[CALLER_TEXT_CHARS], name[CALLER_TEXT_CHARS];
    ReadPhoneText(u"Incoming Caller Number", number, CALLER_TEXT_CHARS);
    if (!number[0]) return;
    WriteLog(u"Incoming CallerNo: %s", number);
    ReadPhoneText(u"Incoming Caller Name", name, CALLER_TEXT_CHARS);
    if (!name[0]) return;
    WriteLog(u"Incoming Caller: %s", name);
    if (LoadContactPicture(x.CallerPictureImage, g.display, g.settings.CallerID, number,
                           ScaleForDpi(60)))
        g.call.CallerPictureLoaded = 1;
    else
        LoadFallbackCallerPicture(g, u"nopic.png");
    HFONT font = CallerFont();
    RenderWithFont(g, x.ClockImages[1], font, number, DT_SINGLELINE, 0, 0);
    // The name is narrowed by the picture's width even if only a fallback was loaded; the centred
    // modes ignore this argument.
    RenderCallerName(g, font, name, true);
    DeleteObject(font);
    // The new texts have other sizes, so the layout is computed again. The property follows it
    // because it sets CallerNumberX itself.
    LayoutCallerInfo(g);
    UpdateIncomingProperty(g);
}

void UpdateIncomingProperty(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    if (x.ClockImages[2].width > 0) return; // once per call
    WCHAR label[CALLER_TEXT_CHARS];
    ReadPhoneText(u"Incoming Caller PropName", label, CALLER_TEXT_CHARS);
    if (!label[0]) return;
    WriteLog(u"Incoming Property: %s", label);
    HFONT font = CallerFont();
    RenderWithFont(g, x.ClockImages[2], font, label, DT_SINGLELINE, 0, 0);
    DeleteObject(font);
    // Number, gap and label are centred as one group: on a screen 320 wide with a number of 150, a
    // gap of 5 and a label of 65, the number starts at 100 / 2 = 50. In mode 2 the painter uses
    // CallerNameX instead.
    g.layout.CallerNumberX =
        (g.ScreenWidth - x.ClockImages[1].width - ScaleForDpi(5) - x.ClockImages[2].width) / 2;
}
