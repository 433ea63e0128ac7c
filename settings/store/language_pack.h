// Language packs: the forty languages of the Language page, their names as lang.ini
// spells them, and the change of lang.ini to one language's file of the pack.
#pragma once

#include "base/types.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

constexpr int LANGUAGE_COUNT = 40;

struct LanguageRow {
    const WCHAR* english; // the key of "l_%s=" and of the pack's "lang.%s.ini"
    const WCHAR* native;  // shown when lang.ini has no name for it
};
extern const LanguageRow LanguageTable[LANGUAGE_COUNT];

// The largest lang.ini a change puts in place.
constexpr DWORD LANGUAGE_FILE_MAX = 256 * 1024;

// The forty (English name, shown name) pairs; lang may be null (every native name).
std::vector<std::pair<std::u16string, std::u16string>> LanguageRows(FILE* lang);
// Whether bytes may stand as lang.ini: at most 256 KiB, an even size, no NUL code unit,
// no unpaired surrogate (a leading byte-order mark allowed).
bool LanguageFileAcceptable(const BYTE* bytes, size_t size);
// Replaces lang.ini by the pack's file of a language of the table (its English name),
// extracted to "~lang.ini.new" and checked first; otherwise lang.ini stays and the log
// says why. False when lang.ini was not changed.
bool ChangeLanguageTo(LPCWSTR english);
