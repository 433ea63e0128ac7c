/*
 * Advances the settings window by one timer tick: work handed over by the theme workers comes
 * first, then a pending redraw, the held button and the glide. A glide left by the pen's release
 * moves the page or a sleep timer wheel, and the wheels settle when it has slowed down.
 */
#include "settings_tick.h"

#include "kinetic_scroll.h"
#include "page_drawing.h"
#include "press_release.h"
#include "settings_globals.h"
#include "store_tasks.h"
#include "page_operations.h"

namespace {

constexpr LONG WHEEL_SNAP_STEP = 2;

// The wheel the pen is not on settles; the hour wheel is the left one.
void SnapOtherWheel() {
    const PageUiState& ui = g_settings.ui;
    if (ui.PenDownPoint[0] > ui.ScreenWidth / 2)
        SnapHourWheel();
    else
        SnapMinuteWheel();
}

void SnapBothWheels() {
    SnapHourWheel();
    SnapMinuteWheel();
}

} // namespace

void SettingsTick() {
    PageUiState& ui = g_settings.ui;
    RunStoreUiTasks(); // what the theme workers handed over, before the frame
    if (ui.RedrawPending) DrawSettingsFrame();
    ui.LastTickRepeated = RepeatHeldButton() ? 1 : 0;
    const bool sleep_page = ui.PageState == State_SleepTimer;
    if (!ui.Dragging && ui.FlingVelocity != 0.0 && ui.FlingTime != 0) {
        const LONG step = NextGlideStep();
        if (sleep_page) {
            // Steps from -2 to 2 are too small to go on turning: 3 still moves the wheel, while 2
            // makes both settle.
            if (step > WHEEL_SNAP_STEP || step < -WHEEL_SNAP_STEP) {
                ScrollWheel(ui.PenDownPoint[0], step);
                SnapOtherWheel();
            } else {
                SnapBothWheels();
            }
        } else if (step != 0) {
            ScrollPage(step);
        }
        if (step != 0) DecayGlide();
    } else if (sleep_page) {
        // The wheel under the pen is left alone while it is being dragged; snapping it would pull
        // it away from the pen.
        if (ui.Dragging)
            SnapOtherWheel();
        else
            SnapBothWheels();
    }
}
