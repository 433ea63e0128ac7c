// Save: the page items into g_values, then the settings key and the export.
#pragma once

#include "base/types.h"

// True when the settings were written. When the key cannot be made, nothing is written
// or exported and the user is told; the caller then neither restarts the service nor
// quits.
bool SaveSettings();

// The keypad's new password: its record replaces the one in memory and is written by
// the next Save. False for a PIN that is not four digits.
bool StoreNewPassword(const WCHAR* pin);

inline constexpr const WCHAR SAVE_FAILED_TEXT[] = u"Cannot save the settings.";
inline constexpr const WCHAR STORE_BOX_CAPTION[] = u"Veyra";
