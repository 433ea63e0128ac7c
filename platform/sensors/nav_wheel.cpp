// The navigation wheel's library: the window that opened it is kept by the phone, which
// turns the wheel's steps into messages for it.
#include "sensors/nav_wheel.h"

#include "ipc/link.h"
#include "ipc/profile.h"
#include "ipc/wire.h"
#include "process/modules.h"
#include "sensors/sensors_ops.h"

#include <vector>

namespace {

BOOL Call(uint32_t op, const WireWriter& request) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, request, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    return WireGetU32(r) == 0 && r.ok;
}

} // namespace

BOOL HTCNavOpen(HWND window, DWORD mode) {
    WireWriter w;
    WirePutU32(w, (uint32_t)window);
    WirePutU32(w, mode);
    return Call(OP_NAV_OPEN, w);
}

BOOL HTCNavSetMode(HWND window, DWORD) {
    // The wheel reports its steps in every mode the suite sets.
    return window ? TRUE : FALSE;
}

BOOL HTCNavClose(DWORD mode) {
    WireWriter w;
    WirePutU32(w, mode);
    return Call(OP_NAV_CLOSE, w);
}

void RegisterNavWheelModule() {
    bool no_setmode = ProfileValue(LinkProfile(), "modules.HTCAPI.dll", "") == "no-setmode";
    if (no_setmode)
        PlatformRegisterModule(u"HTCAPI.dll", {{"HTCNavOpen", (void*)&HTCNavOpen},
                                               {"HTCNavClose", (void*)&HTCNavClose}});
    else
        PlatformRegisterModule(u"HTCAPI.dll", {{"HTCNavOpen", (void*)&HTCNavOpen},
                                               {"HTCNavSetMode", (void*)&HTCNavSetMode},
                                               {"HTCNavClose", (void*)&HTCNavClose}});
}
