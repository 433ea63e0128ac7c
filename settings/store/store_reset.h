// The Default button (ResetSettings), what leaving without Save undoes of it
// (DiscardReset), and the Require Password item's option index.
#pragma once

#include "base/types.h"

// 0 s, 60, 300, 900, 3600, 14400, 43200 as the indexes 0..6; any other index gives 0.
DWORD PasswordTimeFromIndex(int index);
// The option at or below seconds.
int PasswordTimeToIndex(DWORD seconds);

// Every value into its page item, as the page table builder and Default do.
void CopyValuesToItems();
void ResetSettings();
// Writes back the three paths Default emptied, each only while it is still empty. The
// program's end calls it when no Save followed a Default.
void DiscardReset();
