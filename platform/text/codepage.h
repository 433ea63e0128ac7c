// Conversion between UTF-16 and the phone's narrow code pages. The ANSI and the OEM code
// page are both Windows-1252 (the Western code page of an English phone; its 0xA0..0xFF
// half is Latin-1). Flags are accepted and ignored.
#pragma once

#include "base/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_1252 1252
#define CP_UTF8 65001

// A length of -1 means the input is terminated and the terminator is converted too.
// Returns the units written, or the units needed when the output size is 0; 0 with
// ERROR_INSUFFICIENT_BUFFER when the output is too small (nothing is written then), 0 with
// ERROR_INVALID_PARAMETER for a bad code page, pointer or length.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
// Characters Windows-1252 lacks become *defaultChar (or '?') and set *usedDefaultChar.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

// One Windows-1252 byte as UTF-16, and back (-1 when the character has no byte).
WCHAR AnsiCharToWide(char c);
int WideCharToAnsi(WCHAR c);
