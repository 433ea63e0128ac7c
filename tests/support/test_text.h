// Text for test messages and comparisons: UTF-16 names cut to one byte a unit, which
// keeps ASCII as it is.
#pragma once

#include "base/types.h"

#include <string>

inline std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; s && *s; s++)
        out += (char)*s;
    return out;
}
