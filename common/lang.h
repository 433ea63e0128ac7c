// The reader of the language file "lang.ini": UTF-16 lines "key=text" ending CR LF.
#pragma once

#include "base/types.h"

#include <cstdio>

// The text after key (the key includes its "=") on the first line that contains it, up to
// the first CR, zero or end of line, at most size - 1 characters, terminated. Without a
// file, or when no line holds the key, the default text.
void ReadLangString(FILE* file, LPCWSTR key, LPWSTR buffer, LPCWSTR default_text, int size);
