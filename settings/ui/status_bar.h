// The status bar: its state follows the service's broadcasts; the program's registry
// watches; the tick and clock timers.
#pragma once

#include "base/types.h"
#include "common/status_strip.h"

void SetRedrawFlag();
void SetBatteryState(BYTE level, BYTE power);
DWORD QuerySignalStrength();
void UpdateSignal(BYTE raw);
void UpdateSettingsOperator();
void UpdateSettingsStatusIcons();
void DrawSettingsStatusBar();
// The clock centre and the battery's columns for the current screen width.
void ComputeStatusBarLayout();
// The status-bar messages of the service; false for any other message.
bool HandleStatusMessage(UINT msg, WPARAM wparam, LPARAM lparam);

void StartRegistryNotifications();
void StopRegistryNotifications();
void StartTickTimer();
void SetAllTimer();
void KillAllTimer();
