#include "common/scale.h"

#include "gdi/gdi.h"

namespace {
// The dpi is read during static initialisation, before any thread of the program exists.
const int s_dpi_read_early = GetScreenDpi();
} // namespace

const HighDpiFlag IsHighDpi;

HighDpiFlag::operator BYTE() const {
    static const BYTE high = GetScreenDpi() >= 192 ? 1 : 0;
    return high;
}

int GetScreenDpi() {
    static const int dpi = QueryScreenDpi(LOGPIXELSX);
    (void)s_dpi_read_early;
    return dpi;
}

int QueryScreenDpi(int index) {
    HDC dc = GetDC(0);
    if (!dc) return -1;
    int value = GetDeviceCaps(dc, index);
    ReleaseDC(0, dc);
    return value;
}
