/*
 * Starts a Display with no back buffer, surface, error or suspension, and leaves teardown to
 * ShutdownDisplay.
 */
#include "common/display.h"

#include <cstdlib>

bool (*g_display_take_imaging_factory)(Display& display) = nullptr;

Display::Display() {
    ResetDisplay(*this);
    pen = nullptr;
    brush = nullptr;
}

Display::~Display() {
    ShutdownDisplay(*this);
}

void ResetDisplay(Display& display) {
    // Pointers are only dropped here, so anything they own must be released beforehand.
    display.back_buffer = nullptr;
    display.suspended = 0;
    display.last_error = 0;
    display.primary = nullptr;
}

SIZE GetScreenSize(const Display& display) {
    return SIZE{display.screen_width, display.screen_height};
}

DWORD IsDisplaySuspended(const Display& display) {
    return display.suspended;
}
