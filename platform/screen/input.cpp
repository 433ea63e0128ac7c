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

uint32_t CallU32(uint32_t op, const WireWriter& w) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    return WireGetU32(r);
}

} // namespace

BOOL AllKeys(BOOL all) {
    ScreenCount(CNT_ALLKEYS_CALLS);
    WireWriter w;
    WirePutU32(w, CAPTURE_ALLKEYS);
    WirePutU32(w, all ? 1 : 0);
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
    state->capture_pid = WireGetU32(r);
    state->shell_keys = WireGetU32(r);
    state->last_shell_key = WireGetU32(r);
    state->touch_window = WireGetU32(r);
    return r.ok;
}

bool ScreenRotate(uint32_t orientation) {
    WireWriter w;
    WirePutU32(w, orientation);
    return LinkCall(OP_SCREEN_ROTATE, w);
}

uint32_t ScreenTouch(uint32_t action, int x, int y) {
    WireWriter w;
    WirePutU32(w, action);
    WirePutI32(w, x);
    WirePutI32(w, y);
    return CallU32(OP_SCREEN_TOUCH, w);
}

uint32_t ScreenDrag(int x1, int y1, int x2, int y2, uint32_t ms) {
    WireWriter w;
    WirePutI32(w, x1);
    WirePutI32(w, y1);
    WirePutI32(w, x2);
    WirePutI32(w, y2);
    WirePutU32(w, ms);
    return CallU32(OP_SCREEN_DRAG, w);
}

uint32_t ScreenKey(uint32_t vk, bool down) {
    WireWriter w;
    WirePutU32(w, vk);
    WirePutU32(w, down ? 1 : 0);
    return CallU32(OP_SCREEN_KEY, w);
}
