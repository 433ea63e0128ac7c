// Temperatures, weather icons and bit helpers.
#include "common/helpers.h"

#include <cmath>
#include <climits>

namespace {

// NaN and infinities give 0 and large values stop at the int limits, since casting a double
// outside int's range is undefined. -2.5 gives -3.
int RoundHalfAway(double v) {
    if (!std::isfinite(v)) return 0;
    double r = std::round(v); // halves away from zero
    if (r > INT_MAX) return INT_MAX;
    if (r < INT_MIN) return INT_MIN;
    return (int)r;
}

} // namespace

int CelsiusToFahrenheit(double celsius) {
    return RoundHalfAway(celsius * 1.8 + 32);
}

// 0 gives -17.78 before rounding, so -18.
int FahrenheitToCelsius(double fahrenheit) {
    return RoundHalfAway((fahrenheit - 32) / 1.8);
}

void CopyFileTime(const FILETIME* source, FILETIME* destination) {
    if (source && destination) *destination = *source;
}

void SwapInts(int& a, int& b) {
    int t = a;
    a = b;
    b = t;
}

int MapWeatherIcon(int condition) {
    // Only the low byte counts: 258 is taken as 2 and gives 1. Codes not listed pass unchanged
    // below 48 and become 0 from there on.
    int code = (BYTE)condition;
    switch (code) {
    case 2:
    case 4:
    case 24:
    case 38:
        return code - 1;
    case 17:
    case 35:
    case 47:
        return 3;
    case 18:
        return 6;
    case 27:
    case 29:
    case 31:
        return code + 1;
    case 33:
        return 34;
    case 39:
    case 40:
        return 12;
    case 41:
    case 42:
        return 16;
    case 44:
        return 30;
    case 45:
        return 11;
    case 46:
        return 14;
    default:
        return code >= 48 ? 0 : code;
    }
}

// Looks at bits 0 to 6 and counts from 1: 0x50 gives 7, while 0x80 alone gives 0.
int FindHighestBit(DWORD flags) {
    for (int bit = 6; bit >= 0; bit--)
        if (flags & (1u << bit)) return bit + 1;
    return 0;
}
