// Small helpers of the weather readers: registry values of other programs, whole-degree
// texts, numbers read as "%d" and "%f" read them, and today's date in a picture.
#pragma once

#include "base/types.h"

#include <string>

// A text value (at most cap characters), or false when the key or value is missing.
bool WeatherRegText(HKEY root, LPCWSTR key, LPCWSTR name, UINT cap, std::u16string* out);
// A number value; false when missing.
bool WeatherRegNumber(HKEY root, LPCWSTR key, LPCWSTR name, DWORD* out);
bool WeatherKeyExists(HKEY root, LPCWSTR key);
// As "%d" and "%f" read a number: leading white space and a sign, then digits; 0 when none.
int WeatherInt(std::u16string_view text);
double WeatherReal(std::u16string_view text);
// "%d°/%d°".
std::u16string DegreesPair(int high, int low);
// The local date in a picture of GetDateFormatW (locale 0: the system's default).
std::u16string TodayText(LPCWSTR picture, DWORD locale = 0);
// The local date and time as an OLE date.
double LocalOleNow();
// Whether a text names an icon file safely: 1 to max_digits decimal digits.
bool IsIconNumber(std::u16string_view text, size_t max_digits);
