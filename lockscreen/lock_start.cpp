#include "lock_start.h"

#include "lock_globals.h"

int LockMain(LockGlobals&, HINSTANCE, LPCWSTR, int) {
    return 0;
}
