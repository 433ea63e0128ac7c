// The service window's procedure: the lock, call and display state machine, the
// counters and their forwarding, the client windows and every timer of the service.
#pragma once

#include "base/types.h"

LRESULT CALLBACK ServiceWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Pieces of the procedure, for the timers and the tests.
void OnServiceCreate(HWND hwnd);
void OnServiceClose(HWND hwnd, WPARAM wparam);
void OnServiceDestroy();
void OnServiceTimer(HWND hwnd, UINT_PTR id);
// What WM_Unlocked, WM_DeviceOff and WM_RefreshSetting undo of a lock.
void UndoLockChanges();

constexpr int STOP_UNATTENDED_TRIES = 3; // at exit, before the count is given up
