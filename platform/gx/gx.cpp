/*
 * Turns capture of the hardware keys on or off by one call over the link, counting each request
 * first; 1 means success.
 */
#include "gx/gx.h"

#include "ipc/link.h"
#include "screen/screen.h"
#include "screen/screen_ops.h"

namespace {

int Capture(bool on) {
    WireWriter w;
    ScrPutPair(w, ScrPair{CAPTURE_GX, on ? 1u : 0u});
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
