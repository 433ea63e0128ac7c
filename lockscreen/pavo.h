// Remote control of the music player's window "Pavo".
#pragma once

#include "base/types.h"

struct LockGlobals;

enum PavoCommandId : UINT {
    PAVO_PLAY_PAUSE = 301,
    PAVO_NEXT = 302,
    PAVO_PREVIOUS = 303,
    PAVO_SET_VOLUME = 304,
    PAVO_VOLUME_DONE = 305,
    PAVO_FORWARD_STEP = 108,
    PAVO_BACKWARD_STEP = 109,
};

// Nothing is sent when the player's window does not exist.
void PostToPavo(UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendToPavo(LockGlobals& g, UINT message, WPARAM wparam, LPARAM lparam);
// A player command; the display-off countdowns restart and the press point is cleared.
void PavoCommand(LockGlobals& g, UINT id);
