/*
 * Posts state and battery changes to the lock screen and to the windows in the slots of
 * g_service.ClientWindows, where zero marks an empty slot. AddClient and RemoveClient edit the
 * slots that the two broadcasts walk. Battery messages carry the percentage in wparam and external
 * power in lparam.
 */
#include "broadcast.h"

#include "lock_screen.h"
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_platform.h"

void BroadcastState(UINT msg, WPARAM wparam) {
    PostToLockScreen(msg, wparam);
    for (HWND w : g_service.ClientWindows)
        if (w) PostMessageW(w, msg, wparam, 0);
}

void BroadcastBattery() {
    ServiceGlobals& g = g_service;
    FindLockScreen();
    if (g.LockScreenWindow) {
        PostMessageW(g.LockScreenWindow, WM_UpdateBattery, g.BatteryPercent, g.OnExternalPower);
        PostMessageW(g.LockScreenWindow, WM_Redraw, 0, g.DisplayOff);
    }
    for (HWND w : g.ClientWindows)
        if (w) PostMessageW(w, WM_UpdateBattery, g.BatteryPercent, g.OnExternalPower);
}

void SendBatteryTo(HWND window) {
    if (window)
        PostMessageW(window, WM_UpdateBattery, g_service.BatteryPercent, g_service.OnExternalPower);
}

void SendBatteryToLumo() {
    SendBatteryTo(FindWindowW(LUMO_WINDOW, LUMO_WINDOW));
}

bool AddClient(HWND window) {
    for (HWND& slot : g_service.ClientWindows) {
        // A client that closed without removing itself gives up its slot here, when a new one
        // asks.
        if (!slot || !IsWindow(slot)) {
            slot = window;
            return true;
        }
    }
    return false;
}

void RemoveClient(HWND window) {
    for (HWND& slot : g_service.ClientWindows) {
        if (slot == window) {
            slot = 0;
            return;
        }
    }
}
