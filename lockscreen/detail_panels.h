// The notification detail panels: the reminder, the newest message, the open tasks and
// the last missed calls, each composed once into the panel box and placed above the
// slider, with the lock screen switched into the panel's preview state.
#pragma once

#include "base/types.h"

struct LockGlobals;

// Always opens (empty lines for missing values).
void LoadReminderPanel(LockGlobals& g);
// cache_key: the SMS, MMS or e-mail cache. False when the key, "Subject" or "Sender"
// cannot be read.
bool LoadMessagePanel(LockGlobals& g, LPCWSTR cache_key);
// False when "TaskCount" is 0 or missing.
bool LoadTaskPanel(LockGlobals& g);
// count: the missed-call count; at most five are listed. False when the call log does
// not open.
bool LoadMissedCallPanel(LockGlobals& g, DWORD count);

// Each frees the box, sets the unlock label again, puts the knob back (all but the task
// panel) and resets the badge fades.
void UnloadReminderPanel(LockGlobals& g);
void UnloadMessagePanel(LockGlobals& g);
void UnloadTaskPanel(LockGlobals& g);
void UnloadMissedCallPanel(LockGlobals& g);

// Grows PanelBoxImage (ptbox.png) to height rows by stretching its middle row; a box
// already that tall stays as it is.
void BuildPanelBox(LockGlobals& g, LONG height);
