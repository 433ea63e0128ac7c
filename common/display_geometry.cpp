// Where logical pixel (0, 0) lies and how logical steps map onto the back buffer for each
// quarter turn. The back buffer keeps the screen memory's layout; rotation is done by
// the drawing steps, never at presentation.
#include "common/display.h"

namespace {

struct Row {
    BYTE* origin;
    bool swap; // logical size h × w
    LONG x_step, y_step;
};

void Apply(Display& d, const Row& r) {
    d.current_origin = r.origin;
    d.logical_width = r.swap ? d.screen_height : d.screen_width;
    d.logical_height = r.swap ? d.screen_width : d.screen_height;
    d.logical_x_step = r.x_step;
    d.logical_y_step = r.y_step;
}

} // namespace

void ComputeDisplayOrigins(Display& d) {
    BYTE* bb = (BYTE*)d.back_buffer;
    if (!bb) {
        d.origin0 = d.origin1 = d.origin2 = d.origin4 = nullptr;
        return;
    }
    const ptrdiff_t w = d.screen_width, h = d.screen_height, xs = d.x_step, ys = d.y_step;
    d.origin0 = bb;
    d.origin2 = bb + h * ys - xs;
    if (d.mode == DisplayModeGdi) {
        // For the bitmap's shape after a quarter turn: 1 is its top-right pixel, 4 its
        // bottom-left one.
        d.origin4 = bb + (w - 1) * xs * h;
        d.origin1 = bb + (h - 1) * xs;
    } else {
        d.origin4 = bb + (w - 1) * xs;
        d.origin1 = bb + (h - 1) * ys;
    }
}

void ApplyRotationGeometry(Display& d, BYTE turn) {
    const LONG xs = d.x_step, ys = d.y_step;
    // An unknown code acts as 0: keeping turn 2's origin with positive steps would draw
    // past the end of the back buffer.
    if (turn != 1 && turn != 2 && turn != 4) turn = 0;
    d.quarter_turn = turn;
    d.axes_swapped = (turn == 1 || turn == 4);
    switch (turn) {
    case 1:
        Apply(d, Row{d.origin1, true, -ys, xs});
        break;
    case 2:
        Apply(d, Row{d.origin2, false, -xs, -ys});
        break;
    case 4:
        Apply(d, Row{d.origin4, true, ys, -xs});
        break;
    default:
        Apply(d, Row{d.origin0, false, xs, ys});
        break;
    }
}

// The GDI table for ignored rotation: the new bitmap is drawn at the turn relative to
// the start, so the picture keeps its place on the glass.
void ApplyGdiRelativeGeometry(Display& d, BYTE rel) {
    const LONG xs = d.x_step, ys = d.y_step;
    if (rel != 1 && rel != 2 && rel != 4) rel = 0;
    d.quarter_turn = rel;
    d.axes_swapped = (rel == 1 || rel == 4);
    switch (rel) {
    case 1:
        Apply(d, Row{d.origin1, true, ys, -xs});
        break;
    case 2:
        Apply(d, Row{d.origin2, false, -xs, -ys});
        break;
    case 4:
        Apply(d, Row{d.origin4, true, -ys, xs});
        break;
    default:
        Apply(d, Row{d.origin0, false, xs, ys});
        break;
    }
}

BYTE AngleToQuarterTurn(int degrees) {
    // Whole turns do not matter (360 and 720 give 0 either way).
    int a = degrees % 360;
    if (a < 0) a += 360;
    switch (a) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 4;
    default:
        return 0;
    }
}

int QuarterTurnToAngle(BYTE code) {
    switch (code) {
    case 1:
        return 90;
    case 2:
        return 180;
    case 4:
        return 270;
    default:
        return 0;
    }
}
