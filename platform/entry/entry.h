// The phone's program entry: platform_main provides main(), which builds the command
// line and the show command the way the phone hands them to a program and calls the
// program's WinMain.
#pragma once

#include "base/types.h"

// Defined by each program.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR command_line, int show);

// The instance handle WinMain receives (a module base, not an entry of any handle table).
constexpr HINSTANCE ENTRY_INSTANCE = 0x00010000u;
