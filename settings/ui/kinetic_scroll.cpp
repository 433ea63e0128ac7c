/*
 * Turns pen moves and arrow keys into page movement through the shared PageUiState. During a drag,
 * TrackPenMove sums distance into FlingVelocity and time into FlingTime; at pen-up DecideGlide
 * keeps, drops or replaces that pair. A tick then takes a step from NextGlideStep, applies it and
 * calls DecayGlide. Positive steps move the page up, so ScrollOffset normally runs from 0 down to
 * a negative ScrollMin.
 */
#include "kinetic_scroll.h"
#include "settings_globals.h"

#include "common/log.h"
#include "time/time.h"

#include <cmath>

namespace {

constexpr double GLIDE_MIN_SPEED = 60.0; // pixels per second
constexpr DWORD GLIDE_MAX_GAP_MS = 150;
constexpr double GLIDE_DECAY = 0.9;
constexpr double GLIDE_TICK_MS = 120.0;
constexpr DWORD ARROW_GLIDE_TIME = 120;

void EndMotion(PageUiState& ui) {
    ui.FlingVelocity = 0;
    ui.FlingTime = 0;
    ui.Overscrolled = 0;
}

} // namespace

void ScrollPage(LONG delta) {
    PageUiState& ui = g_settings.ui;
    if (ui.ScrollMin == 0) return; // a page that fits neither scrolls nor stretches
    ui.ScrollOffset -= delta;
    if (!ui.Dragging && ui.Overscrolled) {
        // Springing back or bouncing: stop exactly on the bound it heads for.
        if (ui.FlingVelocity > 0) {
            if (ui.ScrollOffset >= 0) return;
            ui.ScrollOffset = 0;
        } else if (ui.FlingVelocity < 0) {
            if (ui.ScrollOffset <= ui.ScrollMin) return;
            ui.ScrollOffset = ui.ScrollMin;
        } else {
            return;
        }
        EndMotion(ui);
        return;
    }
    if (ui.ScrollOffset < ui.ScrollMin || ui.ScrollOffset > 0) {
        ui.Overscrolled = 1;
        if (!ui.Dragging) ui.FlingVelocity = -ui.FlingVelocity; // a coasting page bounces
        return;
    }
    ui.Overscrolled = 0;
}

void TrackPenMove(LONG y) {
    PageUiState& ui = g_settings.ui;
    const DWORD now = GetTickCount();
    const DWORD interval = now - ui.LastMoveTick;
    const LONG dy = ui.LastPenY - y;
    ui.PrevMoveSpeed = ui.LastMoveSpeed;
    // Two moves can share one tick count; a speed of 0 then avoids dividing by zero.
    ui.LastMoveSpeed = interval ? std::fabs(dy * 1000.0 / interval) : 0.0;
    ui.LastMoveInterval = interval;
    ui.FlingVelocity += dy;
    ui.FlingTime += interval;
    ui.LastMoveTick = now;
}

void DecideGlide() {
    PageUiState& ui = g_settings.ui;
    if (ui.Overscrolled) {
        // In 64 bits: a page dragged more than a screen past an end must not wrap the
        // unsigned time; at least 1 so the first step reaches the bound.
        int64_t time = 0;
        if (ui.ScrollOffset >= 1) {
            ui.FlingVelocity = ui.ScrollOffset;
            time = (int64_t)ui.ScreenHeight - ui.ScrollOffset;
        } else if (ui.ScrollOffset < ui.ScrollMin) {
            // Negative, so the page moves back down: with ScrollMin -1000, offset -1100 and height
            // 800 this gives -100 over 700 ms, a first step of -17.
            ui.FlingVelocity = (double)ui.ScrollOffset - ui.ScrollMin;
            time = (int64_t)ui.ScreenHeight + (int64_t)ui.FlingVelocity;
        } else {
            ui.Overscrolled = 0;
            return;
        }
        ui.FlingTime = (DWORD)std::max<int64_t>(time, 1);
        return;
    }
    // Either of the last two speeds can save the flick, so one slow final sample does not cancel
    // it. 3 pixels in 60 ms is 50 per second, too slow.
    if ((ui.LastMoveSpeed < GLIDE_MIN_SPEED && ui.PrevMoveSpeed < GLIDE_MIN_SPEED) ||
        ui.LastMoveInterval > GLIDE_MAX_GAP_MS) {
        if (DebugLog()) WriteLog(u"reset Y=%f, T=%d", ui.FlingVelocity, (int)ui.FlingTime);
        ui.FlingVelocity = 0;
        ui.FlingTime = 0;
    }
}

LONG NextGlideStep() {
    PageUiState& ui = g_settings.ui;
    if (ui.Dragging || ui.FlingVelocity == 0.0 || ui.FlingTime == 0) return 0;
    // The drag's average speed over 120 ms: 90 pixels in 180 ms give 60. The cast drops fractions,
    // so a step under one pixel ends the motion.
    const LONG step = (LONG)(ui.FlingVelocity * GLIDE_TICK_MS / ui.FlingTime);
    if (step == 0) EndMotion(ui);
    return step;
}

void DecayGlide() {
    g_settings.ui.FlingVelocity *= GLIDE_DECAY;
}

void ArrowScrollStart(bool down) {
    PageUiState& ui = g_settings.ui;
    const LONG half = ui.RowHeight / 2;
    ui.ArrowKeyScroll = 1;
    // Set before ScrollPage, so that passing an end by key neither bounces nor snaps to a bound.
    ui.Dragging = 1;
    ScrollPage(down ? half : -half);
    ui.FlingVelocity = down ? half : -half;
}

void ArrowScrollEnd() {
    PageUiState& ui = g_settings.ui;
    ui.Dragging = 0;
    ui.ArrowKeyScroll = 0;
    // Equal to GLIDE_TICK_MS, so the first coasting step is the half row itself.
    ui.FlingTime = ARROW_GLIDE_TIME;
}
