/*
 * Runs the emergency call screen that slides in from the password pad and back to it. The two
 * screens share pictures, key labels and PadY, so what BuildEmergencyDialer changes in the middle
 * of a slide RestorePadFromDialer has to put back. Keys edit DialNumberText, which must match an
 * entry of the system's emergency list before it is stored in the registry and the service is told
 * to dial. The service's reports then change the status text and the buttons. EmergencyCallState,
 * which this code itself sets only to EmergencyReady, decides which buttons are drawn and which
 * presses count.
 */
#include "emergency_dialer.h"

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
#include "lock_input.h"
#include "lock_operations.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "password_pad.h"
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "shell/shell.h"
#include "text/wprintf.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT VK_SEND = 0x72, VK_END = 0x73;
// Slots of ClockImages, shared with the pad's key labels. The dialer overwrites 10, 11 and 14 and
// only reads 13; BuildPadKeyLabels is called again on the way back.
constexpr int kStarLabel = 10, kHashLabel = 11, kBackLabel = 13, kCancelLabel = 14;

// A path that does not fit or a missing file leaves the image empty rather than holding its
// previous picture.
bool LoadGfxPicture(LockGlobals& g, Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (swprintf(path, MAX_PATH, u"%s\\gfx\\%s", g.InstallDir, name) < 0 || !FileExists(path)) {
        ResetImage(image, TRUE);
        return false;
    }
    return LoadImageFile(image, g.display, path, FitNone, 0, 0, FALSE) != 0;
}

void RenderLabel(LockGlobals& g, Image& image, LONG height, LPCWSTR text) {
    const LockSettings& s = g.settings;
    RenderText(image, g.display, height, 700, s.TextColour, text, DT_SINGLELINE, 0, 0, 0,
               s.TextBackground, s.ShadowFlag, s.ShadowOffset);
}

// Skips empty images, so callers can pass a label or picture that was reset or never loaded.
void Blit(LockGlobals& g, const Image& image, LONG x, LONG y, LONG width, LONG source_x, DWORD mode,
          BYTE alpha) {
    if (image.width > 0 && image.height > 0)
        DrawImageRect(image, g.display, x, y, width, 0, source_x, 0, mode, alpha);
}

// Fills a frame up to 50 ms: after 30 ms of drawing it sleeps 20, after 50 or more not at all. The
// unsigned difference stays right when the tick count wraps.
void PaceFrame(DWORD start) {
    DWORD spent = GetTickCount() - start;
    if (spent < 50) Sleep(50 - spent);
}

// Five frames out to the left, the switch, five frames in from the right while PadY
// moves to its new place.
void SlideBetween(LockGlobals& g, void (*change)(LockGlobals&), BYTE new_state, bool fade_out) {
    // The slide draws and presents its own frames, so the screen timer is stopped until the last
    // one is out.
    KillScreenTimer(g);
    const LONG W = g.ScreenWidth, S = W / 5;
    for (int k = 1; k <= 5; k++) {
        DWORD start = GetTickCount();
        if (fade_out) g.dialer.DialerFade = (BYTE)std::max(0, g.dialer.DialerFade - 8);
        BeginFrame(g.display);
        DrawPasswordScreenAt(g, -k * S, AlphaOpaque, AlphaOpaque);
        EndFrame(g.display);
        PresentFrame(g.display);
        // The fifth frame does not wait, because loading the other screen follows at once.
        if (k < 5) PaceFrame(start);
    }
    // Read before change, which moves PadY itself. ScreenState is switched only after change, so
    // the new screen is not drawn before its pictures are ready. With PadY going from 600 to 540
    // the five frames use 588, 576, 564, 552 and 540.
    LONG from = g.layout.PadY;
    change(g);
    g.modes.ScreenState = new_state;
    LONG to = g.layout.PadY;
    for (int k = 1; k <= 5; k++) {
        DWORD start = GetTickCount();
        g.layout.PadY = from + (to - from) * k / 5;
        BeginFrame(g.display);
        DrawPasswordScreenAt(g, W - k * S, AlphaOpaque, AlphaOpaque);
        EndFrame(g.display);
        PresentFrame(g.display);
        if (k < 5) PaceFrame(start);
    }
    g.layout.PadY = to;
    SetScreenTimer(g);
}

