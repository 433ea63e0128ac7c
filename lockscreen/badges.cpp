// The notice badges' counts and fades, the appointment lines of the top band and the
// last-call panel under them.
#include "blit.h"
#include "common/draw.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "registry/state.h"
#include "text/wprintf.h"

#include <algorithm>

// The icon fade a count snaps to; the composer steps it on from there.
static constexpr BYTE kShownIconFade = 24;

// Kinds with a count jump straight to their shown state. A kind at zero is cleared only while the
// lock screen is hidden; when it is shown, its fades are left alone so that the badge can fade out
// in view.
void ResetBadgeFades(LockGlobals& g) {
    LockContent& c = g.content;
    for (int k = 0; k < NotifyKindCount; k++) {
        if (g.counts[k] != 0) {
            c.IconFade[k] = kShownIconFade;
            c.BadgeAlpha[k] = AlphaOpaque;
        } else if (!g.modes.LockScreenShown) {
            c.IconFade[k] = 0;
            c.BadgeAlpha[k] = 0;
        }
    }
}

// Kinds beyond the array are ignored. The buffer of 12 holds the ten digits of the largest 32-bit
// count and its terminator.
void RenderBadgeCount(LockGlobals& g, BYTE kind) {
    if (kind >= NotifyKindCount || g.counts[kind] == 0) return; // a zero fades out as it was
    const LockSettings& s = g.settings;
    WCHAR text[12];
    swprintf(text, 12, u"%u", (unsigned)g.counts[kind]);
    RenderText(g.gfx.BadgeImages[kind], g.display, ScaleForDpi(12), 600, s.TextColour, text,
               DT_SINGLELINE, 0, 0, 0, s.TextBackground, s.ShadowFlag, s.ShadowOffset);
}

// Clears the phone's stored value only; the count in g.counts and the badge image are not touched
// here.
void ResetMissedCallCount(LockGlobals&) {
    RegistrySetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", 0);
}

static void Centred(LockGlobals& g, const Image& image, LONG y, BYTE alpha) {
    BlitKeyed(image, g.display, (g.ScreenWidth - image.width) / 2, y, alpha);
}

// Stacks the subject and time images downwards from AppointmentsY, and moves their fade on by one
// step per call, so it is meant to run once a frame. GetAP sets the fade back to 0.
void DrawAppointmentLines(LockGlobals& g, BYTE content_alpha) {
    const LockSettings& s = g.settings;
    if (!s.ShowAppointment) return;
    LockGraphics& x = g.gfx;
    LockContent& c = g.content;
    const LONG u = ScaleForDpi(1);
    // The lines follow whichever fade is lower, their own or that of the whole content.
    const BYTE a = std::min(content_alpha, c.AppointmentFade);
    LONG y = g.layout.AppointmentsY;
    const LONG left =
        s.TopCurtain == 2 ? (g.ScreenWidth - x.TopCurtainImage.width) / 2 + 6 * u : 6 * u;
    const LONG right = g.ScreenWidth - left;
    const WORD colour = RgbToPixel(g.display, 200, 200, 200);
    LONG after = 2 * u, gap = 3 * u, step = 0;
    // With a text shadow the images are drawn closer together. For a font size of 16, TextShadow 3
    // and u of 1, step is -4 - 2 = -6, so the time line starts 6 pixels higher than the subject's
    // bottom edge.
    if (s.TextShadow) {
        after = -u;
        gap = 0;
        step = -(s.TextFontSize / 4) - (s.TextShadow - 2) * 2 * u;
    }
    // AppointmentLineCount may be lower than the number of images GetAP rendered, which is how the
    // mark below can tell that more are waiting.
    const int count = std::min<int>(c.AppointmentLineCount, APPOINTMENT_LINES);
    if (count >= 1 && s.AppointmentLine && x.AppointmentSubjectImages[0].height)
        DrawHorizontalLine(g.display, left, y - u, right, y - u, colour, a);
    for (int i = 0; i < count; i++) {
        const Image& subject = x.AppointmentSubjectImages[i];
        const Image& time = x.AppointmentTimeImages[i];
        // An empty entry takes no height, so the next one moves up into its place.
        if (!subject.height) continue;
        Centred(g, subject, y, a);
        y += subject.height + step;
        Centred(g, time, y, a);
        if (s.AppointmentLine) {
            y += u + time.height;
            DrawHorizontalLine(g.display, left, y, right, y, colour, a);
            y += after;
        } else {
            y += time.height + gap;
        }
    }
    // One line shown while more wait: the mark under it.
    if (count == 1 && x.AppointmentSubjectImages[1].height) {
        const Image& mark = x.TriangleImage;
        DrawImageRect(mark, g.display, (g.ScreenWidth - mark.width) / 2, y - after, 0, 0, 0, 0,
                      BlitCopy, a);
    }
    // The sum is made and limited as an int; in a BYTE it could wrap round and start the fade
    // again.
    if (c.AppointmentFade < AlphaOpaque)
        c.AppointmentFade = (BYTE)std::min<int>(c.AppointmentFade + 4, AlphaOpaque);
}

// Draws the name with title and time side by side below it, then lowers the alpha. The call that
// takes it below 0 also takes the panel down. A name image without width means there is no panel.
void DrawLastCallPanel(LockGlobals& g, BYTE content_alpha) {
    LockGraphics& x = g.gfx;
    LockContent& c = g.content;
    if (x.LastCallNameImage.width == 0) return;
    // LastCallAlpha is signed and may lie outside the drawable range. While it is above opaque the
    // panel stays at full strength, which delays the visible fade; it is limited here only for
    // drawing.
    const BYTE a =
        (BYTE)std::clamp<LONG>(std::min<LONG>(content_alpha, c.LastCallAlpha), 0, AlphaOpaque);
    const LONG y = g.layout.TopBandBottom;
    Centred(g, x.LastCallNameImage, y, a);
    const LONG below = y + x.LastCallNameImage.height;
    const LONG title_x =
        (g.ScreenWidth - x.LastCallTitleImage.width - x.LastCallTimeImage.width) / 2;
    BlitKeyed(x.LastCallTitleImage, g.display, title_x, below, a);
    BlitKeyed(x.LastCallTimeImage, g.display, title_x + x.LastCallTitleImage.width, below, a);
    c.LastCallAlpha -= c.LastCallFadeStep;
    if (c.LastCallAlpha >= 0) return;
    // The flag is cleared before the top bar is laid out again, so that the new layout no longer
    // counts the panel.
    c.LastCallShown = 0;
    LayoutTopBar(g); // the band shrinks
    StartLockTimer(g, WM_ResetLastCall, 0);
    // Last, because the layout may still look at these images; without them the width test at the
    // top ends later calls at once.
    ResetImage(x.LastCallNameImage, TRUE);
    ResetImage(x.LastCallTitleImage, TRUE);
    ResetImage(x.LastCallTimeImage, TRUE);
}
