// The switch that makes the phone refuse programs' registry writes.
#include "core/device.h"
#include "registry/registry_fail_ops.h"
#include "registry/registry_fail_writes.h"

#include <atomic>

namespace {

std::atomic<bool> g_refuse{false};

// Only the control tool may throw the switch.
uint32_t OpFailWrites(DevConn& c, WireReader& in, WireWriter&) {
    RegFailWrites r = RegGetFailWrites(in);
    if (!in.ok || c.kind != LINK_CONTROL) return LINK_BAD_REQUEST;
    g_refuse = r.on != 0;
    DeviceLog("registry writes %s", g_refuse ? "refused" : "allowed");
    return LINK_OK;
}

void Stop(uint32_t) {
    g_refuse = false;
}

std::string Status() {
    return g_refuse ? "registry writes refused (reg fail-writes on)\n"
                    : "registry writes allowed\n";
}

DEVICE_OP(OP_REG_FAIL_WRITES, "reg.fail_writes", OpFailWrites);
DEVICE_HOOK(HOOK_STOP, 91, Stop);
DEVICE_STATUS(Status);

} // namespace

bool RegWritesRefused(const DevConn& c) {
    return g_refuse && c.kind == LINK_PROGRAM;
}
