// veyra: the suite's lock screen.
#include "entry/entry.h"
#include "lock_globals.h"
#include "lock_start.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int show) {
    return LockMain(g_lock, instance, command_line, show);
}
