/*
 * Builds and paints the pad, takes its key presses and checks the entry. PadKeyPress fills
 * PadEntry from the left, and the last position runs CheckPassword, which either hands over to
 * SlideUnlockDone or shakes the screen and may start a wait. The key labels borrow the ClockImages
 * of the lock screen, so leaving the pad must go through RestoreClockImages, which loads the clock
 * again. The painter reads the same PadState that the presses change and also advances its fades,
 * so its speed follows the number of frames drawn.
 */
#include "password_pad.h"

#include "common/draw.h"
#include "common/helpers.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "kernel/thread.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "emergency_dialer.h"
#include "password.h"
#include "registry/registry.h"
#include "slider.h"
#include "text/wprintf.h"
#include "time/time.h"
#include "transitions.h"
#include "unlock.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by cell, with the rows counted upwards: cells 0 to 2 are emergency, 0 and cancel, cells
// 9 to 11 are 1, 2 and 3. Cell 4 is the middle of the second row from the bottom and gives 8. A
// code is also the index of its label in ClockImages, so codes and labels must change together.
constexpr BYTE kPadCodes[12] = {10, 0, 11, 7, 8, 9, 4, 5, 6, 1, 2, 3};
// The star of a filled box, kept in the ClockImages slot between cancel (11) and backspace (13);
// PadKeyCode does not return it.
constexpr int kAsteriskLabel = 12;

// A theme picture of the pad; false when it is missing or its path does not fit.
bool LoadPadPicture(LockGlobals& g, Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (swprintf(path, MAX_PATH, u"%s\\gfx\\%s", g.InstallDir, name) < 0 || !FileExists(path)) {
        ResetImage(image, TRUE);
        return false;
    }
    return LoadImageFile(image, g.display, path, FitNone, 0, 0, FALSE) != 0;
}

// A missing pad picture must not lift the lock: a grey box with a white frame of the
// default theme's size stands in for it.
void StandInPicture(LockGlobals& g, Image& image, LONG w, LONG h) {
    w = ScaleForDpi(w);
    h = ScaleForDpi(h);
    CreateBlankImage(image, g.display, w, h, 0, TRUE, AlphaOpaque);
    WORD grey = RgbToPixel(g.display, 128, 128, 128), white = RgbToPixel(g.display, 255, 255, 255);
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++)
            image.pixels[y * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? white : grey;
}

void Blit(LockGlobals& g, const Image& image, LONG x, LONG y, DWORD mode, BYTE alpha) {
    if (image.width > 0 && image.height > 0)
        DrawImageRect(image, g.display, x, y, 0, 0, 0, 0, mode, alpha);
}

void WipeEntry(LockGlobals& g) {
    WipePasswordBytes(g.pad.PadEntry, sizeof g.pad.PadEntry);
}

// Pauses for the rest of the frame's 50 ms.
void PaceFrame(DWORD start) {
    // The unsigned difference stays right when the tick count wraps to 0. A frame that took 35 ms
    // sleeps 15; one that took 50 or more does not sleep, as 50 - spent would wrap to a huge
    // value.
    DWORD spent = GetTickCount() - start;
    if (spent < 50) Sleep(50 - spent);
}

// Callers test IsPadWaiting first, because left_ms is unsigned and means nothing once the wait has
// run out. The seconds are rounded up: 29001 ms left shows 30, and the last millisecond still
// shows 1.
void ShowWaitPrompt(LockGlobals& g) {
    PadState& p = g.pad;
    DWORD left_ms = p.WaitMs - (GetTickCount() - p.WaitStartTick);
    WCHAR text[64];
    swprintf(text, 64, g.gfx.texts.PwWait, (int)((left_ms + 999) / 1000));
    RenderPadPrompt(g, text, 0, 600);
    p.PromptShowsWait = 1;
}

// A right entry against the four plain digits: the value becomes a record.
void UpgradeLegacyPassword(LockGlobals& g) {
    // PadEntry must still hold the right digits here, so CheckPassword calls this before it wipes
    // the entry. A failure is only logged and does not stop the unlock.
    BYTE record[PASSWORD_RECORD_BYTES];
    bool ok = MakePasswordRecord(g.pad.PadEntry, record);
    HKEY key = 0;
    if (ok &&
        RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        // Counts as saved only when the value is both written and flushed to storage.
        ok = RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, record, sizeof record) ==
                 ERROR_SUCCESS &&
             RegFlushKey(key) == ERROR_SUCCESS;
        RegCloseKey(key);
    } else {
        ok = false;
    }
    if (!ok) WriteLog(u"PW upgrade failed");
    // Runs on success and failure alike, so the record does not stay behind on the stack.
    WipePasswordBytes(record, sizeof record);
}

} // namespace

