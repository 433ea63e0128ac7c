// The music sleep timer: its end as a local FILETIME in SleepTimer, and the service told.
#pragma once

#include "base/types.h"

// From the page's wheels: hours = -hour_offset / step, minutes = -minute_offset / step.
// Sets g_values.SleepTimer to now plus that (now for a zero duration); true when the
// duration is not zero.
bool ComputeSleepTimerEnd(int hour_offset, int minute_offset, int wheel_step);
// 0, or the write's error; E_FAIL when the key cannot be made.
HRESULT SaveSleepTimer();
HRESULT DeleteSleepTimer();
// Start: compute, save, post WM_ADD_SLEEPTIMER; true only when the service window got it.
bool ArmSleepTimer(int hour_offset, int minute_offset, int wheel_step);
// Cancel: nothing in memory or stored, the service told so it disarms, the label redrawn.
void CancelSleepTimer();
