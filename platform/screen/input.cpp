/*
 * Turns key capture, rotation, pen and key actions into requests to the device and reads back its
 * short answers. Each function packs its arguments with the helpers of screen_ops.h and sends them
 * through LinkCall; those that return a number share CallU32. The only state here is the flag
 * whose initialiser registers the screen's modules before main.
 */
#include "screen/input.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "screen/screen.h"
#include "screen/screen_modules.h"
#include "screen/screen_ops.h"

namespace {

// Every program that opens the display takes the keys through this file, so the
// libraries of the screen are registered from here, before main.
const bool s_modules_registered = (RegisterScreenModules(), true);

// Reads only the first number of the reply. A failed link also gives 0, which ScreenKey's callers
// see as KEY_DROPPED and ScreenTouch's as no window.
uint32_t CallU32(uint32_t op, const WireWriter& w) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    return ScrGetPair(r, false).a;
}

} // namespace

BOOL AllKeys(BOOL all) {
    ScreenCount(CNT_ALLKEYS_CALLS);
    WireWriter w;
    ScrPutPair(w, ScrPair{CAPTURE_ALLKEYS, all ? 1u : 0u});
    if (!LinkCall(OP_SCREEN_CAPTURE_KEYS, w)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    return TRUE;
}

bool ScreenGetInputState(ScreenInputState* state) {
    std::vector<uint8_t> reply;
    if (!state || !LinkCall(OP_SCREEN_INPUT_STATE, WireWriter{}, reply)) return false;
    WireReader r = WireReaderOf(reply);
    ScrInputState s = ScrGetInputState(r);
    state->capture_pid = s.capture_pid;
    state->shell_keys = s.shell_keys;
    state->last_shell_key = s.last_shell_key;
    state->touch_window = s.touch_window;
    // The fields are copied before this check, so use them only when the result is true.
    return r.ok;
}

bool ScreenRotate(uint32_t orientation) {
    WireWriter w;
    ScrPutPair(w, ScrPair{orientation, 0}, false);
    return LinkCall(OP_SCREEN_ROTATE, w);
}

uint32_t ScreenTouch(uint32_t action, int x, int y) {
    WireWriter w;
    ScrPutTouch(w, ScrTouch{action, x, y});
    return CallU32(OP_SCREEN_TOUCH, w);
}

uint32_t ScreenDrag(int x1, int y1, int x2, int y2, uint32_t ms) {
    WireWriter w;
    ScrPutDrag(w, ScrDrag{x1, y1, x2, y2, ms});
    return CallU32(OP_SCREEN_DRAG, w);
}

uint32_t ScreenKey(uint32_t vk, bool down) {
    WireWriter w;
    ScrPutPair(w, ScrPair{vk, down ? 1u : 0u});
    return CallU32(OP_SCREEN_KEY, w);
}