bool IsLongPress(const LockGlobals& g) {
    return IsPastTouchDelay(g, 200);
}

// The limit itself is not past: with 200, a touch of exactly 200 ms is still short. The unsigned
// difference survives a wrap of the tick count.
bool IsPastTouchDelay(const LockGlobals& g, DWORD ms) {
    return GetTickCount() - g.content.TouchDownTick > ms;
}

bool DialerCallInProgress(const LockGlobals& g) {
    return g.modes.ScreenState == ScreenEmergencyDialer &&
           (g.modes.EmergencyCallState != EmergencyReady || g.modes.EmergencyCallPlaced);
}

// Replaces PadPromptImage. The size is PadPromptFont plus the delta, so BuildPasswordPad must have
// set that font size before the first call.
void RenderPadPrompt(LockGlobals& g, LPCWSTR text, LONG size_delta, LONG weight) {
    g.gfx.RenderLabelText(g.gfx.PadPromptImage, g.pad.PadPromptFont + size_delta, weight,
                          g.settings.TextColour, text, DT_SINGLELINE, 0, 0, 0,
                          g.settings.TextBackground);
}

// The order matters: the font sizes come from the box and key pictures, the prompt is rendered
// with those sizes, and the band is then stretched to the prompt's height. A wait that still runs
// from an earlier visit shows at once.
void BuildPasswordPad(LockGlobals& g) {
    WriteLog(u"PW loading gfx");
    LockGraphics& x = g.gfx;
    PadState& p = g.pad;
    if (!LoadPadPicture(g, x.PadBoxImage, u"pwbox.png")) StandInPicture(g, x.PadBoxImage, 40, 32);
    if (!LoadPadPicture(g, x.PadKeyImage, u"pwkey.png")) StandInPicture(g, x.PadKeyImage, 80, 36);
    p.PadDigitFont = (LONG)(x.PadKeyImage.width / 3.5);
    LONG room = g.ScreenHeight - 4 * x.PadKeyImage.height - x.PadBoxImage.height - ScaleForDpi(40);
    p.PadPromptFont = ScaleForDpi(24) < room ? ScaleForDpi(24) : room;
    if (p.PadPromptFont > p.PadDigitFont) {
        p.PadGap = ScaleForDpi(8);
    } else {
        p.PadPromptFont = p.PadDigitFont;
        p.PadGap = ScaleForDpi(4);
    }
    if (IsPadWaiting(g)) {
        ShowWaitPrompt(g);
    } else {
        RenderPadPrompt(g, x.texts.EnterPw, 0, 700);
        p.PromptShowsWait = 0;
    }
    p.PadPromptShowsWrong = 0;
    ResizeImage(x.PadBandImage, g.display, x.TopBarImage, 1,
                3 * p.PadGap + x.PadBoxImage.height + x.PadPromptImage.height);
    memset(g.modes.PadKeyPressed, 0, sizeof g.modes.PadKeyPressed);
    ClearPadEntry(g);
    // The top of the bottom key row; the painter subtracts one key height for each row above it.
    g.layout.PadY = g.ScreenHeight - x.PadKeyImage.height;
    SetAllTimer(g);
    // From 0 the prompt, stars and key labels fade in, as DrawPasswordScreenAt raises this with
    // each frame.
    p.PadFade = 0;
    p.PadBuilt = 1;
}

