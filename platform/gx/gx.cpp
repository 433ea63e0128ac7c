#include "gx/gx.h"

#include "ipc/link.h"
#include "screen/screen.h"
#include "screen/screen_ops.h"

namespace {

int Capture(bool on) {
    WireWriter w;
    WirePutU32(w, CAPTURE_GX);
    WirePutU32(w, on ? 1 : 0);
    return LinkCall(OP_SCREEN_CAPTURE_KEYS, w) ? 1 : 0;
}

} // namespace

int GXOpenInput() {
    ScreenCount(CNT_GX_OPEN_CALLS);
    return Capture(true);
}

int GXCloseInput() {
    ScreenCount(CNT_GX_CLOSE_CALLS);
    return Capture(false);
}
