#include "service_globals.h"

#include "service_settings.h"

#include <cstring>

ServiceGlobals g_service;

void ResetServiceGlobals(ServiceGlobals& g) {
    memset(&g, 0, sizeof g);
    SetServiceSettingDefaults(g);
    g.SavedLongPressEnd = 255;
}
