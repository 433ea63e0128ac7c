// The component runtime as the suite uses it: per-thread initialisation (counted, as
// the phone's is) and creation of the in-process classes the layer provides.
#pragma once

#include "base/types.h"
#include "com/unknown.h"

#define COINIT_MULTITHREADED 0x0u
#define CLSCTX_INPROC_SERVER 0x1u

#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)

extern const IID IID_IUnknown;

// The phone offers only the free-threaded model: flags must be COINIT_MULTITHREADED.
// S_OK for the thread's first call, S_FALSE for every further one; each success is
// balanced by one CoUninitialize.
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// Creates an object of one of the layer's classes. CO_E_NOTINITIALIZED on a thread that
// has not initialised, REGDB_E_CLASSNOTREG for a class the layer does not have.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// How many CoInitializeEx calls of this thread are not yet balanced (for leak tests).
int ComThreadInitCount();
