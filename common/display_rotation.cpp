// Following or ignoring a turn of the screen, and reading the screen's orientation.
#include "common/display.h"

#include "gdi/gdi.h"

#include <cstdlib>

namespace {

// A new GDI bitmap after a turn has the same pixels as before, turned. Should the system
// report another size, the back buffer is made to fit rather than drawn past.
void RebuildGdi(Display& d) {
    SetupGdiMode(d);
    d.x_step = d.frame_x_stride;
    d.y_step = d.frame_y_stride;
    uint64_t bytes = (uint64_t)d.screen_width * (uint64_t)d.screen_height * 2;
    if (bytes != d.back_buffer_bytes && bytes > 0 && bytes <= 0x7FFFFFFFu) {
        WORD* grown = (WORD*)calloc(bytes / 2, 2);
        if (!grown) return;
        free(d.back_buffer);
        d.back_buffer = grown;
        d.pixel_count = (DWORD)(bytes / 2);
        d.back_buffer_bytes = (DWORD)bytes;
        ComputeDisplayOrigins(d);
    }
}

BYTE KnownCode(BYTE code) {
    return (code == 1 || code == 2 || code == 4) ? code : 0;
}

} // namespace

BYTE GetDisplayOrientation() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    if (ChangeDisplaySettingsEx(nullptr, &mode, 0, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return 0;
    return (BYTE)mode.dmDisplayOrientation;
}

void SetDisplayRotation(Display& d, BYTE quarter_turn) {
    if (d.mode == DisplayModeGdi) {
        RebuildGdi(d);
        BYTE kept = d.quarter_turn;
        ApplyRotationGeometry(d, 0);
        d.quarter_turn = kept;
        return;
    }
    if (d.mode == DisplayModeDirectDraw && d.ddraw) d.ddraw->RestoreAllSurfaces();
    ApplyRotationGeometry(d, quarter_turn);
}

void ApplyDisplayRotation(Display& d, BYTE quarter_turn) {
    SetDisplayRotation(d, d.mode == DisplayModeGdi ? 0 : quarter_turn);
}

void SetDisplayOrientation(Display& d, BYTE orientation) {
    switch (d.mode) {
    case DisplayModeDirectDraw:
        if (d.ddraw) d.ddraw->RestoreAllSurfaces();
        return;
    case DisplayModeRawBuffer:
        // The raw buffer does not turn: origins and steps stay, so the picture keeps its
        // place on the glass.
        d.quarter_turn = KnownCode(orientation);
        d.axes_swapped = (d.quarter_turn == 1 || d.quarter_turn == 4);
        return;
    case DisplayModeGdi: {
        RebuildGdi(d);
        int angle = QuarterTurnToAngle(orientation) - QuarterTurnToAngle(d.start_orientation);
        ApplyGdiRelativeGeometry(d, AngleToQuarterTurn(angle));
        return;
    }
    default:
        return;
    }
}
