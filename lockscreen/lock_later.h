// Operations of the lock screen whose work comes with later parts: declared here with
// their names so that the window procedure, the timers and start-up call them where they
// belong. Each does nothing yet, predicates answer false, and every call is counted by
// name so tests can see which were reached.
#pragma once

#include "base/types.h"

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

// ---- Wallpaper, clock, status bar, badges ----
void NextSlide(LockGlobals& g);
void UpdateMusicAlbum(LockGlobals& g);
bool IsChargingBatteryShown(const LockGlobals& g);
void DrawChargingBattery(LockGlobals& g, BYTE wallpaper_alpha);
void DrawAnimatedWallpaper(LockGlobals& g, BYTE wallpaper_alpha);
void StepAnimatedWallpaper(LockGlobals& g);
void LoadBatteryImages(LockGlobals& g);
void FreeBatteryImages(LockGlobals& g);
void UpdateClock(LockGlobals& g);
void UpdateSmallClock(LockGlobals& g);
void UpdateNextAlarm(LockGlobals& g);
void LoadClock(LockGlobals& g);
bool HasClockImages(const LockGlobals& g);
void UpdateBattery(LockGlobals& g, BYTE percent, BYTE on_ac);
void ReadSignalStrength(LockGlobals& g);
void SetSignalLevel(LockGlobals& g, BYTE level);
void UpdateOperatorName(LockGlobals& g);
void UpdateStatusIcons(LockGlobals& g); // so far only the sound profile cell
void DrawStatusBarBand(LockGlobals& g, BYTE height);
void DrawStatusBarIcons(LockGlobals& g);
void DrawStatusBarCentre(LockGlobals& g);
void ResetBadgeFades(LockGlobals& g);
void RenderBadgeCount(LockGlobals& g, BYTE kind);
void DrawAppointmentLines(LockGlobals& g, BYTE content_alpha);
void DrawLastCallPanel(LockGlobals& g, BYTE content_alpha);
void StepCreditTicker(LockGlobals& g);
void DrawCreditTicker(LockGlobals& g, BYTE content_alpha);
void ResetMissedCallCount(LockGlobals& g);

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

// ---- Weather ----
DWORD WINAPI WeatherThreadProc(LPVOID param); // waits for its quit event only
void UpdateWeather(LockGlobals& g);
void WakeWeatherWorker(LockGlobals& g);
void WeatherHandOver(LockGlobals& g);
