// Every position of the lock screen's screens, from the screen size, the orientation, the
// theme images' sizes and a few settings. The painters only read what is computed here.
#include "lock_screen_draw.h"

#include "common/image_transform.h"
#include "common/log.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_timers.h"

// Computes positions in order of dependency. LayoutScreen first brings width and height in line
// with the orientation, then sets BottomBarY, from which the notice row, track and weather follow,
// and leaves clock, volume overlay and caller texts to helpers. LayoutTopBar is a second pass: it
// starts from the DateY that LayoutScreen left, stacks alarm and appointments below it and passes
// the resulting height to the curtain and the music bar. Image sizes are read as they are at the
// call, so a changed image needs its layout run again.
static LONG W(const Image& image) {
    return image.width;
}
static LONG H(const Image& image) {
    return image.height;
}
// Centring formulas halve by shifting, as negative sizes must round down.
static LONG Centre(LONG span, LONG size) {
    // Span 100 and size 105 give -5 >> 1 = -3, where -5 / 2 would give -2.
    return (span - size) >> 1;
}

// A turn by 90 degrees swaps the logical size; a turn by 180 keeps it.
static void ApplyOrientation(LockGlobals& g) {
    LockLayout& l = g.layout;
    if (g.DrawOrientation != l.LayoutOrientation && !g.settings.IgnoreScreenRotation) {
        // Values 1 and 4 form one group, all others the second. From 1 to 4 only the recorded
        // orientation changes; from 0 to 1 a 240 x 320 screen also becomes 320 x 240.
        auto landscape = [](BYTE o) { return o == 1 || o == 4; };
        if (landscape(g.DrawOrientation) != landscape(l.LayoutOrientation)) {
            LONG w = g.ScreenWidth;
            g.ScreenWidth = g.ScreenHeight;
            g.ScreenHeight = w;
        }
        // Recording the orientation keeps the next layout from swapping the size a second time.
        l.LayoutOrientation = g.DrawOrientation;
    }
    l.ScreenCentreX = g.ScreenWidth / 2;
}

static void LayoutClock(LockGlobals& g, LONG w) {
    LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    if (x.ClockKind == 1 || x.ClockKind == 2) {
        const LONG gap = ScaleForDpi(3);
        LONG total = 0;
        for (int i = 0; i < x.ClockImageCount && i < CLOCK_IMAGE_COUNT; i++)
            total += W(x.ClockImages[i]) + gap;
        // The loop adds one gap too many, after the last image, so one is given back. Five images
        // of 30 with gap 3 total 165; on a width of 240 ClockX is (240 + 3 - 165) >> 1 = 39.
        l.ClockX = (w + gap - total) >> 1;
        l.ClockBackgroundX = Centre(w, W(x.ClockBackgroundImage));
    } else if (x.ClockKind == 0) {
        // Kind 0 centres four images on one axis, each by its own width.
        l.ClockX = Centre(w, W(x.ClockImages[0]));
        l.AmPmMarkX = Centre(w, W(x.ClockImages[1]));
        l.HourHandX = Centre(w, W(x.ClockImages[2]));
        l.MinuteHandX = Centre(w, W(x.ClockImages[3]));
    }
}

static void LayoutVolumeOverlay(LockGlobals& g, LONG w, LONG h) {
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    // The 10-pixel offsets are screen pixels, not design lengths.
    l.VolumeLeftX = ((w >> 1) - W(x.VolumeBarImage)) / 2 + 10;
    l.VolumeTop = (h - 4 * H(x.VolumeBarImage) - 2 * H(x.VolumeButtonImage)) / 2;
    l.VolumeRightX = (w >> 1) + l.VolumeLeftX - 10;
    l.VolumeBarX = Centre(w, W(x.VolumeBarImage));
    l.VolumeButtonX = Centre(w, l.VolumeButtonWidth);
    // VolumeBarStep is an input here and stays 0 until the overlay has loaded its images, so the
    // button places hold only for a layout made after that.
    l.VolumeButtonY1 = l.VolumeBarStep * 15 + l.VolumeTop + g.settings.TextFontSize;
    l.VolumeButtonY2 = l.VolumeButtonY1 + H(x.VolumeButtonImage);
}

static void PlaceSliderLabels(LockGlobals& g) {
    LockLayout& l = g.layout;
    bool two = g.settings.SliderPosition || g.modes.DualLabels ||
               (g.modes.ScreenState == ScreenIncomingCall && IsSlide2AnswerCall(g));
    if (two) {
        g.gfx.EndLabel.Place(l.LabelRightX, l.LabelY);
        g.gfx.StartLabel.Place(l.LabelLeftX, l.LabelY);
    } else {
        // StartLabel is not moved here and keeps its last place.
        g.gfx.EndLabel.Place(l.LabelEndX, l.LabelY);
    }
}

