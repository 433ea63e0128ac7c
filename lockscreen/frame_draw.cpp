// The one entry point for a full frame: the painter of the current screen, then the
// presentation. The lock screen and the previews share the main composition.
#include "lock_screen_draw.h"

#include "common/draw.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "password_pad.h"
#include "previews.h"

void DrawMainWallpaper(LockGlobals& g, BYTE wallpaper_alpha) {
    const LockGraphics& x = g.gfx;
    if (IsChargingBatteryShown(g)) {
        DrawChargingBattery(g, wallpaper_alpha);
    } else if (x.WallpaperFrameCount >= 2 && !x.AlbumShown) {
        DrawAnimatedWallpaper(g, wallpaper_alpha);
        StepAnimatedWallpaper(g);
    } else if (x.AlbumShown) {
        DrawAlbumWallpaper(g, wallpaper_alpha);
    } else {
        DrawWallpaper(g, wallpaper_alpha);
    }
}

static void DrawMainPath(LockGlobals& g, BYTE content_alpha, BYTE wallpaper_alpha) {
    DrawMainWallpaper(g, wallpaper_alpha);
    DrawMainScreen(g, content_alpha);
    DrawStatusBarBand(g, 12);
    DrawStatusBarIcons(g);
    DrawStatusBarCentre(g);
}

void DrawMainScreenComposite(LockGlobals& g, BYTE content_alpha, BYTE wallpaper_alpha) {
    DrawMainPath(g, content_alpha, wallpaper_alpha);
    StepPulseCounters(g);
}

BOOL DrawFrame(LockGlobals& g, BYTE content_alpha, BYTE wallpaper_alpha) {
    if (g.modes.FrameHold) return 0;
    BeginFrame(g.display);
    switch (g.modes.ScreenState) {
    case ScreenLock:
    case ScreenBusySmsOnLock:
    case ScreenReminderPreview:
    case ScreenMessagePreview:
    case ScreenMissedCallPreview:
    case ScreenTaskPreview:
        DrawMainPath(g, content_alpha, wallpaper_alpha);
        DrawPanelBox(g, content_alpha);
        break;
    case ScreenIncomingCall:
    case ScreenOutgoingCall:
        DrawCallerScreen(g, content_alpha);
        StepPulseCounters(g);
        break;
    case ScreenRingerVolume:
        DrawRingerVolume(g, content_alpha);
        StepPulseCounters(g);
        break;
    case ScreenInCallVolume:
        DrawInCallVolume(g, content_alpha);
        StepPulseCounters(g);
        break;
    case ScreenPasswordPad:
    case ScreenEmergencyDialer:
        DrawPasswordScreen(g, content_alpha, wallpaper_alpha);
        StepPulseCounters(g);
        break;
    case ScreenBusySmsOverApp:
        // The wallpaper holds a dimmed capture of the application in front.
        CopyImageToBackBuffer(g.gfx.WallpaperImage, g.display, AlphaOpaque);
        DrawPanelBox(g, content_alpha);
        break;
    case ScreenPowerOff:
        DrawPowerOffScreen(g, content_alpha);
        StepPulseCounters(g);
        break;
    default:
        break; // states never set: the back buffer is presented as it is
    }
    EndFrame(g.display);
    return PresentFrame(g.display);
}
