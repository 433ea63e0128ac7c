// What the application object and the calendar share inside the layer.
#pragma once

#include "pim/pim.h"

// The calendar (PIM_DEFAULT_CALENDAR) or tasks folder; changes are reported to window.
HRESULT PimOpenDefaultFolder(HWND window, int folder, IFolder** out);
// The count behind PimLiveObjects.
void PimCountObject(int delta);
