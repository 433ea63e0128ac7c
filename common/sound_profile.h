// The shell's sound mode as the status bar's profile icon code.
#pragma once

#include "base/types.h"

enum : BYTE { SoundIconSilent = 1, SoundIconNormal = 2, SoundIconVibrate = 3 };

// Sets *icon from HKEY_CURRENT_USER "ControlPanel\Notifications\ShellOverrides" "Mode":
// 0 normal, 1 vibrate, anything else (a missing value included) silent.
void UpdateSoundProfile(BYTE* icon);