void PadBandHeight(LockGlobals& g, LONG height) {
    ResizeImage(g.gfx.PadBandImage, g.display, g.gfx.TopBarImage, 1, height);
}

// Switches from the call and cancel buttons to the single end-call button and lets it fade in from
// nothing. The placed flag is dropped because a report from the service has now arrived.
void CallButtons(LockGlobals& g) {
    LoadWideButton(g, u"buttonR.png");
    RenderLabel(g, g.gfx.IgnoreLabelImage, ScaleForDpi(18), g.gfx.texts.EndCall);
    g.dialer.DialerFade = 0;
    g.modes.EmergencyCallPlaced = 0;
}

// format must take exactly one text. Callers start it with a dash because the status is drawn
// directly to the right of the title.
void Status(LockGlobals& g, LPCWSTR format, LPCWSTR text) {
    WCHAR status[64];
    swprintf(status, 64, format, text);
    RenderDialerStatus(g, status);
}

// Tests the pen against a button in the bottom row. The height comes from ButtonsImage for the
// wide buttons too, so all share one touch height.
bool InButton(const LockGlobals& g, LONG x, LONG width) {
    const LockLayout& l = g.layout;
    return InRect(g.content.PenX, g.content.PenY, x, l.TrackY, width, g.gfx.ButtonsImage.height);
}

} // namespace

// 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, written "01:02:05"; 125 seconds
// give "02:05".
void FormatDuration(DWORD seconds, WCHAR* out, size_t out_chars) {
    DWORD h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h)
        swprintf(out, out_chars, u"%02d:%02d:%02d", (int)h, (int)m, (int)s);
    else
        swprintf(out, out_chars, u"%02d:%02d", (int)m, (int)s);
}

// 0x77 and 0x78 are the 119 and 120 that DialerKeyPress uses for star and hash. Digits already
// arrive as their character codes and pass through.
WCHAR DtmfCharacter(int key) {
    if (key == 0x77) return u'*';
    if (key == 0x78) return u'#';
    return (WCHAR)key;
}

int DialerKeyTone(LockGlobals& g, int tone) {
    if (g.modes.EmergencyCallState != EmergencyConnected) {
        PostToService(WM_PlayDtmf, (WPARAM)tone, 0);
        return 1;
    }
    // A reference, so the window found is remembered for the next key. It is checked each time
    // because the phone program may have closed its window since.
    HWND& phone = g.dialer.PhoneWindow;
    if (!phone || !IsWindow(phone)) phone = FindWindowW(u"MSCprog", nullptr);
    if (!phone) return 0;
    PostMessageW(phone, WM_APP + 0x03, (WPARAM)DtmfCharacter(tone), 0);
    return 1;
}

// The picture holds the normal and the pressed button side by side, so one button is half its
// width. It borrows PanelBoxImage, which the detail panels also use, and RestorePadFromDialer
// empties it again.
void LoadWideButton(LockGlobals& g, LPCWSTR name) {
    LoadGfxPicture(g, g.gfx.PanelBoxImage, name);
    g.dialer.WideButtonWidth = g.gfx.PanelBoxImage.width / 2;
}

void RenderDialerStatus(LockGlobals& g, LPCWSTR text) {
    g.gfx.RenderLabelText(g.gfx.DialerStatusImage, g.pad.PadPromptFont - ScaleForDpi(2), 400,
                          g.settings.TextColour, text, DT_SINGLELINE, 0, 0, 0,
                          g.settings.TextBackground);
}

