#include "settings_tick.h"

#include "page_drawing.h"
#include "settings_globals.h"

void SettingsTick() {
    if (g_settings.ui.RedrawPending) DrawSettingsFrame();
}
