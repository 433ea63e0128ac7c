// The vendor's G-sensor, on a phone whose profile says "[hardware] gsensor = 1": the value
// HKLM "Software\HTC\HTCSensor\GSensor" "EventChanged" always holds the phone's position,
// and the sensor's service holds the start and stop events a program sets to ask for its
// reports. The control tool turns the phone.
#include "core/device.h"
#include "objects/objects.h"
#include "registry/registry_store.h"
#include "sensors/sensors_ops.h"

#include <string>

namespace {

constexpr char16_t kKey[] = u"HKLM\\Software\\HTC\\HTCSensor\\GSensor";
constexpr char16_t kValue[] = u"EventChanged";

struct GSensor {
    bool present = false;
    bool reporting = false;
    uint32_t angle = 0; // clockwise degrees from upright, or GSENSOR_FLAT
    uint32_t start_event = 0, stop_event = 0;
};
GSensor g_sensor;

// 0x10 | the position's code (0 upright, 3 a quarter clockwise, 1 upside down, 2 a quarter
// counter-clockwise); 0 lying flat.
uint32_t ValueOf(uint32_t angle) {
    switch (angle) {
    case 0:
        return 0x10;
    case 90:
        return 0x13;
    case 180:
        return 0x11;
    case 270:
        return 0x12;
    default:
        return 0;
    }
}

void OnStart(uint32_t obj) {
    EventResetObject(obj);
    g_sensor.reporting = true;
    DeviceLog("gsensor reporting");
}

void OnStop(uint32_t obj) {
    EventResetObject(obj);
    g_sensor.reporting = false;
    DeviceLog("gsensor stopped");
}

void Start(uint32_t) {
    g_sensor = GSensor{};
    g_sensor.present = ProfileBool(g_device.profile, "hardware.gsensor", false);
    if (!g_sensor.present) return;
    RegStoreSetDword(kKey, kValue, ValueOf(g_sensor.angle));
    g_sensor.start_event = EventCreateHeld(u"HTC_GSENSOR_SERVICESTART", true, OnStart);
    g_sensor.stop_event = EventCreateHeld(u"HTC_GSENSOR_SERVICESTOP", true, OnStop);
}

uint32_t OpState(DevConn&, WireReader&, WireWriter& out) {
    uint32_t value = 0;
    if (g_sensor.present) RegStoreGetDword(kKey, kValue, &value);
    WirePutU32(out, g_sensor.present ? 1 : 0);
    WirePutU32(out, g_sensor.reporting ? 1 : 0);
    WirePutU32(out, g_sensor.angle);
    WirePutU32(out, value);
    return LINK_OK;
}

uint32_t OpTurn(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t angle = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270 && angle != GSENSOR_FLAT)
        return LINK_BAD_REQUEST;
    if (!g_sensor.present) {
        WirePutU32(out, 1);
        return LINK_OK;
    }
    g_sensor.angle = angle;
    // Every position is written, so that each report reaches the watches.
    RegStoreSetDword(kKey, kValue, ValueOf(angle));
    DeviceLog("gsensor turned to %u", angle);
    WirePutU32(out, 0);
    DeviceKick();
    return LINK_OK;
}

DEVICE_HOOK(HOOK_START, 60, Start);
DEVICE_OP(OP_GSENSOR_STATE, "gsensor.state", OpState);
DEVICE_OP(OP_GSENSOR_TURN, "gsensor.turn", OpTurn);

} // namespace
