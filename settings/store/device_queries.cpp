// The notification LEDs, the hardware the pages look for, and the screens' font.
#include "device_queries.h"

#include "store_values.h"

#include "common/log.h"

#include "font/font.h"
#include "kernel/kernel.h"
#include "power/power.h"
#include "registry/state.h"
#include "text/wstring.h"

namespace {

constexpr BYTE kUnknownLedMax = 100;

void SetLed(BYTE led, INT state) {
    NLED_SETTINGS_INFO info{};
    info.LedNum = led;
    info.OffOnBlink = state;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &info);
}

} // namespace

// LEDs are numbered from 0, so with cLeds at 3 the result is 2. With cLeds at 0 the subtraction
// wraps in a BYTE to 255, which equals NO_VIBRATION_LED, so callers need no separate check.
// VibrationLED itself is not changed here.
BYTE FindVibrationLed() {
    NLED_COUNT_INFO info{};
    if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &info)) {
        g_values.VibrationLedMax = kUnknownLedMax;
        return NO_VIBRATION_LED;
    }
    BYTE last = (BYTE)(info.cLeds - 1);
    g_values.VibrationLedMax = last;
    return last;
}

void VibrationLedOn(BYTE led) {
    SetLed(led, 1);
}

void VibrationLedOff(BYTE led) {
    SetLed(led, 0);
}

void VibrateFor(DWORD ms) {
    BYTE led = g_values.VibrationLED;
    // Returns before the Sleep, so a phone without the LED does not make the caller wait.
    if (led == NO_VIBRATION_LED) return;
    if (StoreDebugOn()) WriteLog(u"Vibrate %d(%d)", (int)ms, (int)led);
    VibrationLedOn(led);
    Sleep(ms);
    VibrationLedOff(led);
}

// Only the presence of the value counts; what it holds is read and dropped.
bool HasStylusSensor() {
    DWORD v = 0;
    return SUCCEEDED(
        RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"StylusOutStatus", &v));
}

// Either registry value is enough, and the second is looked up only when the first is missing.
bool HasSlidingKeyboard() {
    DWORD v = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation", u"SlideKey", &v)))
        return true;
    return SUCCEEDED(
        RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\OEM\\Keyboard", u"SlidingOut", &v));
}

HFONT CreateUiFont(LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = 6;
    wcscpy(lf.lfFaceName, u"Tahoma");
    return CreateFontIndirectW(&lf);
}
