// The browser follows the screen's orientation: a WM_SIZE after a turn rotates the Display
// and lays the screen out again; keys and points need no remapping, since the browser
// always draws in the orientation the device is in.
#include "browser/browser_globals.h"
#include "browser/browser_skin.h"
#include "browser/browser_steps.h"

#include "common/display.h"
#include "common/scale.h"

int CheckBrowserOrientation() {
    BrowserGlobals& g = g_browser;
    if (g.StartPending) return 0;
    BYTE angle = GetScreenAngle();
    if (angle == g.ScreenOrientation) return 0;
    g.ScreenOrientation = angle;
    ApplyDisplayRotation(g.display, angle);
    LayoutBrowserScreen();
    return 1;
}

UINT RemapBrowserKey(UINT key) {
    return key;
}

void RemapBrowserPoint(LONG&, LONG&) {}
