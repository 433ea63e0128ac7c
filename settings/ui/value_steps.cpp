// The value steps of the minus and plus buttons and the setter each kind runs after a tap.
#include "press_release.h"
#include "settings_table.h"
#include "value_labels.h"

#include <algorithm>

namespace {

// Gives 0 or a value from 5 to 60. Going up, 0 becomes 5, 19 becomes 20 and 20 becomes 25; going
// down, 25 becomes 20, 20 becomes 19 and 5 drops to 0.
int32_t StepSeconds(int32_t v, bool plus) {
    if (plus) return std::max(std::min(v >= 20 ? v + 5 : v + 1, 60), 5);
    v = v < 21 ? v - 1 : v - 5;
    return v < 5 ? 0 : v;
}

// Runs 0 to 5 by one, then 10, 15, 20, then by tens to 60. Minus compares with > where plus uses
// >=, so the way down meets the same values: 20 goes to 15, and 5 to 4.
int32_t StepMinutes(int32_t v, bool plus) {
    if (plus) return std::min(v + (v >= 20 ? 10 : v >= 5 ? 5 : 1), 60);
    return std::max(v - (v > 20 ? 10 : v > 5 ? 5 : 1), 0);
}

// Single days up to 7, then 14, 21, 30 and on by tens to 100. The step between 21 and 30 is
// spelled out in both directions because it is neither 7 nor 10.
int32_t StepDays(int32_t v, bool plus) {
    if (plus) {
        if (v <= 6)
            v += 1;
        else if (v <= 20)
            v += 7;
        else if (v == 21)
            v = 30;
        else
            v += 10;
        return std::min(v, 100);
    }
    if (v <= 7)
        v -= 1;
    else if (v <= 21)
        v -= 7;
    else if (v == 30)
        v = 21;
    else
        v -= 10;
    return std::max(v, 0);
}

// Stays within 1 to 998 and jumps to the other end without carrying the rest: 995 plus 10 gives 1,
// not 7.
int32_t StepWrapping(int32_t v, bool plus, int32_t by) {
    if (plus) {
        v += by;
        return v > 998 ? 1 : v;
    }
    v -= by;
    return v < 1 ? 998 : v;
}

} // namespace

int32_t StepItemValue(BYTE kind, int32_t v, int32_t maximum, bool plus, bool repeat) {
    switch (kind) {
    case KindSeconds:
        return StepSeconds(v, plus);
    case KindMinutes:
        return StepMinutes(v, plus);
    case KindDays:
        return StepDays(v, plus);
    case KindWrapNumber:
        return StepWrapping(v, plus, repeat ? 10 : 1);
    }
    // Every other kind moves by one between 0 and the maximum, which the cases above ignore.
    return plus ? std::min(v + 1, maximum) : std::max(v - 1, 0);
}

// The value is an option index here. Kinds without a case have no setter, and nothing happens for
// them.
void ApplyItemSetter(BYTE kind, int32_t v) {
    switch (kind) {
    case KindDisplayMode:
        SelectDisplayMode(v);
        break;
    case KindAlign:
        SelectAlignAppointment(v);
        break;
    case KindTextSize:
        SelectTextSize(v);
        break;
    case KindSliderAlign:
        SelectSliderPosition(v);
        break;
    case KindDateFormat:
        SelectDateFormat(v);
        break;
    case KindTimeFormat:
        SelectTimeFormat(v);
        break;
    case KindAptTimeFormat:
        SelectAppointmentTimeFormat(v);
        break;
    case KindAptDateFormat:
        SelectAppointmentDateFormat(v);
        break;
    case KindTime2Format:
        SelectTime2Format(v);
        break;
    case KindWeather:
        SelectShowWeather(v);
        break;
    case KindClockPath:
        SelectClockPath(v);
        break;
    case KindPasswordTime:
        SelectPasswordTime(v);
        break;
    case KindClock2Path:
        SelectClock2Path(v);
        break;
    }
}
