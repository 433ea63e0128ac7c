// What the main screen shows around the slider: the wallpaper's slide show, animation and
// album art, the charging screen, the clock, date and alarm line, the status bar, the
// notice badges, the appointment lines, the last-call panel and the credit line.
#pragma once

#include "base/types.h"

struct LockGlobals;

// ---- Wallpaper and charging screen ----
// The next picture of the current orientation's slide show (WallpaperChangeTime).
void NextSlide(LockGlobals& g);
// The album art with its reflection while the player shows one, else the wallpaper.
void UpdateMusicAlbum(LockGlobals& g);
bool IsChargingBatteryShown(const LockGlobals& g);
void DrawChargingBattery(LockGlobals& g, BYTE wallpaper_alpha);
void DrawAnimatedWallpaper(LockGlobals& g, BYTE wallpaper_alpha);
void StepAnimatedWallpaper(LockGlobals& g);
void LoadBatteryImages(LockGlobals& g);
void FreeBatteryImages(LockGlobals& g);

// ---- Clock, date and alarm ----
// The style of ClockPath: its kind, height and the large clock's format.
void LoadClock(LockGlobals& g);
// The style of that prefix has its 0 image or its cc image.
bool HasClockImages(const LockGlobals& g, LPCWSTR prefix);
bool IsClock24Hour(const LockGlobals& g);
// The image letter of a character of the time text.
WCHAR MapClockChar(WCHAR ch);
// The once-a-second update; no_post keeps a new day from asking the service for the
// appointments.
void UpdateClock(LockGlobals& g, bool no_post = false);
void UpdateSmallClock(LockGlobals& g);
// The date line when the day changed (the last step of UpdateClock).
void UpdateDate(LockGlobals& g, bool no_post);
void UpdateDateOnly(LockGlobals& g);
void UpdateNextAlarm(LockGlobals& g);
void FormatAlarmCountdown(LockGlobals& g);
// " (in 1 day 1 hour)" and the like for an alarm delta (100-ns units) away; empty under a
// minute or in the past.
void AlarmCountdownText(const LockGlobals& g, LONGLONG delta, WCHAR* out, size_t size);

// ---- Status bar ----
void UpdateBattery(LockGlobals& g, BYTE percent, BYTE on_ac);
void ReadSignalStrength(LockGlobals& g);
void SetSignalLevel(LockGlobals& g, BYTE raw);
void UpdateOperatorName(LockGlobals& g);
void UpdateStatusIcons(LockGlobals& g);
void DrawStatusBarBand(LockGlobals& g, BYTE alpha);
void DrawStatusBarIcons(LockGlobals& g);
void DrawStatusBarCentre(LockGlobals& g);

// ---- Badges, top band and credit line ----
void ResetBadgeFades(LockGlobals& g);
void RenderBadgeCount(LockGlobals& g, BYTE kind);
void DrawAppointmentLines(LockGlobals& g, BYTE content_alpha);
void DrawLastCallPanel(LockGlobals& g, BYTE content_alpha);
void StepCreditTicker(LockGlobals& g);
void DrawCreditTicker(LockGlobals& g, BYTE content_alpha);
void ResetMissedCallCount(LockGlobals& g);
