// The navigation wheel as the phone turns it.
#pragma once

#include <cstdint>

// Posts one message per step to the window that opened the wheel; false when none has.
bool NavWheelTurn(bool clockwise, uint32_t steps);
