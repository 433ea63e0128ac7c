// The volume overlay: two 15-step bars for the system and ring volumes with the silent
// and vibrate buttons, or during a call one bar for the in-call volume. Opened by a volume
// key through the service, closed 3 s after the last touch or key.
#include "call_screens.h"

#include "blit.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/text_render.h"
#include "gdi/gdi.h"
#include "font/font.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "theme_file.h"
#include "window/window.h"

namespace {

// Opens the volume overlay and paints it. OpenVolumeOverlay picks the in-call or ringer screen,
// loads its images, computes the layout, prepares the background and then takes the screen and
// starts the close timer. The two Draw functions repaint from that background and read the present
// levels on each call, so a change made elsewhere shows at the next redraw. The layout values in
// g.layout are shared with the pen handlers, so a shift in what is drawn must go through them to
// keep touches matching.
constexpr DWORD kBarStep = 4369; // 0xFFFF / 15

void Caption(LockGlobals& g, HFONT font, LPCWSTR text, LONG x_bar, LONG bar_width, LONG y) {
    const LockSettings& s = g.settings;
    Image caption;
    RenderTextWithFont(caption, g.display, font, 0xFFFFFF, text, DT_SINGLELINE, 0, 0, 0,
                       s.TextBackground, s.ShadowFlag, s.ShadowOffset);
    // Centred on its bar: a 40-pixel caption on a 60-pixel bar starts 10 pixels in. A wider
    // caption gets a negative offset and sticks out equally on both sides.
    BlitKeyed(caption, g.display, x_bar + (bar_width - caption.width) / 2, y, AlphaOpaque);
}

void DrawStatus(LockGlobals& g) {
    // In this mode the background is a picture of the screen, so no band, icons or clock are
    // painted over it.
    if (g.settings.TransparentVC) return;
    DrawStatusBarBand(g, 12);
    DrawStatusBarIcons(g);
    const Image& clock = g.clock.SmallClockImage;
    BlitKeyed(clock, g.display, g.layout.ScreenCentreX - clock.width / 2, 1, AlphaOpaque);
}

// A two-frame button with its caption centred across the screen.
void Button(LockGlobals& g, LONG y, bool selected, bool pressed, const Image& label) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    const LONG bw = l.VolumeButtonWidth;
    // The image holds two frames side by side, each bw wide. A selected button takes the second
    // frame, starting at source x = bw. Without an image the label alone is drawn.
    if (x.VolumeButtonImage.width > 0 && bw > 0) {
        DrawImageRect(x.VolumeButtonImage, g.display, l.VolumeButtonX, y, bw, 0, selected ? bw : 0,
                      0, BlitCopy, 30);
    }
    const LONG bh = x.VolumeButtonImage.height;
    BlitKeyed(label, g.display, (g.ScreenWidth - label.width) / 2, y + (bh - label.height) / 2,
              AlphaOpaque);
    // Drawn last, so the pressed look also lies over the label.
    if (pressed && bw > 0)
        DrawImageRect(x.VolumeButtonImage, g.display, l.VolumeButtonX, y, bw, 0, 0, 0, BlitCopy,
                      20);
}

} // namespace

// Splits the bar, from the top down, into pieces that add up to 15 steps, so its height never
// depends on the level. It writes at most three entries; the caller provides the array.
int VolumeBarPieces(int level, BarPiece* pieces) {
    if (level < 0) level = 0;
    if (level > 15) level = 15;
    int n = 0;
    // Nothing is filled, so there is no transition piece: row 0 covers the whole bar.
    if (level == 0) {
        pieces[n++] = {0, 15};
        return n;
    }
    if (level <= 12) {
        // Level 10 gives 3 steps of row 0, the 2-step transition and 10 steps of row 3. At level
        // 12 a single step of row 0 is left.
        pieces[n++] = {0, 13 - level};
        pieces[n++] = {1, 2};
    } else if (level == 13) {
        // The transition needs 2 steps. At 13 it just fits; at 14 there is room for its lower row,
        // and at 15 for none.
        pieces[n++] = {1, 2};
    } else if (level == 14) {
        pieces[n++] = {2, 1};
    }
    pieces[n++] = {3, level};
    return n;
}

