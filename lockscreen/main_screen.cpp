// Everything over the wallpaper on the lock screen, in a fixed order, each element at the
// smaller of the frame's content alpha and its own fade.
#include "lock_screen_draw.h"

#include "common/draw.h"
#include "lock_globals.h"
#include "lock_operations.h"

#include <algorithm>

static BYTE Min(BYTE a, BYTE b) {
    return std::min(a, b);
}

// The zeros for size and source select the whole image, drawn with the colour key.
static void Blit(LockGlobals& g, const Image& image, LONG x, LONG y, BYTE alpha) {
    DrawImageRect(image, g.display, x, y, 0, 0, 0, 0, BlitColorKey, alpha);
}

// A cell of a strip; a cell of width 0 would mean the whole strip, so it draws nothing.
static void BlitCell(LockGlobals& g, const Image& image, LONG x, LONG y, LONG source_x, LONG width,
                     BYTE alpha) {
    if (width > 0)
        DrawImageRect(image, g.display, x, y, width, 0, source_x, 0, BlitColorKey, alpha);
}

static void StepUp(BYTE& fade, BYTE step) {
    // The sum is made as an int, so a fade of 252 plus 8 gives 260 and is cut to AlphaOpaque; as a
    // byte it would wrap to 4.
    if (fade != AlphaOpaque) fade = (BYTE)std::min<int>(fade + step, AlphaOpaque);
}

static void DrawBottomBar(LockGlobals& g, BYTE content_alpha) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    LockContent& c = g.content;
    DrawImage(x.BottomCurtainImage, g.display, 0, l.BottomBarY, 0, g.ScreenWidth, 0, BlitCopy,
              g.settings.CurtainAlpha);
    // The track has a fixed faint alpha and, like the curtain, does not follow the content alpha.
    Blit(g, x.TrackImage, l.TrackX, l.TrackY, 14);
    // Each label frame lasts 112 units of phase, so 0 to 3359 gives frames 0 to 29. At 3360 the
    // sweep is over and no label is drawn.
    if (c.ShimmerPhase != 3360) {
        const int frame = c.ShimmerPhase / 112;
        x.StartLabel.Draw(0, 0, frame, g.modes.PenOnKnob, c.LabelAlpha);
        x.EndLabel.Draw(0, 0, frame, g.modes.PenOnKnob, c.LabelAlpha);
    }
    SetLabelFadeByKnob(g);
    // Drawn before the fade is stepped, so a fade reset to 0 gives one frame without the knob.
    BlitCell(g, x.KnobImage, c.KnobX, l.KnobY, 0, l.KnobWidth, Min(content_alpha, c.KnobFade));
    StepUp(c.KnobFade, 4);
}

static void DrawWeather(LockGlobals& g, BYTE content_alpha) {
    const LockLayout& l = g.layout;
    // The fade is atomic, so it is read once into a local that serves both images and is written
    // back one step higher.
    BYTE fade = g.content.WeatherFade.load(std::memory_order_relaxed);
    const BYTE a = Min(content_alpha, fade);
    Blit(g, g.gfx.WeatherIconImage, l.WeatherIconX, l.WeatherIconY, a);
    Blit(g, g.gfx.WeatherTextImage, l.WeatherTextX, l.WeatherTextY, a);
    StepUp(fade, 4);
    g.content.WeatherFade.store(fade, std::memory_order_relaxed);
}

// Moves one kind's icon and badge a step per frame. With a count, an icon below 24 rises by 8 and
// stops there, while one set higher keeps its value. Without a count it falls to 0, for example
// 20, 12, 4, 0. The badge moves by 8 towards opaque or 0.
static void StepNoticeFades(LockGlobals& g, int k) {
    LockContent& c = g.content;
    BYTE target;
    if (g.counts[k] != 0) {
        if (c.IconFade[k] < 24) c.IconFade[k] += 8;
        target = AlphaOpaque;
    } else {
        if (c.IconFade[k] != 0) c.IconFade[k] = (BYTE)std::max(c.IconFade[k] - 8, 0);
        target = 0;
    }
    if (c.BadgeAlpha[k] < target)
        c.BadgeAlpha[k] = (BYTE)std::min(c.BadgeAlpha[k] + 8, (int)target);
    else if (c.BadgeAlpha[k] > target)
        c.BadgeAlpha[k] = (BYTE)std::max(c.BadgeAlpha[k] - 8, (int)target);
}

