// The orders in which Save writes the values and the export lists them.
#pragma once

#include "settings_schema.h"

#include <cstddef>

struct StoreOrderEntry {
    const WCHAR* name;
    SettingKind kind;
};

// The 7 format and clock-folder texts, then the 92 byte and dword values.
extern const StoreOrderEntry kSaveOrder[];
extern const size_t kSaveOrderCount;
constexpr size_t SAVE_TEXT_COUNT = 7;

// The 103 lines of the export's main section, in the order of the settings pages.
extern const StoreOrderEntry kExportOrder[];
extern const size_t kExportOrderCount;
