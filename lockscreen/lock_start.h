// veyra's entry point, start-up and the window's creation and closing.
#pragma once

#include "base/types.h"

struct LockGlobals;

// The whole run of the program: the exit code.
int LockMain(LockGlobals& g, HINSTANCE instance, LPCWSTR command_line, int show);
