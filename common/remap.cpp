#include "common/host.h"
#include "common/scale.h"

namespace {

// Quarter turns clockwise for an orientation code; -1 for an unknown one.
int Quarters(BYTE code) {
    switch (code) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

// The turn k from the device's orientation to the drawn one, 0 when nothing changes.
int Turn() {
    const CommonHost& h = g_common_host;
    if (!h.device_orientation || !h.draw_orientation) return 0;
    int device = Quarters(*h.device_orientation), drawn = Quarters(*h.draw_orientation);
    if (device < 0 || drawn < 0) return 0;
    return ((drawn - device) % 4 + 4) % 4;
}

} // namespace

void RemapArrowKey(UINT& key) {
    static const UINT kClockwise[4] = {0x26, 0x27, 0x28, 0x25}; // up, right, down, left
    int k = Turn();
    if (k == 0) return;
    for (int i = 0; i < 4; i++) {
        if (kClockwise[i] == key) {
            key = kClockwise[(i + k) % 4];
            return;
        }
    }
}

void RemapTouchPoint(LONG& x, LONG& y) {
    int k = Turn();
    if (k == 0) return;
    const CommonHost& h = g_common_host;
    LONG w = h.screen_width ? *h.screen_width : 0;
    LONG ht = h.screen_height ? *h.screen_height : 0;
    LONG ox = x, oy = y;
    // From the full width and height, not width − 1: a pen on the edge maps to the edge
    // value itself, one past the last pixel.
    switch (k) {
    case 1:
        x = w - oy;
        y = ox;
        break;
    case 2:
        x = w - ox;
        y = ht - oy;
        break;
    case 3:
        x = oy;
        y = ht - ox;
        break;
    }
}
