// File kinds told by the name's extension, each letter compared without regard to case.
// A name of fewer than four characters matches none.
#pragma once

#include "base/types.h"

bool HasJpgExtension(LPCWSTR name);
bool HasPngExtension(LPCWSTR name);
bool HasBmpExtension(LPCWSTR name);
bool HasGifExtension(LPCWSTR name);
