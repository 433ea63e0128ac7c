// The 60 ms tick of the settings window.
#pragma once

void SettingsTick();
