/*
 * Looks the player's window up anew for each message and either posts to it without waiting or
 * sends and returns its answer.
 */
#include "pavo.h"

#include "lock_globals.h"
#include "lock_timers.h"
#include "window/message.h"
#include "window/window.h"

static HWND PlayerWindow() {
    return FindWindowW(u"Pavo", u"Pavo");
}

void PostToPavo(UINT message, WPARAM wparam, LPARAM lparam) {
    if (HWND player = PlayerWindow()) PostMessageW(player, message, wparam, lparam);
}

// Waits until the player has handled the message; 0 also stands for a missing window.
LRESULT SendToPavo(LockGlobals&, UINT message, WPARAM wparam, LPARAM lparam) {
    HWND player = PlayerWindow();
    return player ? SendMessageW(player, message, wparam, lparam) : 0;
}

void PavoCommand(LockGlobals& g, UINT id) {
    PostToPavo(WM_COMMAND, id, 0);
    SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    g.content.PressPointX = g.content.PressPointY = 0;
}
