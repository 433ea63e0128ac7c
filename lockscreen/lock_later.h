// Operations of the lock screen whose work comes with later parts: declared here with
// their names so that the window procedure, the timers and start-up call them where they
// belong. Each does nothing yet, predicates answer false, and every call is counted by
// name so tests can see which were reached.
#pragma once

#include "weather.h"

#include "base/types.h"
#include "lock_content.h" // the filled ones, for the callers of this header
#include "appointments.h"
#include "detail_panels.h"
#include "music_controls.h"
#include "unlock_launchers.h"

struct LockGlobals;

// Calls of the placeholder of that name since the last reset; -1 for a name that is not
// a placeholder (any more).
int LaterCalls(const char* name);
void ResetLaterCalls();

// ---- Caller screen, volume overlay, power-off screen, busy-SMS prompt ----
void RunIncomingCaller(LockGlobals& g);
void RunDialingScreen(LockGlobals& g, WPARAM number);
void AwakeCallerID(LockGlobals& g);
void EndCaller(LockGlobals& g, WPARAM how);
void IgnoreCall(LockGlobals& g, WPARAM key);
void UpdateIncomingCaller(LockGlobals& g);
void UpdateIncomingProperty(LockGlobals& g);
void HideCallWindows(LockGlobals& g);
void DrawCallerScreen(LockGlobals& g, BYTE content_alpha);
HWND FindElapsedTimeWindow(LockGlobals& g);
void CallerNumberChanged(LockGlobals& g); // "Caller Number" into the call panels
void CallerNameChanged(LockGlobals& g);   // "Caller Name" into the call panels
void UpdateInCallPanel(LockGlobals& g);
void UpdateLastCallPanel(LockGlobals& g);
void OpenVolumeOverlay(LockGlobals& g);
void ClosePhoneDevice(LockGlobals& g);
void DrawRingerVolume(LockGlobals& g, BYTE content_alpha);
void DrawInCallVolume(LockGlobals& g, BYTE content_alpha);
void ShowPowerOffScreen(LockGlobals& g);
void AnimateShutDown(LockGlobals& g, int direction, int step);
void DrawPowerOffScreen(LockGlobals& g, BYTE content_alpha);
void FreePowerOffImages(LockGlobals& g);
void PulseSystemLock(LockGlobals& g);
void ShowBusySmsPrompt(LockGlobals& g, bool over_app);
void UnloadBusySmsPrompt(LockGlobals& g, bool reload_wallpaper);

// ---- Weather: weather.h ----
