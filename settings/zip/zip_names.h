// Entry names: how stored names are read and sanitised, which extraction targets are
// taken, and which names the writer stores.
#pragma once

#include "base/types.h"

#include <cstddef>
#include <string>

// A stored name the reader describes: 1..259 bytes, none below 0x20.
bool StoredNameAcceptable(const char* raw, size_t length);
// UTF-8 when the entry is flagged so (invalid UTF-8 gives false), else the OEM code page.
bool DecodeStoredName(const char* raw, size_t length, bool utf8, std::u16string* name);
// Drops drive prefixes, leading separators and "..": the name the look-ups report.
void SanitiseEntryName(std::u16string* name);
// A relative path under the base folder, components joined by "\"; false for a target
// that is empty or absolute or has a component that is "." or "..", ends in a dot or a
// space, or holds a character a phone file name cannot.
bool RelativeTargetPath(const std::u16string& target, std::u16string* path);
// The narrow name stored for archiveName, "\" turned into "/"; false unless the reader
// gives it back unchanged (printable ASCII, safe components, at most 259 characters).
bool WriterEntryName(LPCWSTR archiveName, std::string* stored);