// Right to left from the rightmost cell, each kind with a count or still fading out.
static void DrawNoticeIcons(LockGlobals& g, BYTE content_alpha) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    LONG at = l.NoticeRowX;
    for (int k = g.settings.LastShownKind; k >= 0; k--) {
        // A skipped kind does not move the position, so the row has no gaps.
        if (g.counts[k] == 0 && g.content.IconFade[k] == 0) continue;
        const BYTE a = Min(content_alpha, g.content.IconFade[k]);
        BlitCell(g, x.NoticeImage, at, l.NoticeY, k * x.NoticeFrameWidth, x.NoticeFrameWidth, a);
        const LONG cx = at + ScaleForDpi(10), cy = l.NoticeY + ScaleForDpi(17);
        // The circle strip has two cells: the first for counts up to 9, the second from 10 on.
        BlitCell(g, x.BadgeCircleImage, cx, cy, g.counts[k] >= 10 ? x.BadgeWidth : 0, x.BadgeWidth,
                 a);
        // The count picture is centred in the circle and has its own fade, still limited by the
        // content alpha.
        const Image& count = x.BadgeImages[k];
        Blit(g, count, cx + (x.BadgeWidth - count.width) / 2,
             cy + (x.BadgeCircleImage.height - count.height) / 2,
             Min(content_alpha, g.content.BadgeAlpha[k]));
        DrawPressedHighlight(g, g.modes.NoticePressed[k], at, l.NoticeY, x.NoticeFrameWidth,
                             x.NoticeImage.height, content_alpha);
        // Each cell takes 1.2 times its width, cut to whole pixels: a 32-pixel frame moves the
        // next one 38 to the left.
        at -= (LONG)(x.NoticeFrameWidth * 1.2);
        // Stepped after drawing, so a new notice starts from alpha 0. It also keeps a kind whose
        // count is gone in the row until its icon has faded out.
        StepNoticeFades(g, k);
    }
}

// Mode 1 draws the curtain across the full width, mode 2 centres it and fits it to the top band,
// and other values draw nothing. The curtain has its own alpha and stays put while the content
// fades.
static void DrawTopCurtain(LockGlobals& g) {
    const Image& curtain = g.gfx.TopCurtainImage;
    const BYTE alpha = g.settings.CurtainAlpha;
    const LONG top = g.sizes.StatusBarHeight, band = g.layout.TopBandHeight;
    if (g.settings.TopCurtain == 1) {
        DrawImage(curtain, g.display, 0, top, 0, g.ScreenWidth, 0, BlitCopy, alpha);
    } else if (g.settings.TopCurtain == 2) {
        const LONG x = (g.ScreenWidth - curtain.width) >> 1, h = curtain.height, half = h / 2;
        // With a height of 21 and a band of 50, the top 10 rows are drawn, row 10 is repeated 29
        // times and the last 11 rows start at 39, filling exactly 50.
        if (h < band) { // stretched by repeating its middle row
            // Half is 0 for a picture one row high, and a height of 0 would mean the whole image.
            if (half > 0) DrawImageRect(curtain, g.display, x, top, 0, half, 0, 0, BlitCopy, alpha);
            DrawImageRowStretched(curtain, g.display, x, top + half, half, band - h, 0, BlitCopy,
                                  alpha);
            DrawImageRect(curtain, g.display, x, top + half + band - h, 0, h - half, 0, half,
                          BlitCopy, alpha);
        } else {
            DrawImageRect(curtain, g.display, x, top, 0, 0, 0, 0, BlitCopy, alpha);
        }
    }
}

