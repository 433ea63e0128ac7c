// The standard cursors. The phone draws no cursor: a handle only stands for one, and
// each thread keeps the one it set last.
#pragma once

#include "base/types.h"

#include <cstdint>

#define IDC_ARROW ((LPCWSTR)(uintptr_t)32512)
#define IDC_WAIT ((LPCWSTR)(uintptr_t)32514)

// One fixed handle per standard cursor (instance 0); 0 for anything else.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// The cursor this thread set before (0 at first).
HCURSOR SetCursor(HCURSOR cursor);
