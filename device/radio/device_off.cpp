// The vendor's switch-off ("HTCUtil.dll" HTCUtilDeviceOff): the journal names the program
// and the phone stops as `shutdown` stops it.
#include "core/device.h"
#include "radio/radio_ops.h"
#include "windows/windows.h"

#include <cstdio>

namespace {

uint32_t OpDeviceOff(DevConn& c, WireReader&, WireWriter&) {
    char line[96];
    snprintf(line, sizeof line, "deviceoff 0x%x %s", c.pid, JournalModule(c.pid).c_str());
    JournalWrite(line);
    DeviceLog("switched off by %s", JournalModule(c.pid).c_str());
    DeviceRequestStop();
    return LINK_OK;
}

DEVICE_OP(OP_DEVICE_OFF, "device.off", OpDeviceOff);

} // namespace
