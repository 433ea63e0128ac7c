// Keeping the phone awake during a theme job, the task bar kept away while the window is
// in front, the start-up slide and the keypad's key time.
#pragma once

#include "base/types.h"

// The keep-awake period from the phone's suspend and backlight timeouts (ms).
DWORD KeepAwakePeriod();
void StartKeepAwakeTimer();
void StopKeepAwakeTimer();
// Each expiry of the keep-awake timer.
void KeepAwakeTouch();
void HideTaskBar();
void UnHideTaskBar();
void FadeInStart();
void PressKeypadKey(WPARAM key);
