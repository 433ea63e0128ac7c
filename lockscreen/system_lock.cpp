// The system's lock bit pulsed on every press, so that the shell counts the touch as
// activity of an unlocked phone.
#include "call_screens.h"

#include "kernel/thread.h"
#include "lock_globals.h"
#include "registry/state.h"

void PulseSystemLock(LockGlobals& g) {
    if (g.settings.NoSystemLock) return;
    DWORD before = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &before))) return;
    if (!(before & 1)) return;
    const DWORD cleared = before & ~1u;
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", cleared);
    Sleep(60);
    // Put the bit back only while the value is still the one written here: the service
    // may have written meanwhile (a call started or stopped ringing), and that write stands.
    DWORD now = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &now))) return;
    if (now == cleared) RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", before);
}
