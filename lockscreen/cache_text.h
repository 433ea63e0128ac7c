// Reading the service's caches and the phone's values for the panels, the appointment
// lines and the launchers: texts read whole and cut to their field (never taken as
// missing for being long), and the time and date texts of the top band and the panels.
#pragma once

#include "base/types.h"
#include "registry/registry.h"
#include "time/time.h"

#include <string>

struct LockGlobals;

// The longest text value read at all; a longer one (or one that keeps growing while it
// is read) reads as empty.
constexpr size_t kCacheTextMaxChars = 32 * 1024;

// A text value of an open key, cut at its first terminator and at max_chars characters.
// False when it is missing or not a text.
bool ReadCacheText(HKEY key, LPCWSTR name, size_t max_chars, std::u16string& out);
// The same for a value of a key under root (the key opened and closed here).
bool ReadKeyText(HKEY root, LPCWSTR subkey, LPCWSTR name, size_t max_chars, std::u16string& out);
// An 8-byte value as a FILETIME.
bool ReadCacheFileTime(HKEY key, LPCWSTR name, FILETIME& out);
bool ReadCacheDword(HKEY key, LPCWSTR name, DWORD& out);
bool ReadCacheByte(HKEY key, LPCWSTR name, BYTE& out);

// The time of day by AppointmentTimeFormat (system default locale), in upper case.
std::u16string AppointmentTimeText(const LockGlobals& g, const SYSTEMTIME& st);
// The date by AppointmentDateFormat, or the user's short date when that is empty.
std::u16string AppointmentDateText(const LockGlobals& g, const SYSTEMTIME& st);
