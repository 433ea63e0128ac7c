// The in-process classes of the layer, by class identifier.
#pragma once

#include "com/unknown.h"

typedef HRESULT (*ComCreateProc)(REFIID iid, void** out);

// The creator of a class, or none.
ComCreateProc ComFindClass(REFCLSID clsid);
