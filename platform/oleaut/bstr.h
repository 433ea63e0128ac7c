// Automation strings: a length-prefixed UTF-16 text, always terminated, that the callee
// allocates and the caller frees with SysFreeString. Booleans of automation: -1 and 0.
#pragma once

#include "base/types.h"

typedef WCHAR* BSTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// A copy of text (NULL for none), or NULL when memory runs out.
BSTR SysAllocString(LPCWSTR text);
BSTR SysAllocStringLen(LPCWSTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
