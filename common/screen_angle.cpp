/*
 * Asks the display driver for the current orientation. CDS_TEST makes the call a query that turns
 * nothing, and a failed call counts as orientation 0.
 */
#include "common/host.h"
#include "common/log.h"
#include "common/scale.h"
#include "gdi/gdi.h"

BYTE GetScreenAngle() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    DWORD value = 0;
    if (ChangeDisplaySettingsEx(nullptr, &mode, 0, CDS_TEST, nullptr) == DISP_CHANGE_SUCCESSFUL)
        value = mode.dmDisplayOrientation;
    if (HostDebugOn()) WriteLog(u"Angle=%d", (int)value);
    return (BYTE)value;
}
