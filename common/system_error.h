// A system error at start-up: its text to the log and in a message box.
#pragma once

#include "base/types.h"

void ShowSystemError(DWORD code, LPCWSTR caption);
