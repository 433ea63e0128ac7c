// Operations of the lock screen whose work comes with later parts: declared here with
// their names so that the window procedure, the timers and start-up call them where they
// belong. Each does nothing yet, predicates answer false, and every call is counted by
// name so tests can see which were reached.
#pragma once

#include "weather.h"

#include "base/types.h"
#include "call_screens.h" // the filled ones, for the callers of this header
#include "lock_content.h" // the filled ones, for the callers of this header

struct LockGlobals;

// Calls of the placeholder of that name since the last reset; -1 for a name that is not
// a placeholder (any more).
int LaterCalls(const char* name);
void ResetLaterCalls();

// ---- Panels, appointments, music controls, unlock targets ----
void LoadReminderPanel(LockGlobals& g);
bool LoadMessagePanel(LockGlobals& g, LPCWSTR cache_key);
void LoadTaskPanel(LockGlobals& g);
void LoadMissedCallPanel(LockGlobals& g);
void UnloadReminderPanel(LockGlobals& g);
void UnloadMessagePanel(LockGlobals& g);
void UnloadTaskPanel(LockGlobals& g);
void UnloadMissedCallPanel(LockGlobals& g);
void GetAP(LockGlobals& g);
void UpdateMusicTitle(LockGlobals& g);
void DrawMusicControls(LockGlobals& g, BYTE content_alpha);
void DrawPressedHighlight(LockGlobals& g, BYTE pressed, LONG x, LONG y, LONG width, LONG height,
                          BYTE content_alpha);
void LaunchReminder(LockGlobals& g);
void LaunchMessaging(LockGlobals& g, int kind);
void LaunchCallLog(LockGlobals& g);
void LaunchPhone(LockGlobals& g);
void LaunchFlexMail(LockGlobals& g);
void LaunchWindowsLive(LockGlobals& g);
void LaunchTasks(LockGlobals& g);
bool LaunchTargetOverride(LockGlobals& g, BYTE kind);
void SendBusySms(LockGlobals& g);

// ---- Weather: weather.h ----