// Runs as the change step of SlideBetween, while neither screen is in view. The title is rendered
// first, since the band height and the back key's place are reckoned from its height.
void BuildEmergencyDialer(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    DialerState& d = g.dialer;
    const LockSettings& s = g.settings;
    ClearPadEntry(g);
    d.DialNumberText[0] = 0;
    // The largest size of the number: RenderDialNumber shrinks from here and DialerBackspace grows
    // back to it.
    d.DialNumberFont = g.pad.PadPromptFont + g.pad.PadGap;
    RenderPadPrompt(g, x.texts.Emergency, -ScaleForDpi(2), 400);
    const LONG title = x.PadPromptImage.height;
    PadBandHeight(g, 3 * g.pad.PadGap + 2 * title);
    LoadGfxPicture(g, x.ClockImages[kStarLabel], u"ecasterik.png");
    RenderText(x.ClockImages[kHashLabel], g.display, g.pad.PadDigitFont, 700, s.TextColour, u"#",
               DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    RenderLabel(g, x.ClockImages[kCancelLabel], ScaleForDpi(18), x.texts.Cancel);
    LoadGfxPicture(g, x.ButtonsImage, u"buttons.png");
    // Four frames side by side; the dialer draws the first for the call button at rest and the
    // second for it held down.
    x.ButtonsFrameWidth = x.ButtonsImage.width / 4;
    LoadWideButton(g, u"buttonB.png");
    // Lifts the keys to make room for the button row. RestorePadFromDialer adds the same amount,
    // so the two must run in pairs or the pad drifts.
    if (!s.NoSoftKey) g.layout.PadY -= ScaleForDpi(60);
    const Image& back = x.ClockImages[kBackLabel];
    d.DialerBackKeyX = g.ScreenWidth - back.width;
    // The touch area is three back pictures tall and ends where the band ends. With a picture 20
    // high it covers the last 60 rows of the band, while the picture itself is drawn from 30 to 10
    // rows above the end.
    d.DialerBackKeyY = g.sizes.StatusBarHeight + 3 * g.pad.PadGap + 2 * title - 3 * back.height;
    PostToService(WM_EmergencyPad, 1, 0);
    d.NumberFade = d.DialerFade = 0;
    g.modes.EmergencyCallState = EmergencyReady;
    g.modes.EmergencyCallPlaced = 0;
    SetAllTimer(g);
}

// Undoes BuildEmergencyDialer during the slide back: frees the borrowed pictures, clears the
// number, renders the pad's prompt and labels again and tells the service that the dialer has
// closed.
void RestorePadFromDialer(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    ClearPadEntry(g);
    for (Image* image :
         {&x.DialerStatusImage, &x.DialNumberImage, &x.PanelBoxImage, &x.ButtonsImage})
        ResetImage(*image, TRUE);
    x.ButtonsFrameWidth = 0;
    g.dialer.DialNumberText[0] = 0;
    RenderPadPrompt(g, x.texts.EnterPw, 0, 700);
    BuildPadKeyLabels(g);
    g.pad.PadPromptShowsWrong = 0;
    PostToService(WM_EmergencyPad, 0, 0);
    if (!g.settings.NoSoftKey) g.layout.PadY += ScaleForDpi(60);
    // Has to follow RenderPadPrompt, because it uses the height of the new prompt.
    PadBandHeight(g, 3 * g.pad.PadGap + x.PadBoxImage.height + x.PadPromptImage.height);
    g.dialer.NumberFade = g.dialer.DialerFade = 0;
}

void PadToDialer(LockGlobals& g) {
    g.pad.PadPromptShowsWrong = 0;
    SlideBetween(g, BuildEmergencyDialer, ScreenEmergencyDialer, false);
}

void DialerToPad(LockGlobals& g) {
    // The user's own Cancel also ends a call being placed that has no report yet.
    if (g.modes.EmergencyCallPlaced) {
        // With WM_DialNumber, 1 ends a call and 0 starts one.
        PostToService(WM_DialNumber, 1, 0);
        g.modes.EmergencyCallPlaced = 0;
    }
    SlideBetween(g, RestorePadFromDialer, ScreenPasswordPad, true);
}

// Takes star and hash both as pad codes 10 and 11 and as 119 and 120; other codes outside 0 to 9
// are ignored. Keys do nothing while a call is being dialled, but once connected they are still
// added to the number and sent as tones.
void DialerKeyPress(LockGlobals& g, int code) {
    if (g.modes.EmergencyCallState == EmergencyDialing) return;
    WCHAR c;
    int tone;
    if (code == 10 || code == 119) {
        c = u'*';
        tone = 119;
    } else if (code == 11 || code == 120) {
        c = u'#';
        tone = 120;
    } else if (code >= 0 && code <= 9) {
        c = (WCHAR)(u'0' + code);
        tone = '0' + code;
    } else {
        return;
    }
    DialerState& d = g.dialer;
    size_t n = 0;
    while (n < DIAL_NUMBER_CHARS && d.DialNumberText[n])
        n++;
    // A full number still sounds the key but takes no more characters. Below this point n is at
    // most 48, so the terminator lands at index 49 at the latest and DialNumberText needs at least
    // 50 places.
    if (n >= DIAL_NUMBER_MAX) {
        DialerKeyTone(g, tone);
        return;
    }
    d.DialNumberText[n] = c;
    d.DialNumberText[n + 1] = 0;
    DialerKeyTone(g, tone);
    RenderDialNumber(g);
}

// Removes the last character, or everything when clear_all is set. An emptied number also loses
// its picture and its fade, so the next first digit fades in afresh.
void DialerBackspace(LockGlobals& g, bool clear_all) {
    DialerState& d = g.dialer;
    LONG f0 = g.pad.PadPromptFont + g.pad.PadGap;
    size_t n = 0;
    while (n < DIAL_NUMBER_CHARS && d.DialNumberText[n])
        n++;
    if (n == 0) return;
    if (clear_all || n == 1) {
        d.DialNumberText[0] = 0;
        d.DialNumberFont = f0;
        ResetImage(g.gfx.DialNumberImage, TRUE);
        d.NumberFade = 0;
        return;
    }
    d.DialNumberText[n - 1] = 0;
    // Grows in a coarse step on purpose of fitting later: RenderDialNumber shrinks the size again
    // if the shorter text is still too wide.
    if (d.DialNumberFont < f0) d.DialNumberFont = std::min(f0, d.DialNumberFont + ScaleForDpi(5));
    RenderDialNumber(g);
}

// Shrinks the font one step at a time until the number fits left of the back key or PadDigitFont
// is reached. The size found stays in DialNumberFont, so the next digit starts from there.
void RenderDialNumber(LockGlobals& g) {
    DialerState& d = g.dialer;
    const LockSettings& s = g.settings;
    LONG room = g.ScreenWidth - g.gfx.ClockImages[kBackLabel].width;
    int length = 0;
    while (length < (int)DIAL_NUMBER_CHARS && d.DialNumberText[length])
        length++;
    HDC dc = CreateCompatibleDC(0);
    HFONT font = CreateTahomaFont(d.DialNumberFont, 400, FALSE);
    while (font && dc && d.DialNumberFont > g.pad.PadDigitFont) {
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentExPointW(dc, d.DialNumberText, length, 0, nullptr, nullptr, &size);
        // The font must be out of the device context before it is deleted. On a fit the loop ends
        // with font still alive for the rendering below.
        SelectObject(dc, old);
        if (size.cx <= room) break;
        DeleteObject(font);
        d.DialNumberFont--;
        font = CreateTahomaFont(d.DialNumberFont, 400, FALSE);
    }
    if (font)
        RenderTextWithFont(g.gfx.DialNumberImage, g.display, font, s.TextColour, d.DialNumberText,
                           DT_RIGHT, room, 2 * d.DialNumberFont, 0, s.TextBackground, s.ShadowFlag,
                           s.ShadowOffset);
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
}

// Only a whole entry matches. In a list of "112" and "911", "911" fails on the first entry, then
// at moves by 3 + 1 to the second and matches. "91" differs at its terminator, and "9112" fails
// because number goes on after the entry.
bool IsListedNumber(LPCWSTR number, const WCHAR* list, size_t list_chars) {
    size_t at = 0;
    while (at < list_chars && list[at]) {
        size_t n = 0;
        while (at + n < list_chars && list[at + n])
            n++;
        if (at + n >= list_chars) return false; // an entry without its terminator
        WriteLog(u"EC list %s", list + at);
        size_t i = 0;
        while (i < n && number[i] == list[at + i])
            i++;
        if (i == n && number[n] == 0) return true;
        at += n + 1;
    }
    return false;
}

bool IsEmergencyNumber(LockGlobals& g) {
    WCHAR list[EMERGENCY_LIST_CHARS] = {};
    bool listed = false;
    // Any other result leaves listed false, so without a list no number is dialled.
    if (SHGetEmergencyCallList(list, EMERGENCY_LIST_CHARS) == S_OK) {
        // A full buffer is closed here whatever the call left in it.
        list[EMERGENCY_LIST_CHARS - 2] = list[EMERGENCY_LIST_CHARS - 1] = 0;
        listed = IsListedNumber(g.dialer.DialNumberText, list, EMERGENCY_LIST_CHARS);
    }
    if (g.settings.DebugOn) WriteLog(u"Validate EC %d", listed ? 1 : 0);
    return listed;
}

void DialEmergencyNumber(LockGlobals& g) {
    DialerState& d = g.dialer;
    if (!d.DialNumberText[0]) return;
    if (IsEmergencyNumber(g)) {
        // The message carries no text, so the number has to be in the registry before the service
        // is told to dial.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"DialNumber", d.DialNumberText);
        PostToService(WM_DialNumber, 0, 0);
        // Stands for a call the service has not reported on yet; it keeps the call button drawn as
        // pressed and closed to further pen presses.
        g.modes.EmergencyCallPlaced = 1;
        d.EmergencyHangUpSent = 0;
        d.EmergencyCallSeconds = 0;
    } else {
        Status(g, u" - %s", g.gfx.texts.Invalid);
        // Lets the next pen press wipe the message.
        d.StatusClearPending = 1;
    }
}

// Does nothing when no call is placed or running. The sent flag keeps the end button drawn as
// pressed and deaf to the pen until the disconnect report clears it.
void HangUpEmergencyCall(LockGlobals& g) {
    if (g.modes.EmergencyCallState == EmergencyReady && !g.modes.EmergencyCallPlaced) return;
    PostToService(WM_DialNumber, 1, 0);
    g.dialer.EmergencyHangUpSent = 1;
    g.modes.EmergencyCallPlaced = 0;
}

void DialerCallDialing(LockGlobals& g) {
    Status(g, u" - %s...", g.gfx.texts.Calling);
    CallButtons(g);
}

void DialerCallConnected(LockGlobals& g) {
    // The connection may come without a dialing report.
    if (!g.gfx.IgnoreLabelImage.width) CallButtons(g);
    g.modes.EmergencyCallPlaced = 0;
    Status(g, u" - %s", g.gfx.texts.Connected);
}

void DialerCallDisconnected(LockGlobals& g) {
    g.modes.EmergencyCallPlaced = 0;
    // Seconds are counted only while connected, so 0 means the call never got through and its
    // status goes at once. Otherwise the last duration stays up for EmergencyTimerTick or a pen
    // press to clear.
    if (g.dialer.EmergencyCallSeconds == 0) ResetImage(g.gfx.DialerStatusImage, TRUE);
    ResetImage(g.gfx.IgnoreLabelImage, TRUE);
    LoadWideButton(g, u"buttonB.png");
    g.dialer.DialerFade = 0;
    g.dialer.EmergencyHangUpSent = 0;
}

void DialerCallBusy(LockGlobals& g) {
    g.modes.EmergencyCallPlaced = 0;
    Status(g, u" - %s", g.gfx.texts.Busy);
}

// Each tick counts as one second of a connected call. In other states the ticks run towards
// clearing the status; as a connected tick sets StatusTicks to 0, the last duration goes on the
// fourth tick after the call.
void EmergencyTimerTick(LockGlobals& g) {
    DialerState& d = g.dialer;
    if (g.modes.EmergencyCallState == EmergencyConnected) {
        d.StatusTicks = 0;
        d.EmergencyCallSeconds++;
        WCHAR time[16];
        FormatDuration(d.EmergencyCallSeconds, time, 16);
        Status(g, u" - %s", time);
        RequestScreenTimer(g, 0);
        return;
    }
    d.StatusTicks++;
    d.StatusClearPending = 1;
    if (d.StatusTicks >= 4) {
        StopLockTimer(g, EMERGENCY_TIMER);
        ResetImage(g.gfx.DialerStatusImage, TRUE);
        d.StatusClearPending = 0;
        RequestScreenTimer(g, 0);
    }
}

// B shifts the band and keys, X the number and its back key, and the title moves by both; the
// button row stays in place. Drawing also advances the two fades, so each call is one animation
// step.
void DrawEmergencyDialer(LockGlobals& g, LONG B, LONG X, BYTE a) {
    LockGraphics& x = g.gfx;
    DialerState& d = g.dialer;
    const LockLayout& l = g.layout;
    const LONG W = g.ScreenWidth, T = g.sizes.StatusBarHeight;
    if (x.PadBandImage.height > 0)
        DrawImage(x.PadBandImage, g.display, B, T, 0, W, 0, BlitCopy, std::min<BYTE>(a, 18));
    LONG y = T + g.pad.PadGap;
    const Image& title = x.PadPromptImage;
    const Image& status = x.DialerStatusImage;
    // Title and status are centred as one text: 100 and 60 wide on a 480 screen start at 160, with
    // the status at 260.
    LONG tx = B + X + (W - title.width - status.width) / 2;
    Blit(g, title, tx, y, 0, 0, BlitColorKey, a);
    Blit(g, status, tx + title.width, y, 0, 0, BlitColorKey, a);
    LONG yb = T + 3 * g.pad.PadGap + 2 * title.height;
    const Image& back = x.ClockImages[kBackLabel];
    LONG xb = X + W - back.width;
    BYTE n = std::min(d.NumberFade, a);
    if (d.DialNumberText[0]) {
        LONG by = yb - back.height - back.height / 2;
        Blit(g, back, xb, by, 0, 0, BlitColorKey, n);
        DrawPressedHighlight(g, g.modes.DialerBackPressed, xb, by, back.width, back.height, a);
        d.NumberFade = (BYTE)std::min(d.NumberFade + 8, (int)AlphaOpaque);
        const Image& number = x.DialNumberImage;
        Blit(g, number, xb - number.width, yb - number.height, 0, 0, BlitColorKey, n);
    }
    const Image& key = x.PadKeyImage;
    LONG left = B + (W - 3 * key.width) / 2;
    for (int cell = 0; cell < 12; cell++) {
        // Cells count from the bottom row upwards, since PadY is the top of the lowest row: cell 7
        // is the middle key two rows above it. Cell 2 is always hash here, whatever the pad puts
        // there.
        LONG kx = left + (cell % 3) * key.width, ky = l.PadY - (cell / 3) * key.height;
        Blit(g, key, kx, ky, 0, 0, BlitCopy, std::min<BYTE>(a, 20));
        int code = cell == 2 ? kHashLabel : PadKeyCode(g, cell);
        const Image& label = x.ClockImages[code];
        Blit(g, label, kx + (key.width - label.width) / 2, ky + (key.height - label.height) / 2, 0,
             0, BlitColorKey, a);
        if (g.modes.PadKeyPressed[cell]) {
            Brush* old = SelectBrush(g.display, &x.PadBlueBrush);
            FillDisplayRect(g.display, kx, ky, kx + key.width, ky + key.height, 16);
            SelectBrush(g.display, old);
        }
    }
    if (g.settings.NoSoftKey) return;
    if (x.BottomCurtainImage.width > 0)
        DrawImage(x.BottomCurtainImage, g.display, 0, l.BottomBarY, 0, W, 0, BlitCopy,
                  g.settings.CurtainAlpha);
    BYTE k = std::min(d.DialerFade, a);
    const Image& wide = x.PanelBoxImage;
    LONG ww = d.WideButtonWidth;
    auto wide_button = [&](LONG bx, const Image& label, bool pressed) {
        LONG lx = bx + (ww - label.width) / 2, ly = l.TrackY + (wide.height - label.height) / 2;
        // When pressed, the second frame is laid over the label; at rest the label is on top.
        if (pressed) {
            Blit(g, label, lx, ly, 0, 0, BlitColorKey, k);
            Blit(g, wide, bx, l.TrackY, ww, ww, BlitColorKey, k);
        } else {
            Blit(g, wide, bx, l.TrackY, ww, 0, BlitColorKey, k);
            Blit(g, label, lx, ly, 0, 0, BlitColorKey, k);
        }
    };
    if (g.modes.EmergencyCallState == EmergencyReady) {
        bool call_down = g.modes.ButtonPressed[0] || g.modes.EmergencyCallPlaced;
        Blit(g, x.ButtonsImage, l.TrackX, l.TrackY, x.ButtonsFrameWidth,
             call_down ? x.ButtonsFrameWidth : 0, BlitColorKey, k);
        wide_button(W - l.TrackX - ww, x.ClockImages[kCancelLabel], g.modes.ButtonPressed[1]);
    } else {
        wide_button(l.TrackX, x.IgnoreLabelImage,
                    g.modes.ButtonPressed[2] || d.EmergencyHangUpSent);
    }
    d.DialerFade = (BYTE)std::min(d.DialerFade + 4, (int)AlphaOpaque);
}

// Only marks what was pressed; the action waits for DialerPenUp, so sliding off a button before
// release cancels it.
bool DialerPenDown(LockGlobals& g) {
    LockModes& m = g.modes;
    DialerState& d = g.dialer;
    const LockGraphics& x = g.gfx;
    if (d.StatusClearPending) {
        ResetImage(g.gfx.DialerStatusImage, TRUE);
        d.StatusClearPending = 0;
        StopLockTimer(g, EMERGENCY_TIMER);
    }
    m.ButtonPressed[0] = m.ButtonPressed[1] = m.ButtonPressed[2] = 0;
    m.DialerBackPressed = 0;
    const LONG bw = x.ButtonsFrameWidth, ww = d.WideButtonWidth;
    bool took = false;
    if (m.EmergencyCallState != EmergencyDialing && m.EmergencyCallState != EmergencyConnected) {
        // While a placed call has no report the call button is closed, but Cancel still works.
        if (!m.EmergencyCallPlaced && InButton(g, g.layout.TrackX, bw)) {
            m.ButtonPressed[0] = 1;
            took = true;
        } else if (InButton(g, g.ScreenWidth - g.layout.TrackX - ww, ww)) {
            m.ButtonPressed[1] = 1;
            took = true;
        }
    } else if (!d.EmergencyHangUpSent && InButton(g, g.layout.TrackX, ww)) {
        m.ButtonPressed[2] = 1;
        took = true;
    }
    // The back key is closed while dialling, as the digit keys are in DialerKeyPress.
    if (!took && m.EmergencyCallState != EmergencyDialing) {
        const Image& back = x.ClockImages[kBackLabel];
        if (InRect(g.content.PenX, g.content.PenY, d.DialerBackKeyX, d.DialerBackKeyY, back.width,
                   3 * back.height)) {
            m.DialerBackPressed = 1;
            g.content.TouchDownTick = GetTickCount();
            took = true;
        }
    }
    if (took) PressFeedback(g);
    return took;
}

bool DialerPenUp(LockGlobals& g) {
    LockModes& m = g.modes;
    DialerState& d = g.dialer;
    const LONG bw = g.gfx.ButtonsFrameWidth, ww = d.WideButtonWidth;
    // Handled apart from the others: the release counts as taken even off the button, so that it
    // is redrawn at rest.
    if (m.ButtonPressed[2]) {
        m.ButtonPressed[2] = 0;
        if (InButton(g, g.layout.TrackX, ww)) HangUpEmergencyCall(g);
        RequestScreenTimer(g, 0);
        return true;
    }
    bool acted = false;
    if (m.ButtonPressed[0] && InButton(g, g.layout.TrackX, bw)) {
        DialEmergencyNumber(g);
        acted = true;
    } else if (m.ButtonPressed[1] && InButton(g, g.ScreenWidth - g.layout.TrackX - ww, ww)) {
        // Cleared before the slide starts, as the common reset below runs only after all its
        // frames are drawn.
        m.ButtonPressed[1] = 0;
        DialerToPad(g);
        acted = true;
    } else if (m.DialerBackPressed) {
        const Image& back = g.gfx.ClockImages[kBackLabel];
        if (InRect(g.content.PenX, g.content.PenY, d.DialerBackKeyX, d.DialerBackKeyY, back.width,
                   3 * back.height)) {
            DialerBackspace(g, IsLongPress(g));
            acted = true;
        }
    }
    m.ButtonPressed[0] = m.ButtonPressed[1] = 0;
    m.DialerBackPressed = 0;
    if (acted) RequestScreenTimer(g, 0);
    return acted;
}

// In the ready state the end key goes back to the pad, which also ends a placed call, and the send
// key dials. In any other state only the end key counts, and it hangs up.
void DialerHardwareKey(LockGlobals& g, UINT key) {
    if (g.modes.EmergencyCallState == EmergencyReady) {
        if (key == VK_END)
            DialerToPad(g);
        else if (key == VK_SEND)
            DialEmergencyNumber(g);
    } else if (key == VK_END) {
        HangUpEmergencyCall(g);
    }
}
