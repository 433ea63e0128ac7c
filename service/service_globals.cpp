#include "service_globals.h"

#include "service_settings.h"

#include <cstring>

ServiceGlobals g_service;

void ResetServiceGlobals(ServiceGlobals& g) {
    // All zero is a valid state of every member, the relaxed atomics included.
    memset((void*)&g, 0, sizeof g);
    SetServiceSettingDefaults(g);
    g.SavedLongPressEnd = 255;
}
