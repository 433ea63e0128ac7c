// The status bar veyra draws over the top edge: operator, signal bars, forwarding and data
// icons, the lock symbol or small clock, the strip's icons and the battery.
#include "blit.h"
#include "common/draw.h"
#include "common/scale.h"
#include "lock_content.h"
#include "lock_globals.h"

#include <algorithm>

// Cells of system.png in design pixels: battery outline, the three sound profiles,
// Bluetooth, Wi-Fi, wired headset, data connection, stereo and hands-free headsets.
static constexpr BYTE kCellX[10] = {0, 23, 45, 66, 89, 110, 152, 170, 188, 206};
// Paired with kCellX by index and also in design pixels: cell 5 starts at 89 and is 21 wide, so it
// ends at 110. The index is the number that status_update.cpp stores in StatusIcons, so reordering
// the cells means changing the numbers there.
static constexpr BYTE kCellWidth[10] = {21, 18, 18, 18, 13, 21, 17, 18, 17, 17};

// Cell 0 passes the check and draws the battery outline, so a caller whose 0 means no icon has to
// test for it first. x and y are used as given; the source cell is scaled here.
static void StripCell(LockGlobals& g, BYTE cell, LONG x, LONG y, BYTE alpha) {
    if (cell >= 10) return;
    BlitKeyedCell(g.gfx.StatusStripImage, g.display, x, y, ScaleForDpi(kCellX[cell]),
                  ScaleForDpi(kCellWidth[cell]), alpha);
}

// The curtain fill covers the top 16 design pixels, so it belongs under the icons. The battery
// outline is drawn here and its level in DrawBattery; with DigitalBattery the percentage text
// replaces both.
void DrawStatusBarBand(LockGlobals& g, BYTE alpha) {
    if (g.settings.TopmostCurtain) {
        Brush* before = SelectBrush(g.display, &g.gfx.CurtainBrush);
        FillDisplayRect(g.display, 0, 0, g.ScreenWidth, ScaleForDpi(16), alpha);
        SelectBrush(g.display, before);
    }
    if (!g.settings.DigitalBattery) StripCell(g, 0, g.layout.StatusBatteryX, 0, 29);
}

static void DrawSignalBars(LockGlobals& g) {
    const LONG s = ScaleForDpi(1);
    Brush* before = SelectBrush(g.display, &g.gfx.StatusBarBrush);
    for (int i = 0; i < 5; i++) {
        const LONG x = s + i * 4 * s;
        // In units of s, a bar is 3 wide, followed by a gap of 1, and stands on 12. Lit bars grow
        // by 2: bar 0 starts at 10 and is 2 high, bar 4 starts at 2 and is 10 high. An unlit bar
        // is a stub 1 high.
        const LONG top = i < g.content.SignalLevel ? 10 * s - i * 2 * s : 11 * s;
        FillDisplayRect(g.display, x, top, x + 3 * s, 12 * s, 29);
    }
    SelectBrush(g.display, before);
    if (g.settings.ShadowFlag)
        for (int i = 0; i < 5; i++) {
            const LONG x = s + i * 4 * s;
            DrawHorizontalLine(g.display, x, 12 * s, x + 3 * s, 12 * s, 0, 12);
        }
}

static void DrawBattery(LockGlobals& g) {
    const LockContent& c = g.content;
    if (c.BatteryPercent > 100) return; // level unknown
    const BYTE alpha = std::min<BYTE>(c.ChargePulse, AlphaOpaque);
    const LONG s = ScaleForDpi(1);
    if (g.settings.DigitalBattery) {
        const Image& text = g.status.BatteryTextImage;
        BlitKeyed(text, g.display, g.ScreenWidth - text.width, 2 * s, alpha);
        return;
    }
    const LONG x = g.layout.StatusRightX;
    Brush* before = SelectBrush(g.display, &g.status.BatteryBrush);
    // The product comes before the division to keep the fraction: with s = 1 the fill is 52 * 7 /
    // 50 = 7 pixels wide at 50 percent, 14 at 100 and 0 at 0.
    FillDisplayRect(g.display, x, 5 * s, x + ((c.BatteryPercent + 2) * 7 * s) / 50, 11 * s, alpha);
    SelectBrush(g.display, before);
}

void DrawStatusBarIcons(LockGlobals& g) {
    const LockStatusState& st = g.status;
    const LockContent& c = g.content;
    const LockGraphics& x = g.gfx;
    const LONG s = ScaleForDpi(1);
    const BYTE sync = std::min<BYTE>(c.SyncBlink, AlphaOpaque);
    const Image& name = st.OperatorImage;
    BlitKeyed(name, g.display, st.OperatorX, (16 * s - name.height) / 2, AlphaOpaque);
    LONG at = st.OperatorX + name.width + s;
    // UpdateOperatorName leaves OperatorX at one design pixel when it has no operator name to
    // show. The bars need the room to the left of the name, so they and the forwarding icon appear
    // only with one.
    if (st.OperatorX != s) {
        DrawSignalBars(g);
        if (c.DivertedImage.width) {
            BlitKeyed(c.DivertedImage, g.display, at, 0, 29);
            at += c.DivertedImage.width;
        }
        if (c.DataConnectionLevel)
            BlitKeyedCell(x.ConnectionIconsImage, g.display, at, s,
                          (c.DataConnectionLevel - 1) * x.ConnectionIconWidth,
                          x.ConnectionIconWidth, sync);
        else if (c.StatusIcons[4])
            StripCell(g, 7, at, 0, sync);
    } else if (c.StatusIcons[4]) {
        StripCell(g, c.StatusIcons[4], at, 0, sync);
    }
    DrawBattery(g);
    // Right to left from the battery: sound profile, Bluetooth, Wi-Fi, headset.
    LONG right = g.layout.StatusBatteryX;
    for (int i = 0; i < 4; i++) {
        const BYTE cell = c.StatusIcons[i];
        // 0 stands for no icon here. Skipping it before right moves lets the remaining icons close
        // up without a gap.
        if (cell == 0 || cell >= 10) continue;
        right -= ScaleForDpi(kCellWidth[cell] + ScaleForDpi(1));
        StripCell(g, cell, right, 0, 29);
    }
}

void DrawStatusBarCentre(LockGlobals& g) {
    const LONG s = ScaleForDpi(1);
    if (g.modes.KnobLocked) {
        const Image& clock = g.clock.SmallClockImage;
        BlitKeyed(clock, g.display, g.layout.ScreenCentreX - clock.width / 2,
                  (16 * s - clock.height) / 2, AlphaOpaque);
    } else {
        BlitKeyedCell(g.gfx.StatusStripImage, g.display, g.layout.StatusCentreX, 0,
                      g.sizes.StripLockSourceX, g.sizes.StripLockWidth, 29);
    }
}