LONG DrawVolumeBar(LockGlobals& g, LONG x, int level) {
    const Image& bar = g.gfx.VolumeBarImage;
    const LONG step = g.layout.VolumeBarStep;
    LONG y = g.layout.VolumeTop;
    BarPiece pieces[4];
    int n = VolumeBarPieces(level, pieces);
    for (int i = 0; i < n; i++) {
        const BarPiece& p = pieces[i];
        // Rows 0 and 3 are one step high in the image and are repeated. Rows 1 and 2 differ from
        // each other, so they are copied together as one block.
        if (p.row == 0 || p.row == 3) {
            // One source step repeated.
            for (int k = 0; k < p.steps; k++, y += step)
                if (bar.width > 0 && step > 0)
                    DrawImageRect(bar, g.display, x, y, bar.width, step, 0, p.row * step, BlitCopy,
                                  29);
        } else {
            if (bar.width > 0 && step > 0)
                DrawImageRect(bar, g.display, x, y, bar.width, p.steps * step, 0, p.row * step,
                              BlitCopy, 29);
            // Moves on even when nothing could be drawn, so the returned bottom stays at VolumeTop
            // plus 15 steps.
            y += p.steps * step;
        }
    }
    return y;
}

void OpenVolumeOverlay(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    LockModes& m = g.modes;
    LPCWSTR bar_file = u"vcbar.png";
    if (m.IsTalking || m.IsDialing) {
        // Tested before ScreenState changes, so without a phone device the former screen stays in
        // place.
        if (!OpenPhoneDevice(g)) return;
        m.ScreenState = ScreenInCallVolume;
        // The call-specific bar is optional; a theme without it uses the ordinary one.
        if (GfxFileExists(g, u"", u"vcibar.png")) bar_file = u"vcibar.png";
        // Emptied because this screen has no buttons. The button width computed below then becomes
        // 0.
        ResetImage(x.VolumeButtonImage, TRUE);
    } else {
        LoadGfxFile(g, x.VolumeButtonImage, u"", u"vcbutton.png");
        m.ScreenState = ScreenRingerVolume;
    }
    PostToService(WM_VolumeControl, 1, 0);
    LoadGfxFile(g, x.VolumeBarImage, u"", bar_file);
    // The image is four source rows high, the rows 0 to 3 that VolumeBarPieces names. One row is
    // one step on the screen.
    l.VolumeBarStep = x.VolumeBarImage.height / 4;
    l.VolumeButtonWidth = x.VolumeButtonImage.width / 2;
    const LONG bar_w = x.VolumeBarImage.width, bar_h = x.VolumeBarImage.height;
    const LONG btn_h = m.ScreenState == ScreenInCallVolume ? 0 : x.VolumeButtonImage.height;
    const LONG w = g.ScreenWidth, h = g.ScreenHeight;
    // On a 480-pixel screen with 60-pixel bars this is (240 - 60) / 2 + 10 = 100. The right bar
    // leaves out the extra 10 and gets 240 + 90 = 330.
    l.VolumeLeftX = ((w / 2 - bar_w) >> 1) + 10;
    // Centres bars and buttons together, counting 16 steps for the 15-step bar. Height 800, image
    // 80 and buttons 60 give (800 - 320 - 120) / 2 = 180.
    l.VolumeTop = (h - 4 * bar_h - 2 * btn_h) / 2;
    l.VolumeRightX = w / 2 + l.VolumeLeftX - 10;
    l.VolumeBarX = (w - bar_w) >> 1;
    l.VolumeButtonX = (w - l.VolumeButtonWidth) >> 1;
    // Below the bar's 15 steps and one text height, which leaves room for the captions.
    l.VolumeButtonY1 = 15 * l.VolumeBarStep + l.VolumeTop + g.settings.TextFontSize;
    l.VolumeButtonY2 = l.VolumeButtonY1 + btn_h;
    // Must be read before SetForegroundWindow below, after which it would give the overlay's own
    // window.
    g.PrevFrontWindow = GetForegroundWindow();
    CallState& c = g.call;
    c.VibratePressed = c.SilentPressed = c.VolumeChanged = c.RingBarTouched = 0;
    // The picture is taken before the lock window is brought up, so that it shows what was in
    // front.
    if (g.settings.TransparentVC) {
        CaptureScreen(x.WallpaperImage, g.display);
        CopyImageToBackBuffer(x.WallpaperImage, g.display, 11);
    } else {
        Image background;
        if (LoadGfxFile(g, background, u"", u"vcbg.png"))
            ResizeImage(x.WallpaperImage, g.display, background, w, h);
        else
            ResetImage(x.WallpaperImage, TRUE);
        // Cleared first, so a theme without a background image gets a plain one and not the
        // previous frame.
        ClearBackBuffer(g.display, 0);
        if (x.WallpaperImage.width > 0)
            DrawImageRect(x.WallpaperImage, g.display, 0, 0, 0, 0, 0, 0, BlitCopy, AlphaOpaque);
    }
    x.WallpaperFrameCount = 0;
    // Created for the two captions and deleted right after them. DrawRingerVolume does not draw
    // the captions again.
    HFONT font = CreateTahomaFont(g.settings.TextFontSize, 700, FALSE);
    const LONG caption_y = l.VolumeTop + 15 * l.VolumeBarStep;
    Caption(g, font, x.texts.System, l.VolumeLeftX, bar_w, caption_y);
    Caption(g, font, x.texts.Ringtone, l.VolumeRightX, bar_w, caption_y);
    DeleteObject(font);
    LoadImageFile(x.WallpaperImage, g.display, nullptr, FitNone, 0, 0, FALSE);
    UpdateSmallClock(g);
    ResumeDisplay(g.display);
    WriteLog(u"Start Volume Control");
    RequestScreenTimer(g, 0);
    // Over whatever was in front: the overlay takes the screen and the pen.
    ShowWindow(g.LockWindow, SW_SHOW);
    SetForegroundWindow(g.LockWindow);
    SetFocus(g.LockWindow);
    // The first period. The volume setters start it anew, so the overlay stays open while levels
    // are being changed.
    StartLockTimer(g, VOLUME_CLOSE_TIMER, 3000);
}

