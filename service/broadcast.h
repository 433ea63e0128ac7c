// Passing state on: to the lock screen and to the client windows that registered with
// the service (the settings program and the browser), and the battery messages.
#pragma once

#include "base/types.h"

void BroadcastState(UINT msg, WPARAM wparam);
void BroadcastBattery();
void SendBatteryTo(HWND window);
void SendBatteryToLumo();
// The first free slot takes the window (a slot whose window is gone counts as free); no
// test for a window registered already. False when all ten are taken.
bool AddClient(HWND window);
// Clears the first slot that holds the window.
void RemoveClient(HWND window);
