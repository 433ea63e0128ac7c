// Automation strings: the length in bytes stands before the characters.
#include "oleaut/bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Allocates, measures and frees strings whose byte length sits in the four bytes before the first
// character. Callers hold a pointer to the characters, so freeing and measuring step back over
// that prefix; a pointer from any other allocator must not be passed in.
BSTR SysAllocStringLen(LPCWSTR text, UINT length) {
    // Keeps the byte counts within 32 bits: at the limit, (0x3FFFFFFF + 1) * 2 is 0x80000000.
    if (length > 0x3FFFFFFFu) return nullptr;
    uint32_t* block =
        static_cast<uint32_t*>(malloc(sizeof(uint32_t) + (length + 1) * sizeof(WCHAR)));
    if (!block) return nullptr;
    block[0] = length * (uint32_t)sizeof(WCHAR);
    WCHAR* s = reinterpret_cast<WCHAR*>(block + 1);
    if (text)
        memcpy(s, text, length * sizeof(WCHAR));
    else
        memset(s, 0, length * sizeof(WCHAR));
    s[length] = 0;
    return s;
}

BSTR SysAllocString(LPCWSTR text) {
    if (!text) return nullptr;
    UINT n = 0;
    while (text[n])
        n++;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
    if (text) free(reinterpret_cast<uint32_t*>(text) - 1);
}

// Reads the prefix instead of searching for a terminator, so embedded zeros count. Null has length
// 0.
UINT SysStringLen(BSTR text) {
    return text ? reinterpret_cast<uint32_t*>(text)[-1] / sizeof(WCHAR) : 0;
}
