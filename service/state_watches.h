// The state watches: about forty-five values of the phone's state store and of other
// programs, each turned into a message to the service window when it changes.
#pragma once

#include "base/types.h"
#include "service_globals.h"

enum WatchRule : BYTE {
    WATCH_ALWAYS,
    WATCH_SMS,         // HKLM with KoreanSMSpatch, else HKCU
    WATCH_STYLUS,      // only with a stylus sensor
    WATCH_TASKS,       // ShowTask 1: "Active", 2: "Due Today", else none
    WATCH_WEATHER,     // ShowWeather 7: the home screen's, 5: the user's, else none
    WATCH_KEYBOARD,    // only with a readable sliding-keyboard value
    WATCH_APPOINTMENT, // only with ShowAppointment
    WATCH_CALLER_ID,   // only with CallerID
};

struct StateWatch {
    int number; // the slot in StateWatchHandles
    HKEY root;
    const WCHAR* subkey;
    const WCHAR* value;
    UINT message;
    DWORD mask; // 0: no condition
    WatchRule rule;
};

extern const StateWatch kStateWatches[];
extern const size_t kStateWatchCount;
constexpr int FLEXMAIL_FIRST_WATCH = 26; // 26 to 35, registered by the counters

// What the phone offers of the optional values.
struct WatchProbes {
    bool stylus_sensor;
    int keyboard; // 0 none, 1 "System\GDI\Rotation" "SlideKey", 2 "Software\OEM\Keyboard"
};
WatchProbes ProbeWatches();

// Where a watch is registered under the current settings; false when its rule skips it.
struct ResolvedWatch {
    HKEY root;
    const WCHAR* subkey;
    const WCHAR* value;
};
bool ResolveWatch(const StateWatch& w, const ServiceGlobals& g, const WatchProbes& probes,
                  ResolvedWatch& out);

// Registers every watch its rule allows; a failure is logged and the rest go on. The
// result is that of the last registration made.
HRESULT RegisterStateWatches();
void CloseStateWatches();
// The SMS watch again under the current KoreanSMSpatch, and the count read once.
void ReregisterSmsWatch();
bool HasStylusSensor();
