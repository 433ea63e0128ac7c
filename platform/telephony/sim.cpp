// The SIM phone book before the phone carries a SIM: every call fails as on a phone
// without a card.
#include "telephony.h"

#include "base/errors.h"

HRESULT SimInitialize(DWORD, SIMCALLBACK, DWORD, HSIM* sim) {
    if (sim) *sim = 0;
    return E_FAIL;
}
HRESULT SimDeinitialize(HSIM) {
    return E_FAIL;
}
HRESULT SimGetPhonebookStatus(HSIM, DWORD, DWORD* used, DWORD* total) {
    if (used) *used = 0;
    if (total) *total = 0;
    return E_FAIL;
}
HRESULT SimReadPhonebookEntry(HSIM, DWORD, DWORD, SIMPHONEBOOKENTRY*) {
    return SIM_E_NOTFOUND;
}
