// The system's texts for error codes (English), as FormatMessageW gives them.
#pragma once

#include "base/errors.h"
#include "base/types.h"

#include <cstdarg>

#define ERROR_MR_MID_NOT_FOUND 317L

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

// Only FORMAT_MESSAGE_FROM_SYSTEM (other sources: ERROR_INVALID_PARAMETER). The text ends
// in CR LF, except with FORMAT_MESSAGE_MAX_WIDTH_MASK. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is really an LPWSTR* that receives a buffer
// of at least nSize characters, freed with LocalFree; otherwise nSize is the buffer's
// length in characters. Returns the characters stored without the terminator, 0 on
// failure (ERROR_MR_MID_NOT_FOUND for a code without a text).
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);

// Frees a buffer that FormatMessageW allocated; returns NULL.
LPVOID LocalFree(LPVOID hMem);

// The text of code without CR LF, or NULL.
const char* SystemMessageText(DWORD code);
