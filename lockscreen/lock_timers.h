// The lock screen's window timers, the display-off decision and the small phone helpers
// the timers and the caller screen share.
#pragma once

#include "base/types.h"

struct LockGlobals;

// Timer ids of the lock window: a space of their own, apart from the message numbers,
// though some carry "WM_" names.
enum LockTimer : UINT {
    OFF_LCD_TIMER = 1025,
    AC_OFF_LCD_TIMER = 1027,
    SCREEN_TIMER = 1029, // the 66 ms animation tick
    CLOCK_TIMER = 1031,
    WM_Starting = 1032, // the start-up transition
    CALLER_CLOCK_TIMER = 1034,
    WM_ResetLastCall = 1035,
    RING_PREVIEW_TIMER = 1036, // the wave volume back after the ring preview's beep
    VOLUME_CLOSE_TIMER = 1037,
    CALL_END_TIMER = 1038, // the lock screen hidden for a call waits for its end
    ANSWER_TIMER = 1039,
    IGNORE_TIMER = 1040,
    BUSY_SMS_TIMER = 1042,
    BUSY_SMS_CLOSE_TIMER = 1043,
    REMINDER_TRY_TIMER = 1044,
    REMINDER_CLOSE_TIMER = 1045,
    WM_StartMessage = 1046,
    EMERGENCY_END_TIMER = 1047, // the pause after an emergency call ended
    WM_StartRepeatLock = 1048,
    WM_StartRepeatCallerLock = 1049,
    EMERGENCY_TIMER = 1050,
    POWER_OFF_CLOSE_TIMER = 1051,
    WEATHER_WAKE_TIMER = 1052,
    CALL_TIME_TIMER = 1054,
    KNOB_RESET_TIMER = 1055,
};

constexpr UINT SCREEN_TICK_MS = 66;
constexpr UINT SEEK_REPEAT_FIRST_MS = 1300;
constexpr UINT SEEK_REPEAT_NEXT_MS = 300;

void StartLockTimer(LockGlobals& g, UINT id, UINT ms);
void StopLockTimer(LockGlobals& g, UINT id);
// What a timer of the lock window does when it fires.
void OnLockTimer(LockGlobals& g, UINT id);

void SetOffLCD(LockGlobals& g, BYTE seconds, BYTE ac_seconds);
void SetScreenTimer(LockGlobals& g);
void KillScreenTimer(LockGlobals& g);
void KillAllTimer(LockGlobals& g, bool suspend);
// The redraw request: starts the animation timer unless the display is suspended, quiet
// is set or it already runs.
void RequestScreenTimer(LockGlobals& g, BYTE quiet);
void SetAllTimer(LockGlobals& g);
void ResetAnimLCD(LockGlobals& g);
void RequestDisplayOff(LockGlobals& g, BYTE blank);
void PowerOffDevice(LockGlobals& g);
bool IsIncomingCall();
bool IsSlide2AnswerCall(const LockGlobals& g);
void MuteRing(LockGlobals& g);
void FullScreenOn(LockGlobals& g);
void FullScreenOff(LockGlobals& g);