// Runs after BuildPasswordPad, whose digit font and key picture set the label sizes. It overwrites
// the clock's digit images, and PadLabelsBuilt stays set until RestoreClockImages has freed them.
void BuildPadKeyLabels(LockGlobals& g) {
    WriteLog(u"PW Keys loading gfx");
    LockGraphics& x = g.gfx;
    const LockSettings& s = g.settings;
    HFONT font = CreateTahomaFont(g.pad.PadDigitFont, 700, FALSE);
    for (int d = 0; d < 10; d++) {
        WCHAR digit[4];
        swprintf(digit, 4, u"%d", d);
        RenderTextWithFont(x.ClockImages[d], g.display, font, s.TextColour, digit, DT_SINGLELINE, 0,
                           0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    }
    if (font) DeleteObject(font);
    RenderText(x.ClockImages[PAD_CODE_EMERGENCY], g.display, ScaleForDpi(12), 700, s.TextColour,
               x.texts.Emergency, DT_CENTER | DT_WORDBREAK, x.PadKeyImage.width - ScaleForDpi(6),
               x.PadKeyImage.height, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    RenderText(x.ClockImages[PAD_CODE_CANCEL], g.display, ScaleForDpi(12), 700, s.TextColour,
               x.texts.Cancel, DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag,
               s.ShadowOffset);
    LoadPadPicture(g, x.ClockImages[kAsteriskLabel], u"pwasterik.png");
    LoadPadPicture(g, x.ClockImages[PAD_CODE_BACKSPACE], u"pwback.png");
    g.pad.PadLabelsBuilt = 1;
}

void ClearPadEntry(LockGlobals& g) {
    WipeEntry(g);
}

// Gives -1 outside the grid, which PadKeyPress ignores. Looking at the first position is enough
// for the bottom-right cell, as the entry fills from the left and is erased from the right.
int PadKeyCode(const LockGlobals& g, int cell) {
    if (cell < 0 || cell >= 12) return -1;
    // The bottom-right cell follows the entry itself, not the last painted frame.
    if (cell == 2) return g.pad.PadEntry[0] ? PAD_CODE_BACKSPACE : PAD_CODE_CANCEL;
    return kPadCodes[cell];
}

// The fifth wrong entry gives 0 doublings and 30 s, the sixth 60 s, the ninth 480 s, and from the
// tenth on it is the longest wait of 900 s. The early return also keeps the shift small, so it
// cannot overflow however high the count goes.
DWORD PadWaitMs(DWORD wrong_count) {
    if (wrong_count <= PAD_FREE_WRONG_ENTRIES) return 0;
    DWORD doublings = wrong_count - PAD_FREE_WRONG_ENTRIES - 1;
    if (doublings >= 5) return PAD_LONGEST_WAIT_MS; // 30 s × 32 is past the longest
    return std::min<DWORD>(PAD_FIRST_WAIT_MS << doublings, PAD_LONGEST_WAIT_MS);
}

bool IsPadWaiting(const LockGlobals& g) {
    return g.pad.WaitMs && GetTickCount() - g.pad.WaitStartTick < g.pad.WaitMs;
}

// PromptShowsWait remembers that the seconds are still on screen, so the usual prompt is rendered
// once after the wait. On other ticks nothing has changed and no redraw is requested.
void PadClockTick(LockGlobals& g) {
    PadState& p = g.pad;
    if (g.modes.ScreenState != ScreenPasswordPad || !p.PadBuilt) return;
    if (IsPadWaiting(g)) {
        ShowWaitPrompt(g);
    } else if (p.PromptShowsWait) {
        p.WaitMs = 0;
        p.PromptShowsWait = 0;
        RenderPadPrompt(g, g.gfx.texts.EnterPw, 0, 700);
    } else {
        return;
    }
    RequestScreenTimer(g, 0);
}

// Cancel, emergency and backspace are handled before the wait is tested, so they keep working
// while digits are refused. A long press on backspace clears the whole entry, a short one the
// rightmost filled position.
void PadKeyPress(LockGlobals& g, int code) {
    PadState& p = g.pad;
    if (code == PAD_CODE_CANCEL) {
        PadSlideOut(g, false);
        return;
    }
    if (code == PAD_CODE_EMERGENCY) {
        PadToDialer(g);
        return;
    }
    if (code == PAD_CODE_BACKSPACE) {
        if (IsLongPress(g)) {
            ClearPadEntry(g);
            return;
        }
        for (int i = (int)PASSWORD_DIGITS - 1; i >= 0; i--)
            if (p.PadEntry[i]) {
                p.PadEntry[i] = 0;
                break;
            }
        return;
    }
    if (code < 0 || IsPadWaiting(g)) return; // the wait: the digits fill nothing
    for (size_t i = 0; i < PASSWORD_DIGITS; i++) {
        // 0 marks a free position. The digit 0 is stored as character 48, so it counts as filled.
        if (p.PadEntry[i]) continue;
        p.PadEntry[i] = (WCHAR)(BYTE)(48 + code);
        WriteLog(u"PW Pressed %d", (int)i); // the position only
        // CheckPassword wipes the entry, so nothing may read PadEntry after this call.
        if (i == PASSWORD_DIGITS - 1) CheckPassword(g);
        return;
    }
}

void CheckPassword(LockGlobals& g) {
    PadState& p = g.pad;
    const LockSettings& s = g.settings;
    bool right = VerifyPassword(s.SavedPassword, s.SavedPasswordSize, p.PadEntry);
    if (right) {
        p.WrongCount = 0;
        p.WaitMs = 0;
        // Uses the digits still in PadEntry, so it has to come before the wipe.
        if (ClassifyPasswordRecord(s.SavedPassword, s.SavedPasswordSize) == PASSWORD_LEGACY)
            UpgradeLegacyPassword(g);
        WipeEntry(g);
        g.modes.PasswordAccepted = 1;
        SlideUnlockDone(g, false);
        return;
    }
    WipeEntry(g);
    p.WrongCount++;
    // The first four wrong entries give 0 and leave the wait alone. Each later one starts a new,
    // longer wait from now, before the shake, which shows the seconds at its end.
    if (DWORD wait = PadWaitMs(p.WrongCount)) {
        p.WaitMs = wait;
        p.WaitStartTick = GetTickCount();
    }
    ShakeWrongPassword(g, g.gfx.texts.WrongPw);
}

// Slides the prompt and boxes out to the left and in again from the right, in ten frames of at
// least 50 ms drawn right here. The caller is held for about half a second, and the screen timer
// is stopped so that it draws nothing in between.
void ShakeWrongPassword(LockGlobals& g, LPCWSTR text) {
    PadState& p = g.pad;
    KillScreenTimer(g);
    const LONG W = g.ScreenWidth;
    // G is the gap DrawPasswordPad uses between boxes, and both must agree. With a width of 240
    // and boxes of 40, G is 80 / 7 = 11 and S is 218 / 5 = 43: the offsets go 0 to -172, then 218
    // down to 46, and the next normal frame draws at 0.
    const LONG G = (W - 4 * g.gfx.PadBoxImage.width) / 7, S = (W - 2 * G) / 5;
    auto frame = [&](LONG offset) {
        DWORD start = GetTickCount();
        BeginFrame(g.display);
        DrawPasswordScreenAt(g, offset, AlphaOpaque, AlphaOpaque);
        EndFrame(g.display);
        PresentFrame(g.display);
        PaceFrame(start);
    };
    for (int k = 0; k < 5; k++)
        frame(-k * S);
    WipeEntry(g);
    RenderPadPrompt(g, text, 0, 600);
    p.PadPromptShowsWrong = 1;
    // The painter adds 2 a frame up to 16, so the red is at full strength after eight frames.
    p.WrongFlashAlpha = 0;
    for (int k = 0; k < 5; k++)
        frame(W - 2 * G - k * S);
    // A wait shows its seconds from the next clock tick on.
    if (IsPadWaiting(g)) ShowWaitPrompt(g);
    SetScreenTimer(g);
}

// Paints from back to front, with the status bar last so that it lies over the pad or the dialer.
// The labels get the lower of the frame's alpha and PadFade.
void DrawPasswordScreenAt(LockGlobals& g, LONG offset, BYTE alpha, BYTE wallpaper_alpha) {
    DrawMainWallpaper(g, wallpaper_alpha);
    if (g.modes.ScreenState == ScreenEmergencyDialer)
        DrawEmergencyDialer(g, 0, offset, alpha);
    else
        DrawPasswordPad(g, 0, offset, alpha, std::min(alpha, g.pad.PadFade));
    DrawStatusBarBand(g, 12);
    DrawStatusBarIcons(g);
    DrawStatusBarCentre(g);
    StepCreditTicker(g);
    // Added as an int and capped before the cast, so the byte cannot wrap back to transparent.
    g.pad.PadFade = (BYTE)std::min<int>(g.pad.PadFade + 8, AlphaOpaque);
}

void DrawPasswordScreen(LockGlobals& g, BYTE alpha, BYTE wallpaper_alpha) {
    DrawPasswordScreenAt(g, 0, alpha, wallpaper_alpha);
}

void DrawPasswordPad(LockGlobals& g, LONG B, LONG X, BYTE a, BYTE L) {
    LockGraphics& x = g.gfx;
    PadState& p = g.pad;
    const LONG W = g.ScreenWidth, T = g.sizes.StatusBarHeight;
    if (x.PadBandImage.height > 0)
        DrawImage(x.PadBandImage, g.display, B, T, 0, W, 0, BlitCopy, std::min<BYTE>(a, 18));
    // The red reaches from the top of the display to the lower edge of the band, and is drawn
    // before the prompt and boxes so that they stay readable.
    if (p.PadPromptShowsWrong) {
        Brush* old = SelectBrush(g.display, &x.PadRedBrush);
        FillDisplayRect(g.display, B, 0, B + W, T + x.PadBandImage.height,
                        std::min(p.WrongFlashAlpha, a));
        SelectBrush(g.display, old);
        if (p.WrongFlashAlpha < 16) p.WrongFlashAlpha = (BYTE)std::min(p.WrongFlashAlpha + 2, 16);
    }
    LONG y = T + p.PadGap;
    Blit(g, x.PadPromptImage, B + X + (W - x.PadPromptImage.width) / 2, y, BlitColorKey, L);
    y += x.PadPromptImage.height + p.PadGap;
    const Image& box = x.PadBoxImage;
    const Image& star = x.ClockImages[kAsteriskLabel];
    // Four boxes and seven gaps fill the width: two gaps at each side and three between the boxes.
    LONG G = (W - 4 * box.width) / 7;
    for (size_t i = 0; i < PASSWORD_DIGITS; i++) {
        LONG bx = B + 2 * G + X + (LONG)i * (box.width + G);
        Blit(g, box, bx, y, BlitCopy, a);
        if (p.PadEntry[i])
            Blit(g, star, bx + (box.width - star.width) / 2, y + (box.height - star.height) / 2,
                 BlitColorKey, L);
    }
    const Image& key = x.PadKeyImage;
    LONG left = B + (W - 3 * key.width) / 2;
    for (int cell = 0; cell < 12; cell++) {
        // Cell 7 is column 1 and row 2, so it lies two key heights above PadY. The keys leave out
        // the offset X and stand still during a shake.
        LONG kx = left + (cell % 3) * key.width, ky = g.layout.PadY - (cell / 3) * key.height;
        Blit(g, key, kx, ky, BlitCopy, std::min<BYTE>(a, 20));
        if (L) {
            const Image& label = x.ClockImages[PadKeyCode(g, cell)];
            Blit(g, label, kx + (key.width - label.width) / 2, ky + (key.height - label.height) / 2,
                 BlitColorKey, L);
        }
        if (g.modes.PadKeyPressed[cell]) {
            Brush* old = SelectBrush(g.display, &x.PadBlueBrush);
            FillDisplayRect(g.display, kx, ky, kx + key.width, ky + key.height, 16);
            SelectBrush(g.display, old);
        }
    }
}

// Does nothing while the dialer has a call. The curtains open before the pad's images are freed,
// and a dialer is turned back into the pad before the unload. The rest puts the slider back as
// untouched, with the knob at its rest position and the label hidden.
void LeavePadScreen(LockGlobals& g, bool transition, bool wallpaper_fade) {
    if (DialerCallInProgress(g)) return;
    if (transition) OpenCurtains(g, wallpaper_fade, transition);
    if (g.modes.ScreenState == ScreenEmergencyDialer) RestorePadFromDialer(g);
    UnloadPasswordPad(g);
    LockContent& c = g.content;
    c.ShimmerPhase = 0;
    c.AccDx = 0;
    c.AccDt = 0;
    c.LabelAlpha = 0;
    c.KnobX = KnobRestPosition(g);
    g.modes.KnobLocked = 0;
}

// Leaves WrongCount and WaitMs as they are, so closing and reopening the pad does not shorten a
// wait or restart the count. It ends on the lock screen, because RestoreClockImages sets that
// state.
void UnloadPasswordPad(LockGlobals& g) {
    WriteLog(u"PW Unloading gfx");
    LockGraphics& x = g.gfx;
    for (Image* image : {&x.PadBoxImage, &x.PadKeyImage, &x.PadBandImage, &x.PadPromptImage})
        ResetImage(*image, TRUE);
    WipeEntry(g);
    g.modes.PasswordAccepted = 0;
    g.pad.PadBuilt = 0;
    g.pad.PadPromptShowsWrong = 0;
    RestoreClockImages(g);
}

// Frees the pad's labels before LoadClock fills the same slots, and sets ScreenLock before
// UpdateClock runs.
void RestoreClockImages(LockGlobals& g) {
    for (Image& image : g.gfx.ClockImages)
        ResetImage(image, TRUE);
    g.pad.PadLabelsBuilt = 0;
    LoadClock(g);
    g.modes.ScreenState = ScreenLock;
    UpdateClock(g);
}
