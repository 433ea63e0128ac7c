// What tests need of a window's messages: a record of one as its procedure saw it, and
// the pump that delivers what has arrived.
#pragma once

#include "window/window.h"

struct WindowMessageSeen {
    HWND hwnd;
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// Dispatches everything that has arrived for this thread's windows.
void PumpMessages();
