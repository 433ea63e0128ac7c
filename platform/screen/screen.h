// The phone's screen as a program sees it: this process's mapping of the shared screen
// memory, the user view at the current orientation, the switches and counters.
#pragma once

#include "screen/screen_page.h"

#include <cstddef>
#include <cstdint>

// This process's mapping of the phone's screen; null without a phone. Mappings stay
// valid for the life of the process (a test that moves to another phone gets a new one).
ScreenPage* ScreenMap();

// The user view: pixel (ux, uy) of the picture as the user sees it is the native pixel
// origin[ux * x_step + uy * y_step] (steps in pixels). At orientation 1 the user view is
// the native memory turned 90° clockwise, at 4 turned 90° counter-clockwise.
struct ScreenView {
    uint16_t* origin;
    ptrdiff_t x_step, y_step;
    int width, height; // the user-view size: what GetSystemMetrics reports
};
ScreenView ScreenViewOf(uint16_t* native, int native_width, int native_height,
                        uint32_t orientation);
// The current user view of the mapped screen; false without a phone.
bool ScreenCurrentView(ScreenView* view);

// The user-view size at the current orientation (SM_CXSCREEN, SM_CYSCREEN); false without
// a phone.
bool ScreenUserViewSize(int* width, int* height);
// The current orientation code (0 without a phone).
uint32_t ScreenOrientation();
int ScreenDpi(); // -1 without a phone

uint32_t ScreenGetSwitch(ScreenSwitch which); // 0 without a phone
void ScreenSetSwitch(ScreenSwitch which, uint32_t value);
void ScreenCount(ScreenCounter which);
uint32_t ScreenCounterValue(ScreenCounter which);
