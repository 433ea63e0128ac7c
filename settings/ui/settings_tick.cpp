#include "settings_tick.h"

#include "page_drawing.h"
#include "settings_globals.h"
#include "store_tasks.h"

void SettingsTick() {
    RunStoreUiTasks(); // what the theme workers handed over, before the frame
    if (g_settings.ui.RedrawPending) DrawSettingsFrame();
}
