// The rows of the fourteen pages as data: what BuildSettingsTable fills the table from
// and how the store's seam finds a setting's row.
#pragma once

#include "base/types.h"

#include <cstdint>

enum DeviceTest : BYTE {
    DeviceNone = 0,
    DeviceStylus,      // a stylus sensor
    DeviceKeyboard,    // a sliding keyboard
    DeviceManila,      // "\windows\manila.exe"
    DeviceStartMenu65, // the system's "MSSTARTMENU" window
};

struct RowDef {
    LPCWSTR key; // lang.ini key of the label; null: none read
    LPCWSTR def; // its English default
    BYTE kind;
    int32_t maximum;
    BYTE depends;
    LPCWSTR setting; // the schema name the row edits; null: none
    BYTE device;     // a device test that disables the row when it fails
    int copy_label;  // >= 0: the label of that item of the same category
};

const RowDef* CategoryRows(int category, int* count);
// The row of a setting; false when no page edits it.
bool FindSettingRow(LPCWSTR setting, int* category, int* item);
// A stored double word in the row's unit (hundreds of ms, seconds, an option index).
int32_t SettingToItem(LPCWSTR setting, DWORD value);
