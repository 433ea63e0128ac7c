// Turning the screen as the harness does. The memory is not touched: the user sees the
// same memory through the new mapping. Metrics change at once; every DirectDraw primary
// surface becomes lost; full-screen windows are resized; every top-level window is told.
#include "core/device.h"
#include "screen/screen_device.h"
#include "screen/screen_ops.h"

namespace {

constexpr uint32_t kWmSettingChange = 0x001A;

uint32_t OpRotate(DevConn&, WireReader& in, WireWriter&) {
    uint32_t orientation = ScrGetPair(in, false).a;
    if (!in.ok) return LINK_BAD_REQUEST;
    return ScreenDeviceRotate(orientation) ? LINK_OK : LINK_BAD_REQUEST;
}

DEVICE_OP(OP_SCREEN_ROTATE, "screen.rotate", OpRotate);

} // namespace

bool ScreenDeviceRotate(uint32_t orientation) {
    if (orientation != 0 && orientation != 1 && orientation != 2 && orientation != 4) return false;
    ScreenPage* page = DeviceScreenPage();
    if (!page) return false;
    if (page->orientation.load() == orientation) return true;
    int32_t old_w, old_h, new_w, new_h;
    DeviceScreenUserSize(old_w, old_h);
    page->orientation = orientation;
    page->rotation_seq++;
    page->lost_seq++;
    DeviceScreenUserSize(new_w, new_h);
    DeviceLog("screen turned to %u (%dx%d)", orientation, new_w, new_h);
    ScreenResizeFullScreenWindows(old_w, old_h, new_w, new_h);
    ScreenBroadcast(kWmSettingChange, 0, 0);
    DeviceKick();
    return true;
}
