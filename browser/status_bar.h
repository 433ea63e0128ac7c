// The browser's status bar: its sources (the service's messages and the phone's state
// values) and its drawing.
#pragma once

#include "base/types.h"

void SetBattery(BYTE level, BYTE power);
void ReadRingerIcon();
void ReadHardwareIcons();
void UpdateOperatorText();
void UpdateClockText();
void DrawBrowserStatusBar();
// The x of status icons [0] to [3], laid right to left from the battery (NO_ICON for none).
constexpr LONG NO_ICON = -1;
void StatusIconPositions(LONG xs[4]);
// The status messages of the service; false for any other message.
bool HandleBrowserStatusMessage(UINT msg, WPARAM wparam, LPARAM lparam);
// Whether an operator's name may name a logo file: it cannot leave gfx\operator.
bool IsPlainOperatorName(LPCWSTR name);