void DrawRingerVolume(LockGlobals& g, BYTE) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    CopyImageToBackBuffer(x.WallpaperImage, g.display, AlphaOpaque);
    DrawStatus(g);
    DrawVolumeBar(g, l.VolumeLeftX, (int)(ReadWaveVolume() / kBarStep));
    // Ring levels 0 to 5 become 0, 3, 6, 9, 12 or 15 steps, so both bars share one scale.
    DrawVolumeBar(g, l.VolumeRightX, (int)(ReadRingLevel() * 3));
    const BYTE profile = g.content.StatusIcons[0];
    // Silent sits at Y1 and vibrate at Y2, the same places that RingerPenDown and VolumePenUp
    // test. Changing the order here alone would make a touch act on the other button.
    Button(g, l.VolumeButtonY1, profile == 1, g.call.SilentPressed, x.SilentTextImage);
    Button(g, l.VolumeButtonY2, profile == 3, g.call.VibratePressed, x.VibrateTextImage);
}

void DrawInCallVolume(LockGlobals& g, BYTE) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    CopyImageToBackBuffer(x.WallpaperImage, g.display, AlphaOpaque);
    DrawStatus(g);
    // The volume comes from the phone device, which OpenVolumeOverlay has opened. The returned
    // bottom places the label directly under the bar, whatever the step size.
    const LONG bottom = DrawVolumeBar(g, l.VolumeBarX, (int)(GetInCallVolume(g) / kBarStep));
    const Image& label = x.VolumeTextImage;
    BlitKeyed(label, g.display, l.VolumeBarX + (x.VolumeBarImage.width - label.width) / 2, bottom,
              29);
}
