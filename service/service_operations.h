// The service's power, keep-in-front, phone and cache operations in one place, for the
// window procedure, start-up and exit that call them.
#pragma once

#include "message_cache.h"
#include "pim_caches.h"

#include "base/types.h"

// ---- Power notifications, lock decisions and display power ----
DWORD WINAPI PowerThread(LPVOID param); // waits for its stop event only
bool StartUnattendedMode();
void StopUnattendedMode(bool force);
void StopUnattendedLater(DWORD ms);
void DelayUnlock(DWORD extra_ms);
bool IsInCallLock();
void SetLcdPower(bool off);
void PowerSuspend(int how);
bool IsSyncing();
void LockNow();
void BGAutoStart();
void WakeUpDelayDone();

// ---- Keeping the lock screen in front ----
void ServiceHideTaskBar();
void UnhideTaskBar();
bool SubclassDesktop();
void RestoreDesktop();
void SubclassManila();
void RestoreManila();
void ForgetManilaSubclass(); // timer 1041: the home screen closed while locked
void SubclassNotifyBubble();
void RestoreNotifyBubble();
void UpdateStartText();
void SubclassStartMenu();
void RestoreStartMenu();
void LockLongPressEndKey();
void UnlockLongPressEndKey();
void RestoreLongPressEndKey();
void LockSamsungMouse();
void UnlockSamsungMouse();

// ---- Sleep timer ----
HRESULT AddTimer(LPCWSTR event_name);
int ClearUserNotifications(LPCWSTR event_name);
int StartTimerEventListener(HANDLE* events, HANDLE* thread);
int StopTimerEventListener(HANDLE* events, HANDLE* thread);
void EndSleepTimer();

// ---- Exception programs and the music player ----
bool ExceptionIsRunning();
bool MusicIsRunning();
void WakePlayer();
void ClosePlayer();

// ---- Phone line ----
LONG InitializeTapi();
void ShutdownTapi();
void CurrentLineClose();
bool MakePhoneCall(LPCWSTR number);
DWORD IsOnHold();
DWORD IsInCall();
DWORD IsPhoneBusy();
void UnknownCallerFallback(); // timer 1029

// ---- The system's incoming-call window ----
void ReadPhoneTitle();
void DefaultIncomingText();
HWND FindIncomingWindowByText();
void HideIncomingWindow();
void SendPhoneKey(WPARAM key);
void EndCallerKey(WPARAM key);
void RestoreIncomingWindow();
void RestoreSkinnedIncomingWindow(); // after the message loop

// ---- Caller names and the SIM phone book ----
void LoadSimPhonebook();
void CloseSimPhonebook();

// ---- Calendar and task caches ----
// (pim_caches.h)

// ---- Message caches and message actions: message_cache.h ----
// ---- Unread counters and notification options ----
void ReadAllCounters();
LONG SumFlexMailUnread();
int WatchFlexMailStores(int first_watch);
LONG CountReminders();
BYTE SignalClass(DWORD bits);
void CopyLastEmailAccount();
void ResetUnreadCounts();
void SaveReminderOption();
void DisableReminderOption();
void RestoreReminderOption();
void RestoreReminderBackup();

// ---- Volume-key hook and in-call lock ----
void SetKeyboardHook(bool on);
void InCallLockStart();

// ---- Key tones ----
void PlayDtmfTone(WPARAM key);

// ---- Long-press Send shortcut, radios and switching off ----
bool LoadRadioFunctions();
void FreeRadioFunctions();
// 0, -1 without the device list, -2 when the last change failed.
int SetRadioState(DWORD type, DWORD state);
void SwapLongSend();
void RestoreLongSend();
void DeviceOff();
