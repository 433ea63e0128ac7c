// The exceptions list: twenty program names under the Exceptions subkey; the service does
// not lock while one of them runs.
#pragma once

#include "base/types.h"

#include <string>
#include <vector>

// The longest program name the list takes (what the service keeps).
constexpr size_t EXCEPTION_ADD_MAX = 49;

// The slots that show on the page, in slot order: present, not empty, at most 130
// characters. Empty when the key cannot be opened.
std::vector<std::u16string> ExceptionRows();
// TempExceptionEXE into the first free slot (emptied after reading). Only 1..49
// characters with none below 0x20 are added. True when a slot was written.
bool AddException();
// Empties the first slot whose whole value equals selected, ignoring case.
bool DeleteException(LPCWSTR selected);
