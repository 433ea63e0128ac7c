/*
 * Keeps a count of initialisations for each thread and lets object creation through only while the
 * calling thread's count is above 0.
 */
#include "com/com.h"

#include "com/class_table.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

thread_local int t_init_count = 0;

} // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags) {
    if (reserved || flags != COINIT_MULTITHREADED) return E_INVALIDARG;
    // The old count is compared: the first call sees 0 and leaves 1.
    return t_init_count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Stopping at 0 matters: from -1, the next first initialisation would report S_FALSE.
    if (t_init_count > 0) t_init_count--;
}

int ComThreadInitCount() {
    return t_init_count;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (t_init_count == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    ComCreateProc create = ComFindClass(clsid);
    if (!create) return REGDB_E_CLASSNOTREG;
    return create(iid, out);
}
