// Small helpers the programs share: values after keys in a text, temperatures, OLE dates,
// weather icons, trimming, file and platform tests, bits and events.
#pragma once

#include "base/types.h"
#include "oleaut/variant_time.h"

// The value after key in text (up to a zero, a semicolon or 30 characters), read as a
// decimal number; 0 when the key is missing or no number follows.
int GetKeyValueInt(LPCWSTR text, LPCWSTR key);
// The same value as text into buffer (at least 31 characters); empty when the key is missing.
void GetKeyValueText(LPCWSTR text, LPCWSTR key, LPWSTR buffer);

// Rounded half away from zero.
int CelsiusToFahrenheit(double celsius);
int FahrenheitToCelsius(double fahrenheit);

BOOL VariantDateToFileTime(DATE date, FILETIME* file_time);
DATE FileTimeToVariantDate(const FILETIME* file_time);
void CopyFileTime(const FILETIME* source, FILETIME* destination);
void SwapInts(int& a, int& b);

// A weather condition code mapped onto an icon the theme has.
int MapWeatherIcon(int condition);
// The platform type is "Smartphone".
bool IsSmartphone();
// Removes leading and trailing white space in place; returns text.
LPWSTR TrimWhiteSpace(LPWSTR text);
bool FileExists(LPCWSTR path);
// A file the program keeps beside itself: a name of three characters or fewer, or with ':'
// second, is a path as it stands; any other lies in the program's folder. False when the
// path would not fit out (MAX_PATH characters).
bool ProgramFilePath(LPCWSTR name, WCHAR* out);
// 7 for bit 6 down to 1 for bit 0; 0 when none of bits 0..6 is set.
int FindHighestBit(DWORD flags);
void SignalEvent(HANDLE event);
