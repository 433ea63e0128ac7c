// Any bytes as a theme.reg: the reader of its value lines and the clock folder rule.
#include "theme_clock_folder.h"
#include "theme_reg_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0; // fmemopen refuses an empty buffer
    ThemeRegValues values;
    ParseThemeReg(file, &values);
    fclose(file);
    IsThemeClockFolder(values.text[1]);
    IsThemeClockFolder(values.text[3]);
    return 0;
}
