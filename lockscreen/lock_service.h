// Messages to the service's window, looked up at every call.
#pragma once

#include "base/types.h"

// Posts to the window "Corvel2"; nothing happens when it does not exist.
void PostToService(UINT message, WPARAM wparam, LPARAM lparam);
// The same, synchronously; 0 when there is no service window.
LRESULT SendToService(UINT message, WPARAM wparam, LPARAM lparam);
