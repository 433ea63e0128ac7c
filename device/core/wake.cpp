// Bringing a parked request's deadline forward, for the areas whose parked requests
// learn of an earlier wake-up after they were parked (a new timer of a waiting thread).
#include "core/device.h"

void DeviceWakeBy(uint32_t tid, uint64_t tick) {
    DevThread* t = DeviceThread(tid);
    if (!t || !t->conn || !t->conn->has_pending) return;
    if (tick < t->conn->pending.deadline) t->conn->pending.deadline = tick;
}
