// What the settings program asks of the phone: the vibration LED, the stylus sensor and
// sliding keyboard the pages hide items for, and the font of its screens.
#pragma once

#include "base/types.h"

constexpr BYTE NO_VIBRATION_LED = 255;

// The last LED (255 when there is none); g_values.VibrationLedMax the same, or 100 when
// the phone cannot be asked.
BYTE FindVibrationLed();
void VibrationLedOn(BYTE led);
void VibrationLedOff(BYTE led);
// The VibrationLED on for ms milliseconds on the calling thread; nothing without one.
void VibrateFor(DWORD ms);

bool HasStylusSensor();
bool HasSlidingKeyboard();

// A Tahoma font of that height and weight; the caller deletes it.
HFONT CreateUiFont(LONG height, LONG weight);