// ClockKind selects the form: 1 is a plain row of pictures, 2 a row on a background with an
// optional mark, 0 a face with hands. Any other kind draws nothing, but the fade still steps.
static void DrawClock(LockGlobals& g, BYTE content_alpha) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    const BYTE c = Min(content_alpha, g.content.ClockFade);
    LONG y = g.sizes.StatusBarHeight + ScaleForDpi(7);
    const LONG gap = ScaleForDpi(3);
    // The count is limited to the size of the array, so a larger one cannot read past its end.
    const int count = std::min<int>(x.ClockImageCount, CLOCK_IMAGE_COUNT);
    if (x.ClockKind == 1) {
        LONG at = l.ClockX;
        for (int i = 0; i < count; i++) {
            if (x.ClockImages[i].width) Blit(g, x.ClockImages[i], at, y, c);
            at += x.ClockImages[i].width + gap;
        }
    } else if (x.ClockKind == 2) {
        Blit(g, x.ClockBackgroundImage, l.ClockBackgroundX, y, c);
        // Centres the row on the background: a height of 60 with pictures of 40 moves it down by
        // 10.
        y += (x.ClockBackgroundImage.height - x.ClockImages[0].height) / 2;
        LONG at = l.ClockX;
        for (int i = 0; i < count; i++) {
            if (!x.ClockImages[i].width) continue;
            Blit(g, x.ClockImages[i], at, y, c);
            at += x.ClockImages[i].width + gap;
        }
        if (x.AmPmShown)
            Blit(g, x.AmPmImage, l.ClockX, y + x.ClockImages[0].height - x.AmPmImage.height, c);
    } else if (x.ClockKind == 0) {
        const LONG h = x.ClockHeight;
        // The face comes first and the hands after it, each over the one before. Hands are centred
        // by their own height, as their pictures may differ in size.
        Blit(g, x.ClockImages[0], l.ClockX, y, c);
        Blit(g, x.ClockImages[1], l.AmPmMarkX, y + h - 2 * x.ClockImages[1].height, c);
        Blit(g, x.ClockImages[2], l.HourHandX, y + (h - x.ClockImages[2].height) / 2, c);
        Blit(g, x.ClockImages[3], l.MinuteHandX, y + (h - x.ClockImages[3].height) / 2, c);
        Blit(g, x.ClockImages[4], l.SecondHandX, y + (h - x.ClockImages[4].height) / 2, c);
    }
    StepUp(g.content.ClockFade, 8);
}

static void DrawAlarm(LockGlobals& g, BYTE content_alpha) {
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    const LONG gap = ScaleForDpi(3);
    // Without an alarm picture the strip symbol is left out too. Otherwise their bottom edges line
    // up, and the symbol's alpha stays at 29 or below.
    if (x.AlarmImage.height != 0)
        BlitCell(g, x.StatusStripImage, l.AlarmX - 2 * gap,
                 l.AlarmY + x.AlarmImage.height - x.StatusStripImage.height,
                 g.sizes.StripAlarmSourceX, g.sizes.StripAlarmWidth, Min(content_alpha, 29));
    Blit(g, x.AlarmImage, l.AlarmX + 2 * gap, l.AlarmY, content_alpha);
}

// Right of the visible tail of the scrolling credit line.
static void DrawOwnerLine(LockGlobals& g, BYTE content_alpha) {
    const LockGraphics& x = g.gfx;
    // Only a negative CreditX counts. At -50 with a 200-pixel credit and a 10-pixel gap the owner
    // line cannot start before 160; once the credit has scrolled further, OwnerX takes over.
    LONG credit_end =
        (LONG)std::min(g.content.CreditX, 0.0) + x.CreditImage.width + ScaleForDpi(10);
    Blit(g, x.OwnerImage, std::max(g.layout.OwnerX, credit_end), g.layout.OwnerY,
         Min(content_alpha, 28));
}

// Later elements cover earlier ones, so the order of calls is the stacking order. Several of them
// also step their fades, which makes each call one animation step; a second call for the same
// frame would speed the fades up.
void DrawMainScreen(LockGlobals& g, BYTE content_alpha) {
    const LockSettings& s = g.settings;
    if (!s.NoSoftKey) DrawBottomBar(g, content_alpha);
    // A weather code of 0 means there is nothing to show, and the weather fade does not advance
    // meanwhile.
    if (s.ShowWeather != 0 && g.weather.Code.load(std::memory_order_relaxed) != 0)
        DrawWeather(g, content_alpha);
    DrawNoticeIcons(g, content_alpha);
    DrawTopCurtain(g);
    DrawAppointmentLines(g, content_alpha);
    if (g.content.LastCallShown) DrawLastCallPanel(g, content_alpha);
    DrawClock(g, content_alpha);
    if (s.ShowAlarm) DrawAlarm(g, content_alpha);
    // Frame animations pause while the knob is locked, but the credit line below keeps moving.
    if (!g.modes.KnobLocked) StepFrameAnimations(g);
    if (s.ShowOwnerInfo) DrawOwnerLine(g, content_alpha);
    StepCreditTicker(g);
    Blit(g, g.gfx.DateImage, g.layout.DateX, g.layout.DateY, content_alpha);
    if (IsMusicControlShown(g)) DrawMusicControls(g, content_alpha);
}
