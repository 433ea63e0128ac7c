// Where a window's DC draws: the window's rectangle on the screen (user-view
// coordinates) and whether it is shown.
#include "gdi/gdi_objects.h"

#include "window/window.h"

bool GdiWindowOnScreen(HWND window, RECT* rect, bool* visible) {
    if (!GetWindowRect(window, rect)) return false;
    *visible = IsWindowVisible(window) != FALSE;
    return true;
}

bool GdiWindowExists(HWND window) {
    return IsWindow(window) != FALSE;
}