void LayoutScreen(LockGlobals& g) {
    const LockSettings& s = g.settings;
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    ApplyOrientation(g);
    const LONG w = g.ScreenWidth, h = g.ScreenHeight;
    const LONG notice_h = H(x.NoticeImage), track_w = W(x.TrackImage), track_h = H(x.TrackImage);

    l.BottomBarY = s.NoSoftKey ? h - ScaleForDpi(11) : h - ScaleForDpi(60);
    // Without soft keys the row stands at a fixed distance from the bottom edge. Otherwise it
    // rests on the bar, or at h, just off the screen, when the notice image has no height.
    if (s.NoSoftKey)
        l.NoticeY = h - ScaleForDpi(35);
    else
        l.NoticeY = notice_h == 0 ? h : l.BottomBarY - notice_h;
    // The hit range runs half an image past the row: NoticeY 200 and height 40 give 260.
    l.NoticeHitBottom = l.NoticeY + notice_h + notice_h / 2;
    l.TrackY = g.modes.ScreenState == ScreenPowerOff
                   ? g.sizes.StatusBarHeight + ScaleForDpi(13)
                   : l.BottomBarY + (ScaleForDpi(60) - track_h) / 2;
    l.TrackX = Centre(w, track_w);
    l.KnobStartX = l.ScreenCentreX - ScaleForDpi(100);
    l.KnobEndX = l.KnobStartX + ScaleForDpi(152);
    l.KnobRestX = l.ScreenCentreX - l.KnobWidth / 2;
    l.StatusBatteryX = w - ScaleForDpi(21);
    l.StatusCentreX = l.ScreenCentreX - ScaleForDpi(4);
    l.StatusRightX = w - ScaleForDpi(18);
    l.CreditY = h - ScaleForDpi(13);
    l.NoticeRowX = w - ScaleForDpi(30);
    bool centred = (IsSlide2AnswerCall(g) && s.Slide2End) || s.SliderPosition;
    // KnobX is live state rather than a layout value: each layout puts the knob back to its start,
    // so a call during a drag undoes the movement.
    g.content.KnobX = centred ? l.KnobRestX : l.KnobStartX;
    l.KnobY = l.TrackY + (track_h - H(x.KnobImage)) / 2;
    l.DateX = Centre(w, W(x.DateImage));
    l.DateY = x.ClockHeight + ScaleForDpi(28);
    PlaceMusicButtons(g);
    LayoutClock(g, w);

    const LONG icon_h = H(x.WeatherIconImage);
    if (s.ShowWeather == 1)
        l.WeatherIconY = l.BottomBarY - icon_h - 1;
    else if (s.ShowWeather == 7)
        l.WeatherIconY = l.BottomBarY - icon_h - 2 * l.WeatherIconX;
    else
        l.WeatherIconY = l.BottomBarY - icon_h;
    l.WeatherTextY = s.CurrentWeather
                         ? l.BottomBarY + ScaleForDpi(12) - ScaleForDpi(1) - s.TextFontSize
                         : l.BottomBarY - ScaleForDpi(1);

    if (g.content.ChargingBatteryLoaded) {
        l.BatteryScreenY = Centre(h, H(x.BatteryLeftImage));
        // The three parts are centred as one strip: widths 10, 100 and 10 on a width of 240 give
        // 60, 70 and 170.
        l.BatteryScreenX1 =
            (w - W(x.BatteryLeftImage) - W(x.BatteryBodyImage) - W(x.BatteryRightImage)) / 2;
        l.BatteryScreenX2 = l.BatteryScreenX1 + W(x.BatteryLeftImage);
        l.BatteryScreenX3 = l.BatteryScreenX2 + W(x.BatteryBodyImage);
    }

    l.LabelY = track_h / 2 + l.TrackY;
    // The free track on each side of a centred knob. Width 240, track 200 and knob 40 give gap 80
    // and TrackX 20, so LabelEndX is 140, the centred knob's right edge, and LabelLeftX 60 and
    // LabelRightX 180 are the middles of the two free parts.
    const LONG gap = (track_w - l.KnobWidth) / 2;
    l.LabelEndX = gap + l.TrackX + l.KnobWidth;
    l.LabelLeftX = gap / 2 + l.TrackX;
    l.LabelRightX = w - l.TrackX - gap / 2;

    if (s.VolumeControl) LayoutVolumeOverlay(g, w, h);
    LayoutCallerInfo(g);
    l.PadY = h - H(x.PadKeyImage);
    if (s.ShowOwnerInfo) {
        l.OwnerX = w - W(x.OwnerImage);
        l.OwnerY = h - H(x.OwnerImage);
    }
    const LONG box_h = H(x.PanelBoxImage);
    l.PanelX = Centre(w, W(x.PanelBoxImage));
    l.PanelY = Centre(h, box_h);
    // Must precede PanelIconY, which hangs on the corrected value. PanelY 100 with a box of 150
    // and the track at 230 moves up to 80.
    if (l.TrackY < l.PanelY + box_h) l.PanelY = l.TrackY - box_h; // never over the track
    l.PanelIconX = l.PanelX + W(x.PanelBoxImage) - (2 * x.NoticeFrameWidth) / 3;
    l.PanelIconY = l.PanelY - notice_h / 2;
    l.AlarmX = Centre(w, W(x.AlarmImage));

    // Comes after the label positions above, which it copies into the label images.
    PlaceSliderLabels(g);
    if (s.DebugOn) {
        WriteLog(u"PA %d CA %d", l.LayoutOrientation, g.DrawOrientation);
        WriteLog(u"width %d, height %d", g.display.logical_width, g.display.logical_height);
    }
}

