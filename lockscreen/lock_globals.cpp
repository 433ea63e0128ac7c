/*
 * Holds the global record and can rebuild it at the same address, closing its display first.
 */
#include "lock_globals.h"

#include <new>

LockGlobals g_lock;

void ResetLockGlobals(LockGlobals& g) {
    CloseDisplay(g.display);
    g.~LockGlobals();
    new (&g) LockGlobals();
}