// Can be run alone when only the caller texts or picture change. The texts are measured in clock
// image slots: 0 for the name, 1 and 2 for the number line, centred as a pair if slot 2 has any
// width.
void LayoutCallerInfo(LockGlobals& g) {
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    const LONG w = g.ScreenWidth, h = g.ScreenHeight;
    const Image& picture = x.CallerPictureImage;
    if (g.settings.CallerID == 2) { // the picture at the side
        l.CallerPictureX = w - W(picture) - ScaleForDpi(5);
        l.CallerPictureY = ScaleForDpi(20);
        l.CallerNameX = ScaleForDpi(5);
    } else {
        l.CallerPictureY = Centre(h, H(picture));
        l.CallerPictureX = Centre(w, W(picture));
        l.CallerNameX = Centre(w, W(x.ClockImages[0]));
        l.CallerNumberX =
            W(x.ClockImages[2])
                ? Centre(w, W(x.ClockImages[1]) + ScaleForDpi(5) + W(x.ClockImages[2]))
                : Centre(w, W(x.ClockImages[1]));
    }
    l.CallerTextY = g.sizes.CallerTop + H(x.ClockImages[0]);
    if (H(x.ClockImages[0])) l.CallerTextY += ScaleForDpi(8);
}

// The height is stored even when no image is resized, as LayoutTopBar compares against it to skip
// an unchanged curtain.
void SetTopCurtainHeight(LockGlobals& g, LONG height) {
    g.layout.TopBandHeight = height;
    if (g.settings.TopCurtain == 1 && height > 0)
        ResizeImage(g.gfx.TopCurtainImage, g.display, g.gfx.TopBarImage, 1, height);
}

void PlaceTopBarItems(LockGlobals& g, LONG height) {
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    // The three places build on one another, so their order matters. A knob taller than its bar
    // starts above it: heights 20 and 10 give -5.
    l.MusicBarY = height + ScaleForDpi(22) - H(x.PressedImage);
    l.MusicVolumeBarY = l.MusicBarY + H(x.PlayImage) + H(x.VolumeBarOffImage) + ScaleForDpi(2);
    l.MusicVolumeKnobY = (H(x.VolumeBarOffImage) - H(x.VolumeKnobImage)) / 2 + l.MusicVolumeBarY;
}

void LayoutTopBar(LockGlobals& g) {
    const LockSettings& s = g.settings;
    const LockGraphics& x = g.gfx;
    LockLayout& l = g.layout;
    const LONG f = s.TextFontSize;
    // Shadowed text images carry margins of their own, so their lines overlap.
    const LONG a = s.TextShadow ? 0 : ScaleForDpi(3);
    // With TextShadow 2 and a font size of 16 the step is -4, so each appointment moves up 4
    // pixels into the one before.
    const LONG step =
        s.TextShadow ? -(f / 4) - (s.TextShadow - 2) * ScaleForDpi(2) : ScaleForDpi(3);
    l.AlarmY = l.DateY + H(x.DateImage) + (H(x.AlarmImage) > 0 ? a : 0);
    l.AppointmentsY = l.AlarmY + H(x.AlarmImage) + ScaleForDpi(3);
    LONG bottom = l.AppointmentsY;
    for (int i = 0; i < g.content.AppointmentLineCount && i < APPOINTMENT_LINES; i++) {
        // The first subject image without height ends the list, even if later ones are loaded.
        if (H(x.AppointmentSubjectImages[i]) < 1) break;
        bottom += H(x.AppointmentSubjectImages[i]) + H(x.AppointmentTimeImages[i]) + step;
    }
    // Takes back the gap after the last line; with no lines, the one below the alarm.
    bottom -= a;
    LONG height;
    if (g.content.LastCallShown) {
        bottom += ScaleForDpi(4);
        height = 2 * H(x.LastCallTitleImage) + bottom + ScaleForDpi(2) - g.sizes.StatusBarHeight;
    } else {
        height = bottom + ScaleForDpi(2) - g.sizes.StatusBarHeight;
    }
    // TopBandBottom is a screen position and leaves out the last call's two lines, while height
    // counts from under the status bar and includes them.
    l.TopBandBottom = bottom;
    if (IsMusicControlShown(g) && g.content.MusicShown) height += H(x.PressedImage);
    if (s.TopCurtain != 0 && height != l.TopBandHeight) SetTopCurtainHeight(g, height);
    PlaceTopBarItems(g, height);
    if (s.DebugOn) WriteLog(u"TopBar %d", height);
}
